// The built-in workspaces in tab order: the one place that lists them.
#include "vantolin-ui/workspace_seam.h"

#include "foundation/ascii.h"

#include "vantolin-ui/animations/seam.h"
#include "vantolin-ui/envmaps/seam.h"
#include "vantolin-ui/images/seam.h"
#include "vantolin-ui/models/seam.h"
#include "vantolin-ui/scenes/seam.h"
#include "vantolin-ui/sdf/seam.h"
#include "vantolin-ui/sheets/seam.h"

namespace vantolin::ui {

// Supplies the built-in seams as a fresh vector on each call and offers small helpers over seams
// and command rows. A lookup walks the caller's own vector, so that vector has to be held
// somewhere first.
std::vector<WorkspaceSeam> builtin_workspaces() {
  return {images_seam(), sheets_seam(), envmaps_seam(), sdf_seam(), models_seam(), animations_seam(), scenes_seam()};
}

// The pointer points into `seams` and dies with that vector or its reallocation; null means no
// seam has the tab.
const WorkspaceSeam* find_workspace(const std::vector<WorkspaceSeam>& seams, Workspace tab) {
  for (const WorkspaceSeam& seam : seams)
    if (seam.tab == tab) return &seam;
  return nullptr;
}

// Rows keep family order, then row order; duplicates stay.
std::vector<CommandSpec> command_families(std::vector<std::vector<CommandSpec>> families) {
  std::vector<CommandSpec> rows;
  for (std::vector<CommandSpec>& family : families)
    for (CommandSpec& row : family) rows.push_back(std::move(row));
  return rows;
}

std::string workspace_command_word(const WorkspaceSeam& seam) { return core::ascii_lower(seam.word); }

}  // namespace vantolin::ui
