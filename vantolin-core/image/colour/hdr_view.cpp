// The 8-bit sRGB view of a float high-dynamic-range image.
#include "vantolin-core/image/colour/hdr_view.h"

#include <cmath>

#include "vantolin-core/image/colour/srgb.h"

namespace vantolin::core {

namespace {

// Clamp to 0..1 letting NaN through, as the browser's comparisons do.
float clamp_unit(float v) { return v < 0 ? 0.0f : (v > 1 ? 1.0f : v); }

std::uint8_t byte_of(double v) {
  if (!(v > 0)) return 0;
  if (v > 255) return 255;
  return static_cast<std::uint8_t>(v);
}

}  // namespace

std::vector<std::uint8_t> hdr_to_srgb8(std::span<const float> data, float ev) {
  const float scale = std::exp2f(ev);
  const std::size_t pixels = data.size() / 4;
  std::vector<std::uint8_t> out(pixels * 4);
  for (std::size_t i = 0; i < pixels; ++i) {
    const float* p = data.data() + i * 4;
    for (int k = 0; k < 3; ++k) {
      const float c = clamp_unit(p[k] * scale);
      out[i * 4 + k] = byte_of(std::round(srgb_encode(c) * 255));
    }
    out[i * 4 + 3] = byte_of(std::roundf(clamp_unit(p[3]) * 255.0f));
  }
  return out;
}

}  // namespace vantolin::core
