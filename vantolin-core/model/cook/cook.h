// Cooking a glTF binary model into a .hubo file: the file proven by reading it back, what
// quantisation cost each mesh and clip, the gzipped size and a preview of what it holds.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "foundation/result.h"
#include "hubo/model.h"
#include "vantolin-core/model/gltf/optimize/cook_result.h"
#include "vantolin-core/common/settings/optimize_settings.h"
#include "vantolin-core/common/settings/hubo_settings.h"

namespace vantolin::core {

// A failure keeps nothing of the partial work.
Result<CookResult> cook_hubo(std::span<const std::uint8_t> glb, const HuboSettings& settings, std::uint64_t recipe);

// `cook_hubo` with the HUBO section of the settings: the model optimisation path's cook.
Result<CookResult> cook_with_settings(std::span<const std::uint8_t> glb, const OptimizeSettings& settings,
                                      std::uint64_t fingerprint);

// About the size of the bytes after `gzip -9`: a raw deflate stream at zlib's best level
// (its match chains shortened), plus gzip's header and trailer.
std::uint64_t gzipped_size(std::span<const std::uint8_t> bytes);

namespace cook_detail {

// `cook_hubo` with the reader of the written bytes given, so that its refusals can be shown.
using HuboReader = std::function<Result<hubo::HuboFile>(std::span<const std::uint8_t>)>;
Result<CookResult> cook_hubo_reading(std::span<const std::uint8_t> glb, const HuboSettings& settings,
                                     std::uint64_t recipe, const HuboReader& read_hubo);

}  // namespace cook_detail

}  // namespace vantolin::core
