// JPEG through libjpeg-turbo's libjpeg API: baseline JFIF 1.02 encoding, whole-file decoding to RGBA.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vantolin-core/image/image_source.h"
#include "foundation/result.h"

namespace vantolin::codecs {

// The largest side the decoder opens, and the most scans it reads.
inline constexpr uint32_t kJpegMaxDecodeSide = 16384;
inline constexpr int kJpegMaxScans = 100;

// `rgba` holds width × 4 × height bytes; `quality` is 1..100. Below 90 the chroma is 4:2:0, else 4:4:4.
core::Result<std::vector<uint8_t>> encode_jpeg(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                               int quality);

// Every pixel with alpha 255; grey, RGB, YCbCr, CMYK and YCCK sources.
core::Result<core::RgbaPixels> decode_jpeg(std::span<const uint8_t> bytes);

}  // namespace vantolin::codecs
