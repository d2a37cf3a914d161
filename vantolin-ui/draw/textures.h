// Draw textures of glTF textures: the image (its WebP source first), decoded once per build, and
// the glTF sampler as the renderer's sampler key.
#pragma once

#include <cstdint>
#include <optional>

#include "vantolin-core/common/json/json.h"
#include "vantolin-ui/draw/build_context.h"

namespace vantolin::ui {

// samplers[sampler] of the root, or none when it is no array or too short.
const core::JsonValue* gltf_sampler(const core::JsonObject& root, std::uint64_t sampler);

// The sampler key of a glTF sampler object; the default sampler without one.
SamplerKey sampler_key(const core::JsonValue* sampler);

// The texture slot of glTF texture `texture`, appended on its first call in the build; the
// same answer for later calls. An image that does not decode warns once.
std::optional<std::uint64_t> build_draw_textures(DrawBuildContext& context, std::uint64_t texture);

}  // namespace vantolin::ui
