// Conversions between straight RGBA8 pixels and the premultiplied float planes of the resampler.
#include <cassert>

#include "vantolin-core/image/colour/srgb.h"
#include "vantolin-core/image/pipeline/rounding.h"
#include "vantolin-core/image/pipeline/stage_ops.h"

namespace vantolin::core {

RgbaPlane rgba8_to_plane(std::span<const std::uint8_t> pixels, std::uint64_t width, std::uint64_t height,
                         bool linear) {
  const std::uint64_t n = width * height;
  assert(pixels.size() >= n * 4);
  const auto& table = srgb_to_linear_table();
  RgbaPlane plane{std::vector<float>(n * 4), width, height};
  float* out = plane.values.data();
  const std::uint8_t* in = pixels.data();
  for (std::uint64_t i = 0; i < n; ++i, in += 4, out += 4) {
    const double a = double(in[3]) / 255;
    for (int c = 0; c < 3; ++c) {
      const double v = linear ? double(table[in[c]]) : double(in[c]) / 255;
      out[c] = float(v * a);
    }
    out[3] = float(a);
  }
  return plane;
}

std::vector<std::uint8_t> plane_to_rgba8(const RgbaPlane& plane, bool linear) {
  using pipeline_detail::round_byte;
  const std::uint64_t n = plane.width * plane.height;
  std::vector<std::uint8_t> out(n * 4, 0);
  const float* in = plane.values.data();
  std::uint8_t* px = out.data();
  for (std::uint64_t i = 0; i < n; ++i, in += 4, px += 4) {
    const double a = in[3];
    if (!(a > 0)) continue;
    const std::uint8_t alpha = a >= 1 ? 255 : round_byte(a * 255);
    if (alpha == 0) continue;
    for (int c = 0; c < 3; ++c) {
      double v = double(in[c]) / a;
      if (linear) v = srgb_encode(v);
      if (!(v > 0)) v = 0;  // NaN too
      if (v > 1) v = 1;
      px[c] = round_byte(v * 255);
    }
    px[3] = alpha;
  }
  return out;
}

}  // namespace vantolin::core
