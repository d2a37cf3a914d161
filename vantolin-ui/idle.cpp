// The idle and settled tests: every workspace's busy test and export, through its seam.
#include "vantolin-ui/idle.h"

#include <algorithm>

#include "vantolin-ui/lib.h"

namespace vantolin::ui {

bool is_settled(const App& app) {
  return std::none_of(app.workspaces.begin(), app.workspaces.end(),
                      [&](const WorkspaceSeam& seam) { return seam.busy && seam.busy(app); });
}

bool App::is_idle() const {
  return is_settled(*this) && std::none_of(workspaces.begin(), workspaces.end(), [&](const WorkspaceSeam& seam) {
           return seam.exporting && seam.exporting(*this);
         });
}

}  // namespace vantolin::ui
