// The Scenes lines of the app.status report.
#include "vantolin-ui/scenes/status.h"

#include <utility>

#include "vantolin-ui/scenes/busy.h"
#include "vantolin-ui/scenes/texture_links.h"
#include "vantolin-ui/text/status_text.h"

namespace vantolin::ui {

// Appends two lines for an open scene, its counts and state and then its folder, and nothing when
// no scene is open. It reads the workspaces without changing them, and each optional remark is
// added to the first line in a fixed order.
void scenes_status_lines(const ScenesWorkspace& scenes, const ImagesWorkspace& images,
                         std::vector<std::string>& lines) {
  if (!scenes.scene) return;
  const OpenScene& scene = *scenes.scene;
  const core::SceneManifest& manifest = scene.bundle.document.manifest;
  std::string line = "scene:   " + scene_display_name(scene) + " — " + status_count(scene.bundle.meshes.size()) +
                     " mesh(es), " + status_count(scene.bundle.textures.size()) + " texture(s), " +
                     status_count(manifest.nodes.size()) + " node(s), manifest v" + status_count(manifest.version);
  if (const std::size_t unsaved = unsaved_edit_count(scenes); unsaved != 0)
    line += ", " + status_count(unsaved) + " edited and unsaved";
  if (scene_textures_remade(scenes, images)) {
    line += ", textures re-made in Images";
    // Unsaved here means that the hash of the linked images as they stand now differs from the one
    // kept in scenes.texture_hash.
    if (texture_hash_of(scenes.texture_links, images, true) != scenes.texture_hash) line += " (unsaved)";
  }
  if (scenes_busy(scenes)) line += ", working";
  lines.push_back(std::move(line));
  lines.push_back(std::string(kStatusIndent) + scene.folder);
}

}  // namespace vantolin::ui
