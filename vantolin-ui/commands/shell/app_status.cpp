// The app.status report: what every workspace holds and whether it is still working.
#include <algorithm>
#include <string>
#include <vector>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/shell/app_commands.h"

namespace vantolin::ui {

// Gathers lines from the workspaces and joins them with newlines, without one at the end. The
// shown workspace comes first, then the blocks of those seams that have a status function, ordered
// by status_place. Closing lines follow once all the blocks are written, in the order of
// app.workspaces.
std::string app_status_report(const App& app) {
  std::vector<std::string> lines;
  lines.push_back("showing: " + std::string(app.workspace_name(app.workspace)));
  std::vector<const WorkspaceSeam*> blocks;
  for (const WorkspaceSeam& seam : app.workspaces)
    if (seam.status) blocks.push_back(&seam);
  // A stable sort, so workspaces with an equal status_place keep their order in app.workspaces.
  std::stable_sort(blocks.begin(), blocks.end(),
                   [](const WorkspaceSeam* a, const WorkspaceSeam* b) { return a->status_place < b->status_place; });
  for (const WorkspaceSeam* seam : blocks) seam->status(app, lines);
  for (const WorkspaceSeam& seam : app.workspaces) call_handler(seam.status_closing, app, lines);

  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace vantolin::ui
