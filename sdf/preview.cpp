// Views of a field: an alpha-tested preview sampled as a GPU samples a linearly filtered,
// edge-clamped texture, and the opaque grey view of its samples.
#include <algorithm>
#include <cmath>

#include "sdf/sdf.h"

namespace sdf {
namespace {

constexpr float kShape[3] = {240, 240, 240};
constexpr float kBackground[3] = {24, 26, 32};

struct Tap {
  std::uint64_t lo = 0, hi = 0;
  float t = 0;
};

// Finds the two texels around a preview pixel's centre. At zoom 4, pixel 2 lies at 0.625 − 0.5 =
// 0.125, so it blends texels 0 and 1 with t = 0.125. Pixel 0 falls left of the first centre and
// both taps clamp to texel 0. `size` must not be zero.
Tap tap_at(std::uint64_t out, std::uint32_t zoom, std::uint64_t size) {
  const float p = (float(out) + 0.5f) / float(zoom) - 0.5f;
  const float f = std::floor(p);
  auto clamp = [&](float v) -> std::uint64_t {
    if (!(v > 0)) return 0;
    return std::min<std::uint64_t>(std::uint64_t(v), size - 1);
  };
  return {clamp(f), clamp(f + 1), p - f};
}

// Blends linearly from background to shape and rounds: 24 to 240 at coverage 0.5 gives 132.
std::uint8_t channel(float bg, float fg, float coverage) {
  const float v = std::round(bg + (fg - bg) * coverage);
  if (!(v > 0)) return 0;
  return std::uint8_t(std::min(v, 255.0f));
}

}  // namespace

RgbaImage render_sdf_preview(std::span<const float> values, std::uint64_t width, std::uint64_t height,
                             std::uint32_t zoom, float threshold, float softness) {
  const std::uint32_t z = std::max<std::uint32_t>(zoom, 1);
  RgbaImage out;
  // Empty dimensions or too few values give an empty image; past this check the taps stay within
  // `values`.
  if (width == 0 || height == 0 || values.size() < width * height) return out;
  out.width = width * z;
  out.height = height * z;
  out.pixels.resize(out.width * out.height * 4);
  // Column taps do not depend on the row, so they are computed once.
  std::vector<Tap> columns(out.width);
  for (std::uint64_t x = 0; x < out.width; ++x) columns[x] = tap_at(x, z, width);
  for (std::uint64_t y = 0; y < out.height; ++y) {
    const Tap ty = tap_at(y, z, height);
    const float* r0 = values.data() + ty.lo * width;
    const float* r1 = values.data() + ty.hi * width;
    for (std::uint64_t x = 0; x < out.width; ++x) {
      const Tap& tx = columns[x];
      const float top = r0[tx.lo] * (1 - tx.t) + r0[tx.hi] * tx.t;
      const float bottom = r1[tx.lo] * (1 - tx.t) + r1[tx.hi] * tx.t;
      const float v = top * (1 - ty.t) + bottom * ty.t;
      float coverage;
      // The negated test also sends a NaN softness to the hard cut and keeps zero out of the
      // division below.
      if (!(softness > 0)) {
        coverage = v >= threshold ? 1.0f : 0.0f;
      } else {
        // A smoothstep from threshold − softness to threshold + softness. With threshold 0.5,
        // softness 0.1 and v = 0.55, t is 0.75 and the coverage about 0.84.
        const float t = std::clamp((v - (threshold - softness)) / (2 * softness), 0.0f, 1.0f);
        coverage = t * t * (3 - 2 * t);
      }
      std::uint8_t* p = out.pixels.data() + (y * out.width + x) * 4;
      for (int c = 0; c < 3; ++c) p[c] = channel(kBackground[c], kShape[c], coverage);
      p[3] = 255;
    }
  }
  return out;
}

std::vector<std::uint8_t> grey_field_to_rgba(const GreyField& grey) {
  std::vector<std::uint8_t> out(grey.samples.size() * 4);
  for (std::size_t i = 0; i < grey.samples.size(); ++i) {
    // Sixteen-bit samples keep their high byte, so 0x80FF shows as 0x80.
    const auto g = std::uint8_t(grey.sixteen_bit ? grey.samples[i] >> 8 : grey.samples[i] & 0xFF);
    out[4 * i] = out[4 * i + 1] = out[4 * i + 2] = g;
    out[4 * i + 3] = 255;
  }
  return out;
}

}  // namespace sdf
