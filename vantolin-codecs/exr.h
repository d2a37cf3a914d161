// OpenEXR through the Imf API, in memory: float RGBA images in and out.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vantolin-core/image/io/hdr_image.h"
#include "foundation/result.h"

namespace vantolin::codecs {

// The first part holding R, G and B (A optional, 1.0 when absent), as 32-bit floats, counted from
// the data window's top-left corner. Deep files and windows over 2^28 pixels are refused.
core::Result<core::HdrImage> read_exr(std::span<const uint8_t> bytes);

// One scan-line part "rgba": channels A, B, G, R as 16-bit floats, ZIP over 16-line blocks,
// increasing y. `image.data` holds width × height × 4 floats.
core::Result<std::vector<uint8_t>> write_exr(const core::HdrImage& image);

}  // namespace vantolin::codecs
