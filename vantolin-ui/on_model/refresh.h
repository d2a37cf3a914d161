// Keeping the On model view's before and after lists in step with the owner and the images.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/workspace.h"
#include "vantolin-ui/on_model/state.h"
#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

// What the scene lists depend on: the linked images, their results, the scene's edits and loads.
std::uint64_t scene_change_hash(const ScenesWorkspace& scenes, const ImagesWorkspace& images);

// True when the before and after lists are ready for the owner; rebuilds them only when the
// owner or its change hash moved.
bool refresh_on_model_view(OnModelView& view, std::uint32_t kind, std::uint64_t id, const ImagesWorkspace& images,
                           const ModelsWorkspace& models, const ScenesWorkspace& scenes);

// The unprocessed pixels of the Images image a scene texture takes its pixels from, or none.
std::optional<DrawTexture> resolve_scene_source_texture(const ScenesWorkspace& scenes, const ImagesWorkspace& images,
                                                        std::string_view texture_id);

}  // namespace vantolin::ui
