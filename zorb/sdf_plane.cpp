// Expanding a ZORB texture to RGBA, and resampling and cropping its SDF plane.
#include <algorithm>

#include "zorb/zorb.h"

namespace zorb {

// Looks each index up in the palette, then lets the SDF plane, if there is one, replace the alpha.
// Pixels without an index stay zero, and so do channels past the palette's end.
std::vector<uint8_t> ZorbImage::to_rgba() const {
  const size_t count = size_t{width} * height;
  std::vector<uint8_t> out(count * 4, 0);
  for (size_t i = 0; i < count && i < indices.size(); ++i) {
    const size_t entry = size_t{indices[i]} * 4;
    for (size_t c = 0; c < 4; ++c) {
      out[4 * i + c] = entry + c < palette.size() ? palette[entry + c] : 0;
    }
  }
  if (sdf) {
    // Levels in the upper half are opaque: 3 bits give 8 levels and a threshold of 4, 1 bit a
    // threshold of 1.
    const uint32_t half = (1u << sdf->bits) / 2;
    for (size_t i = 0; i < count; ++i) {
      const uint32_t level = i < sdf->levels.size() ? sdf->levels[i] : 0;
      out[4 * i + 3] = level >= half ? 255 : 0;
    }
  }
  return out;
}

SdfPlane SdfPlane::resample_nearest(uint32_t src_width, uint32_t src_height, uint32_t dst_width,
                                    uint32_t dst_height) const {
  // Equal sizes return the levels untouched, even if there are fewer than the size needs.
  if (src_width == dst_width && src_height == dst_height) return *this;
  SdfPlane out{std::vector<uint8_t>(size_t{dst_width} * dst_height, 0), bits};
  if (src_width == 0 || src_height == 0) return out;
  for (uint64_t j = 0; j < dst_height; ++j) {
    // Integer form of (j + 0.5) × source / target: from 4 rows to 2, j = 0 gives 4 / 4 = 1 and j =
    // 1 gives 12 / 4 = 3.
    const uint64_t sy = std::min(src_height * (2 * j + 1) / (2 * uint64_t{dst_height}), uint64_t{src_height} - 1);
    for (uint64_t i = 0; i < dst_width; ++i) {
      const uint64_t sx = std::min(src_width * (2 * i + 1) / (2 * uint64_t{dst_width}), uint64_t{src_width} - 1);
      const uint64_t at = sy * src_width + sx;
      out.levels[j * dst_width + i] = at < levels.size() ? levels[at] : 0;
    }
  }
  return out;
}

SdfPlane SdfPlane::crop(uint32_t plane_width, uint32_t x, uint32_t y, uint32_t w, uint32_t h) const {
  SdfPlane out{std::vector<uint8_t>(size_t{w} * h, 0), bits};
  for (uint64_t r = 0; r < h; ++r) {
    for (uint64_t c = 0; c < w; ++c) {
      const uint64_t sx = x + c;
      const uint64_t at = (y + r) * plane_width + sx;
      // A column past the plane's width lies outside it, not on the next row.
      out.levels[r * w + c] = sx < plane_width && at < levels.size() ? levels[at] : 0;
    }
  }
  return out;
}

}  // namespace zorb
