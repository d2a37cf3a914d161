// Keeping the open scene's textures in step with their Images copies: paint state read from
// Images each frame, and painted pixels and moved texels handed back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vantolin-core/common/log.h"
#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-core/model/scene/manifest.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/scenes/workspace.h"
#include "vantolin-ui/view3d/records.h"

namespace vantolin::ui {

// Rebuilds the paint sources, result sizes and paint notes from the links and Images.
void refresh_scene_texture_views(ScenesWorkspace& scenes, const ImagesWorkspace& images);

// Hands this frame's painted textures and changed texels to Images, each failure one warning.
void sync_scene_textures(ScenesWorkspace& scenes, ImagesWorkspace& images, const core::ImageCodecs& codecs,
                         core::MessageLog& log);

// The pixels each texture shows, for writing the scene out: the Images result where the scene
// shows it, else the scene's own decoded pixels; ids with neither are left out.
std::vector<std::pair<std::string, DrawTexture>> scene_texture_pixels(const ScenesWorkspace& scenes,
                                                                      const ImagesWorkspace& images,
                                                                      std::span<const std::string> ids);

// The file name, with "← {image}" for a texture following an Images image.
std::string texture_display_label(const std::vector<core::ManifestTexture>& textures,
                                  const std::vector<SceneTextureLink>& links, const ImagesWorkspace& images,
                                  std::string_view texture);

}  // namespace vantolin::ui
