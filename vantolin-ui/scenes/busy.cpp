// The Scenes workspace's busy test.
#include "vantolin-ui/scenes/busy.h"

#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

bool scenes_busy(const ScenesWorkspace& scenes) {
  return scenes.pending_dialog.has_value() || scenes.work_in_flight;
}

}  // namespace vantolin::ui
