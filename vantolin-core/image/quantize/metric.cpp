// Encoding colours as metric points and decoding points back to bytes.
#include "vantolin-core/image/quantize/metric.h"

#include <algorithm>
#include <cmath>

#include "vantolin-core/image/colour/oklab.h"

namespace vantolin::core {

MetricPoint encode_metric_point(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a, PaletteSpace space) {
  // Premultiplying would reach zero here anyway; returning early skips the conversion, and all
  // fully clear colours share one point whatever their hidden channels.
  if (a == 0) return {0, 0, 0, 0};
  const double alpha = a / 255.0;
  if (space == PaletteSpace::Srgb) {
    return {float(r / 255.0 * alpha), float(g / 255.0 * alpha), float(b / 255.0 * alpha), float(alpha)};
  }
  const Oklab c = srgb8_to_oklab(r, g, b);
  return {float(c.L * alpha), float(c.a * alpha), float(c.b * alpha), float(alpha)};
}

void encode_metric_points(const std::uint8_t* colours, std::size_t count, PaletteSpace space, float* out) {
  auto put = [out](std::size_t i, const MetricPoint& p) { std::copy(p.begin(), p.end(), out + i * 4); };
  if (space == PaletteSpace::Srgb) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* c = colours + i * 4;
      put(i, encode_metric_point(c[0], c[1], c[2], c[3], space));
    }
    return;
  }
  constexpr std::size_t kChunk = 256;
  Oklab lab[kChunk];
  for (std::size_t at = 0; at < count; at += kChunk) {
    // The last chunk may be short: 600 colours go as 256, 256 and 88, which keeps `lab` within its
    // fixed size.
    const std::size_t n = std::min(kChunk, count - at);
    srgb8_to_oklab_many(colours + at * 4, n, lab);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t a = colours[(at + i) * 4 + 3];
      if (a == 0) {
        put(at + i, {0, 0, 0, 0});
        continue;
      }
      const double alpha = a / 255.0;
      const Oklab& c = lab[i];
      put(at + i, {float(c.L * alpha), float(c.a * alpha), float(c.b * alpha), float(alpha)});
    }
  }
}

namespace {

// Rounded half up, then saturated to a byte (NaN gives 0).
std::uint32_t round_to_byte(double v) {
  double f = std::floor(v);
  // Testing the fraction avoids the rounding of v + 0.5: 0.49999999999999994 + 0.5 is 1.0 in
  // double, yet this gives 0.
  if (v - f >= 0.5) f += 1;
  if (!(f > 0)) return 0;
  if (f > 255) return 255;
  return static_cast<std::uint32_t>(f);
}

}  // namespace

std::uint32_t decode_metric_point(const MetricPoint& p, PaletteSpace space) {
  const double alpha = p[3];
  // The negated test also catches NaN, and it keeps the divisions below away from zero.
  if (!(alpha > 0)) return 0;
  // Only the alpha byte is clamped; the colours are divided by the unclamped alpha they were
  // multiplied by. A tiny alpha such as 0.001 rounds to byte 0 while the colour bytes may stay
  // nonzero.
  const std::uint32_t a = round_to_byte((alpha > 1 ? 1.0 : alpha) * 255);
  std::uint32_t rgb;
  if (space == PaletteSpace::Oklab) {
    rgb = oklab_to_srgb8(p[0] / alpha, p[1] / alpha, p[2] / alpha);
  } else {
    rgb = round_to_byte(p[0] / alpha * 255) | round_to_byte(p[1] / alpha * 255) << 8 |
          round_to_byte(p[2] / alpha * 255) << 16;
  }
  // Red sits in the low byte, the reverse of colour_key, so this value cannot serve as a key.
  return rgb | a << 24;
}

}  // namespace vantolin::core
