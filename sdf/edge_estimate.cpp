// The gradient and sub-texel edge offset of an anti-aliased edge.
// Method: S. Gustavson and R. Strand, "Anti-aliased Euclidean distance transform", Pattern
// Recognition Letters 32 (2011): the edge distance of a texel from its coverage and the edge
// direction, read from a √2-weighted gradient.
#include <algorithm>
#include <cmath>

#include "sdf/distance_transforms.h"

namespace sdf {

Gradient field_gradient(std::span<const float> values, std::size_t width, std::size_t height, std::size_t x,
                        std::size_t y) {
  constexpr float k = 1.4142135f;
  const std::size_t xm = x > 0 ? x - 1 : 0, xp = std::min(x + 1, width - 1);
  const std::size_t ym = y > 0 ? y - 1 : 0, yp = std::min(y + 1, height - 1);
  auto v = [&](std::size_t i, std::size_t j) { return values[j * width + i]; };
  Gradient g;
  g.gx = v(xp, ym) + k * v(xp, y) + v(xp, yp) - v(xm, ym) - k * v(xm, y) - v(xm, yp);
  g.gy = v(xm, yp) + k * v(x, yp) + v(xp, yp) - v(xm, ym) - k * v(x, ym) - v(xp, ym);
  return g;
}

float edge_offset(float gx, float gy, float a) {
  // An axis-aligned edge crosses the texel linearly (a NaN component is not zero here).
  if (gx == 0.0f || gy == 0.0f) return a - 0.5f;
  const float length = std::sqrt(gx * gx + gy * gy);
  gx = std::fabs(gx / length);
  gy = std::fabs(gy / length);
  if (gx < gy) std::swap(gx, gy);
  const float a1 = 0.5f * gy / gx;
  float df;
  if (a < a1) {
    df = 0.5f * (gx + gy) - std::sqrt(2.0f * gx * gy * a);
  } else if (a < 1.0f - a1) {
    df = (0.5f - a) * gx;
  } else {
    df = -0.5f * (gx + gy) + std::sqrt(2.0f * gx * gy * (1.0f - a));
  }
  return -df;
}

}  // namespace sdf
