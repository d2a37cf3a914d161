// Exporting the open scene as one glTF binary file: the exporter fed with the scene's meshes and
// the pixels each texture shows, and the save-file answers routed to Scenes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/result.h"
#include "vantolin-core/model/gltf/scene/scene_export.h"

namespace vantolin::core {
class MessageLog;
}  // namespace vantolin::core

namespace vantolin::ui {

class Host;
struct ImagesWorkspace;
struct ScenesWorkspace;

// The .glb of the open scene, its textures as the views show them (the Images result where the
// scene shows one); "no scene is open" without one.
core::Result<core::SceneExport> export_scene_glb(const ScenesWorkspace& scenes, const ImagesWorkspace& images);

// Bytes as whole kilobytes, halves up: 1536 → 2, 1535 → 1, 511 → 0.
std::uint64_t whole_kilobytes(std::uint64_t bytes);

// "Exported {} mesh(es), {} triangle(s) and {} texture(s) to {path} ({} KB)".
std::string exported_scene_line(const core::SceneExport& exported, std::string_view path);

// Every save-file answer for Scenes: the export dialog's (exports and writes the .glb) or the
// UV-layout PNG's (writes the prepared bytes); any other id is ignored. Outcomes go to the log.
void on_scene_export_reply(ScenesWorkspace& scenes, std::uint64_t id, const std::optional<std::filesystem::path>& path,
                           Host& host, const ImagesWorkspace& images, core::MessageLog& log);

}  // namespace vantolin::ui
