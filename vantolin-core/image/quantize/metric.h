// Metric points: an RGBA colour as three premultiplied coordinates of the palette space and alpha.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "vantolin-core/common/settings/palette_settings.h"

namespace vantolin::core {

using MetricPoint = std::array<float, 4>;

MetricPoint encode_metric_point(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a, PaletteSpace space);
// encode_metric_point of `count` colours of four bytes each (r, g, b, a), four floats each into
// `out`, with the OKLab of several taken at once.
void encode_metric_points(const std::uint8_t* colours, std::size_t count, PaletteSpace space, float* out);
// Packed colour: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
std::uint32_t decode_metric_point(const MetricPoint& p, PaletteSpace space);

// Squared colour differences plus alpha_weight times the squared alpha difference, in f64.
inline double metric_distance(const float* p, const float* q, double alpha_weight) {
  const double d0 = double(p[0]) - double(q[0]);
  const double d1 = double(p[1]) - double(q[1]);
  const double d2 = double(p[2]) - double(q[2]);
  const double d3 = double(p[3]) - double(q[3]);
  return d0 * d0 + d1 * d1 + d2 * d2 + alpha_weight * (d3 * d3);
}

// The key of a colour in histograms and exact maps: r << 24 | g << 16 | b << 8 | a.
inline std::uint32_t colour_key(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return std::uint32_t(r) << 24 | std::uint32_t(g) << 16 | std::uint32_t(b) << 8 | a;
}

}  // namespace vantolin::core
