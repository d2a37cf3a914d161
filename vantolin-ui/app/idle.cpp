// The idle and settled tests: every workspace's busy test and export, through its seam.
#include "vantolin-ui/app/idle.h"

#include <algorithm>

#include "vantolin-ui/app/lib.h"

namespace vantolin::ui {

bool idle_test(const App& app, bool with_exports) {
  return std::none_of(app.workspaces.begin(), app.workspaces.end(), [&](const WorkspaceSeam& seam) {
    return (seam.busy && seam.busy(app)) || (with_exports && seam.exporting && seam.exporting(app));
  });
}

bool is_settled(const App& app) { return idle_test(app, false); }

bool App::is_idle() const { return idle_test(*this, true); }

}  // namespace vantolin::ui
