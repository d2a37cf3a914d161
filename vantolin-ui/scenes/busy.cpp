// The Scenes workspace's busy test.
#include "vantolin-ui/scenes/busy.h"

#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

bool scenes_busy(const ScenesWorkspace& scenes) {
  if (scenes.scene && !scenes.scene->painted_textures.empty()) return true;
  // The diffuse chooser's queued choice and its wait for Images count too.
  if (scenes.texture_choice || scenes.diffuse_from_image || scenes.texture_dialog) return true;
  if (scenes.pack_request) return true;
  return !std::holds_alternative<std::monostate>(scenes.pending_dialog);
}

}  // namespace vantolin::ui
