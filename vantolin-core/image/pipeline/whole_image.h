// Whole-image services on the pipeline: resizing RGBA8 bytes at the default resampling, and the
// settings that keep an image's own palette.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/settings/settings.h"

namespace vantolin::core {

// `pixels` (width × height RGBA8) at new_width × new_height with the default Lanczos resize;
// the very pixels when the size does not change. A side of 0 counts as 1.
Result<std::vector<std::uint8_t>> resize_rgba(std::vector<std::uint8_t> pixels, std::uint32_t width,
                                              std::uint32_t height, std::uint32_t new_width, std::uint32_t new_height);

// The defaults with the resize size set to the image's and, for a palette of at least one
// entry, that palette imported whole.
Settings settings_for_palette(std::uint32_t width, std::uint32_t height,
                              std::optional<std::span<const std::uint8_t>> palette);

}  // namespace vantolin::core
