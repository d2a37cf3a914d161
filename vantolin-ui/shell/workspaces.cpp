// The built-in workspaces in tab order: the one place that lists them.
#include "vantolin-ui/shell/workspaces.h"

#include <utility>

#include "vantolin-ui/animations/seam.h"
#include "vantolin-ui/commands/shell/table.h"
#include "vantolin-ui/envmaps/seam.h"
#include "vantolin-ui/images/seam.h"
#include "vantolin-ui/models/seam.h"
#include "vantolin-ui/scenes/seam.h"
#include "vantolin-ui/sdf/seam.h"
#include "vantolin-ui/sheets/seam.h"

namespace vantolin::ui {

std::vector<WorkspaceSeam> builtin_workspaces() {
  // The braced list copies each seam into the vector, so WorkspaceSeam has to stay copyable.
  return {images_seam(), sheets_seam(), envmaps_seam(), sdf_seam(), models_seam(), animations_seam(), scenes_seam()};
}

// Commands and workspaces already in `start` are replaced; its other fields pass through.
AppStart start_with_workspaces(AppStart start, std::vector<WorkspaceSeam> seams) {
  // Must come before the move below, which leaves `seams` without dependable contents to build the
  // table from.
  start.commands = build_command_table(seams);
  start.workspaces = std::move(seams);
  return start;
}

}  // namespace vantolin::ui
