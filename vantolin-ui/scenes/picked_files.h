// Files picked for the Scenes workspace: the UV editor's overlay image and a material's diffuse
// texture, both refused by their size before they are read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vantolin::core {
class ImageCodecs;
class MessageLog;
}  // namespace vantolin::core

namespace vantolin::ui {

class Host;
struct ImagesWorkspace;
struct ScenesWorkspace;

// The most a picked file may hold: 64 MiB.
inline constexpr std::uint64_t kPickedFileLimit = 67'108'864;

// "{name} is {MB} MB; the limit for an image picked here is 64 MB".
std::string picked_file_too_large(const std::filesystem::path& path, std::uint64_t size);

// Loads the image as the UV editor's overlay; a failure keeps the previous one. Every outcome is a log line.
void set_scene_uv_overlay(ScenesWorkspace& scenes, const Host& host, const std::filesystem::path& path,
                          const core::ImageCodecs& codecs, core::MessageLog& log);

// An answered open-file dialog of the Scenes workspace: the diffuse texture's or the overlay's, by request id.
void on_scene_overlay_reply(ScenesWorkspace& scenes, std::uint64_t id, const std::optional<std::filesystem::path>& path,
                            const Host& host, ImagesWorkspace& images, const core::ImageCodecs& codecs,
                            core::MessageLog& log);

}  // namespace vantolin::ui
