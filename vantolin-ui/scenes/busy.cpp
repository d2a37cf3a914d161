// The Scenes workspace's busy test.
#include "vantolin-ui/scenes/busy.h"

#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

bool scenes_busy(const ScenesWorkspace& scenes) {
  return !std::holds_alternative<std::monostate>(scenes.pending_dialog);
}

}  // namespace vantolin::ui
