// A material's diffuse texture: another texture of the bundle, or an Images image made into a
// new ZORB texture that keeps following it; and the per-frame step that carries out the inspector's choice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/result.h"
#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::core {
class ImageCodecs;
class MessageLog;
}  // namespace vantolin::core

namespace vantolin::ui {

class Host;
struct ImagesWorkspace;

// The file stem a new texture is named by: lower-case ASCII letters and digits, other runs one "_",
// at most 48 bytes; "texture" when nothing is left.
std::string texture_stem(std::string_view file_name);

// Changed, or false when the slot already names the texture; a texture made here that no material uses any more goes.
core::Result<bool> assign_diffuse_slot(OpenScene& scene, std::string_view material, std::string_view texture);

// A new embedded texture of the bundle from ZORB bytes, pointed at by the material's diffuse slot: (id, file).
core::Result<std::pair<std::string, std::string>> replace_scene_texture(OpenScene& scene, std::string_view material,
                                                                        std::string_view file_name,
                                                                        core::BundleBytes bytes);

// Drops the texture when it was made in memory here and no material uses it; the id it dropped.
std::optional<std::string> drop_orphan_texture(OpenScene& scene, const std::optional<std::string>& previous);

// Drops every link that follows an image whose texture is gone.
void prune_texture_links(ScenesWorkspace& scenes);

// None when the slot already named the texture.
core::Result<std::optional<std::string>> set_scene_diffuse_texture(ScenesWorkspace& scenes, std::string_view material,
                                                                   std::string_view texture,
                                                                   const ImagesWorkspace& images);

// None only when a texture made from this image before is what the slot already shows.
core::Result<std::optional<std::string>> set_scene_diffuse_from_image(ScenesWorkspace& scenes,
                                                                      std::string_view material, std::uint64_t image,
                                                                      const ImagesWorkspace& images,
                                                                      const core::ImageCodecs& codecs,
                                                                      core::MessageLog& log);

void queue_texture_choice(ScenesWorkspace& scenes, std::string material, TextureChoice choice);

// Once per frame: the queued choice, the wait for a chosen image, the texture views, a deferred save.
void scene_texture_chooser(ScenesWorkspace& scenes, Host& host, ImagesWorkspace& images,
                           const core::ImageCodecs& codecs, core::MessageLog& log);

}  // namespace vantolin::ui
