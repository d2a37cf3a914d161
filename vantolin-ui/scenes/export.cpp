// The open scene as one glTF binary file, and the Scenes save-file answers.
#include "vantolin-ui/scenes/export.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "foundation/version.h"
#include "vantolin-core/common/log.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/scenes/texture_sync.h"
#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

// Tests the remainder instead of adding 512 before the division, so sizes near the top of the
// range cannot overflow.
std::uint64_t whole_kilobytes(std::uint64_t bytes) { return bytes / 1024 + (bytes % 1024 >= 512 ? 1 : 0); }

std::string exported_scene_line(const core::SceneExport& exported, std::string_view path) {
  return "Exported " + std::to_string(exported.meshes_written) + " mesh(es), " +
         std::to_string(exported.triangles_written) + " triangle(s) and " + std::to_string(exported.textures_written) +
         " texture(s) to " + std::string(path) + " (" + std::to_string(whole_kilobytes(exported.glb.size())) + " KB)";
}

// Collects the pixels of every bundle texture into a table, then hands the exporter two lookups
// into that table and the scene's draw meshes. Both lookups hold references, so the table and the
// scene must outlive the export call.
core::Result<core::SceneExport> export_scene_glb(const ScenesWorkspace& scenes, const ImagesWorkspace& images) {
  if (!scenes.scene) return core::fail("no scene is open");
  const OpenScene& scene = *scenes.scene;
  std::vector<std::string> ids;
  ids.reserve(scene.bundle.textures.size());
  for (const core::BundleTexture& texture : scene.bundle.textures) ids.push_back(texture.id);
  // Byte order; of equal ids the last slot wins.
  std::map<std::string, core::TexturePixels, std::less<>> table;
  for (auto& [id, texture] : scene_texture_pixels(scenes, images, ids)) {
    core::TexturePixels pixels;
    // A texture without pixels still gets an entry, with its width and height but no pixel data.
    if (texture.pixels) pixels.rgba = *texture.pixels;
    pixels.width = texture.width;
    pixels.height = texture.height;
    table.insert_or_assign(id, std::move(pixels));
  }
  core::SceneExportInput input;
  input.scene = &scene.bundle.document.manifest;
  // Null both for an unknown name and for an entry that holds no converted mesh.
  input.meshes = [&scene](std::string_view name) -> const core::QeshTriangleMesh* {
    const auto found = scene.draw_meshes.find(std::string(name));
    return found == scene.draw_meshes.end() || !found->second ? nullptr : found->second->mesh.get();
  };
  input.textures = [&table](std::string_view id) -> const core::TexturePixels* {
    const auto found = table.find(id);
    return found == table.end() ? nullptr : &found->second;
  };
  input.generator = "Vantolin " + std::string(core::kVersion);
  return core::export_scene_gltf(input);
}

void on_scene_export_reply(ScenesWorkspace& scenes, std::uint64_t id, const std::optional<std::filesystem::path>& path,
                           Host& host, const ImagesWorkspace& images, core::MessageLog& log) {
  if (scenes.export_request == id) {
    // Cleared before anything can return, so the request is over whether the path is missing, the
    // export fails or the write does, and a repeated answer finds nothing to do.
    scenes.export_request.reset();
    if (!path) return;
    // The file is built when the answer arrives, not when the dialog was opened, so edits made in
    // between are included. If the scene was closed meanwhile, this fails and the log says so.
    core::Result<core::SceneExport> exported = export_scene_glb(scenes, images);
    if (!exported) {
      log.push(core::LogLevel::Error, "Export failed: " + exported.error());
      return;
    }
    // Logged before the write, so the warnings appear even if writing fails.
    for (const std::string& warning : exported->warnings) log.push(core::LogLevel::Warning, warning);
    // The save dialog has asked before a file is replaced.
    if (core::Result<void> written = host.write_file(*path, exported->glb); !written) {
      log.push(core::LogLevel::Error, "Export failed: " + written.error());
      return;
    }
    log.push(core::LogLevel::Info, exported_scene_line(*exported, path->string()));
    return;
  }
  if (scenes.png_export && scenes.png_export->second == id) {
    // The bytes must be moved out first, because the reset on the next line destroys the pair that
    // holds them.
    core::BundleBytes png = std::move(scenes.png_export->first);
    scenes.png_export.reset();
    // Without a path the prepared bytes are discarded and nothing is logged.
    if (!path) return;
    if (core::Result<void> written = host.write_file(*path, png); !written) {
      log.push(core::LogLevel::Error, "PNG export failed: " + written.error());
      return;
    }
    log.push(core::LogLevel::Info, "Wrote " + std::to_string(whole_kilobytes(png.size())) + " KB to " + path->string());
  }
}

}  // namespace vantolin::ui
