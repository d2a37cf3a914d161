// Ambient-occlusion and zenith bakes of model and scene textures, scheduled and stepped on the
// interface thread within a frame's budget.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// Work units one frame gives the running bake.
inline constexpr std::uint64_t kBakeFrameBudget = 400000;
// How long a bake key must hold before its bake starts.
inline constexpr double kBakeDelaySeconds = 0.3;

// "{source key}|{samples}|{distance}", numbers in their shortest exact form.
std::string bake_key(const std::string& source_key, const core::Settings& settings);

// Sets, replaces or clears the geometry a texture's bake uses; an equal key keeps the shared one.
void set_image_bake_source(ImagesWorkspace& images, std::uint64_t id, std::optional<BakeSource> source);

// The frame's bake work at `images.now`: keys scheduled, at most one bake started, the running
// bake stepped, and its maps handed to the worker when it is done.
void step_image_bakes(ImagesWorkspace& images);

}  // namespace vantolin::ui
