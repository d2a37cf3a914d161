// WebP through libwebp: lossy or lossless encoding of RGBA, decoding of still images to RGBA.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vantolin-core/image/image_source.h"
#include "foundation/result.h"

namespace vantolin::codecs {

// `rgba` holds width × 4 × height bytes; `quality` (1..100) is used only when lossy, capped at 99.
core::Result<std::vector<uint8_t>> encode_webp(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                               int quality, bool lossless);

// A still WebP to RGBA; without alpha in the file every alpha byte is 255. Animations are refused.
core::Result<core::RgbaPixels> decode_webp(std::span<const uint8_t> bytes);

}  // namespace vantolin::codecs
