// Edge seeds: the texels next to a shape's edge, each with the sub-texel edge point nearest to it,
// taken from coverage values or from a distance field; and a mask's boundary texels.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "sdf/distance_transforms.h"

namespace sdf {
namespace {

// An offset that is not finite or points the wrong way for the texel's side puts the edge on the
// texel itself.
float checked_offset(float d, bool inside) {
  if (!std::isfinite(d) || (inside && d < 0.0f) || (!inside && d > 0.0f)) return 0.0f;
  return std::clamp(d, -1.0f, 1.0f);
}

SeedRecord record_at(std::size_t x, std::size_t y, float d, Gradient g) {
  const float length = std::sqrt(g.gx * g.gx + g.gy * g.gy);
  float nx = 0.0f, ny = 0.0f;
  if (length > 0.000001f) {
    nx = g.gx / length;
    ny = g.gy / length;
  }
  return {float(x) - d * nx, float(y) - d * ny, d};
}

}  // namespace

std::vector<std::uint8_t> boundary_flags(std::span<const std::uint8_t> mask, std::size_t width, std::size_t height) {
  assert(mask.size() >= width * height);
  std::vector<std::uint8_t> out(width * height, 0);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t i = y * width + x;
      const bool in = mask[i] != 0;
      const bool edge = (x > 0 && (mask[i - 1] != 0) != in) || (x + 1 < width && (mask[i + 1] != 0) != in) ||
                        (y > 0 && (mask[i - width] != 0) != in) || (y + 1 < height && (mask[i + width] != 0) != in);
      out[i] = edge ? 1 : 0;
    }
  }
  return out;
}

CoverageSeeds coverage_seeds(std::span<const float> coverage, std::size_t width, std::size_t height, float threshold) {
  const std::size_t count = width * height;
  assert(coverage.size() >= count);
  CoverageSeeds out{std::vector<std::uint8_t>(count),
                    {std::vector<std::uint8_t>(count, 0), std::vector<SeedRecord>(count)}};
  std::vector<float> shifted(count);
  std::vector<std::uint8_t> partial(count);
  for (std::size_t i = 0; i < count; ++i) {
    out.mask[i] = threshold <= coverage[i] ? 1 : 0;
    shifted[i] = coverage[i] - threshold + 0.5f;
    partial[i] = shifted[i] > 0.0f && shifted[i] < 1.0f ? 1 : 0;
  }
  // A whole texel is a seed where it meets a whole texel of the other side.
  auto meets_other_side = [&](std::size_t i, std::size_t n) { return !partial[n] && out.mask[n] != out.mask[i]; };
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t i = y * width + x;
      const bool seed = partial[i] || (x > 0 && meets_other_side(i, i - 1)) ||
                        (x + 1 < width && meets_other_side(i, i + 1)) || (y > 0 && meets_other_side(i, i - width)) ||
                        (y + 1 < height && meets_other_side(i, i + width));
      if (!seed) continue;
      const bool inside = out.mask[i] != 0;
      const Gradient g = field_gradient(coverage, width, height, x, y);
      const float a = std::clamp(shifted[i], 0.0f, 1.0f);
      const float d = a <= 0.0f || a >= 1.0f ? (inside ? 0.5f : -0.5f) : edge_offset(g.gx, g.gy, a);
      out.seeds.flags[i] = 1;
      out.seeds.records[i] = record_at(x, y, checked_offset(d, inside), g);
    }
  }
  return out;
}

EdgeSeeds field_seeds(std::span<const float> values, std::span<const std::uint8_t> mask, std::size_t width,
                      std::size_t height) {
  const std::size_t count = width * height;
  assert(values.size() >= count);
  EdgeSeeds out{boundary_flags(mask, width, height), std::vector<SeedRecord>(count)};
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t i = y * width + x;
      if (!out.flags[i]) continue;
      const float d = checked_offset(values[i], mask[i] != 0);
      out.records[i] = record_at(x, y, d, field_gradient(values, width, height, x, y));
    }
  }
  return out;
}

}  // namespace sdf
