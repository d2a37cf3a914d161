// Opening a scene: a bundle folder, any file in one, its .zip or a lone QESH file, asking first
// when the open scene has unsaved changes; the bundle reader that never leaves the bundle.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "vantolin-core/model/scene/bundle.h"

namespace vantolin::core {
class ImageCodecs;
class MessageLog;
}  // namespace vantolin::core

namespace vantolin::ui {

class Host;
struct ImagesWorkspace;
struct OpenScene;
struct ScenesWorkspace;

// A bundle's files through the host at `root`: the generated manifest stands in for "scene.json"
// and the open scene's pending files come before the disk. A path that could leave the bundle is refused.
class SceneBundleReader final : public core::BundleReader {
 public:
  SceneBundleReader(const Host& host, std::filesystem::path root, const std::optional<std::string>* manifest = nullptr,
                    const OpenScene* scene = nullptr)
      : host_(host), root_(std::move(root)), manifest_(manifest), scene_(scene) {}
  core::Result<core::BundleBytes> read(std::string_view path) const override;

 private:
  const Host& host_;
  std::filesystem::path root_;
  const std::optional<std::string>* manifest_;
  const OpenScene* scene_;
};

// A last path part naming a lone QESH file: "{stem}.qesh" in any case, the dot not first.
bool is_qesh_file_name(std::string_view name);

// Opens at once, or asks first ("Open another scene?") while the open scene has unsaved changes.
void confirm_open_scene(ScenesWorkspace& scenes, Host& host, const std::filesystem::path& path, ImagesWorkspace& images,
                        const core::ImageCodecs& codecs, core::MessageLog& log);

// The answer to that question; an answer to another request leaves the pending one waiting.
void on_scene_confirm_reply(ScenesWorkspace& scenes, std::uint64_t id, bool yes, Host& host, ImagesWorkspace& images,
                            const core::ImageCodecs& codecs, core::MessageLog& log);

// Makes the path the open scene and opens its textures in Images; every outcome is a log line,
// and nothing changes until the new bundle has loaded.
void open_scene(ScenesWorkspace& scenes, Host& host, const std::filesystem::path& path, ImagesWorkspace& images,
                const core::ImageCodecs& codecs, core::MessageLog& log);

}  // namespace vantolin::ui
