// Signed distance to the sub-texel edge points of seed texels: the nearest seed by centre, then
// two sweeps (forward and backward raster order) that hand each texel a neighbour's seed
// whenever its edge point lies nearer.
#include <cassert>
#include <cmath>
#include <limits>

#include "sdf/distance_transforms.h"

namespace sdf {
namespace {

struct Refiner {
  std::span<const SeedRecord> records;
  std::vector<std::uint32_t>& nearest;
  std::size_t width;
  std::size_t height;

  float squared(float x, float y, std::uint32_t seed) const {
    // The marker is no index into `records`, so it must be caught first. Infinity lets any finite
    // offer win and keeps two seedless texels from trading, since infinity < infinity is false.
    if (seed == kNoSeed) return std::numeric_limits<float>::infinity();
    const float dx = x - records[seed].edge_x;
    const float dy = y - records[seed].edge_y;
    return dx * dx + dy * dy;
  }

  // The result goes straight into the shared `nearest`, so later visits of the same sweep can pass
  // a seed on across many texels.
  void visit(std::size_t x, std::size_t y) {
    const std::size_t i = y * width + x;
    const float fx = float(x), fy = float(y);
    std::uint32_t best = nearest[i];
    float best_d = squared(fx, fy, best);
    auto offer = [&](std::size_t n) {
      const std::uint32_t candidate = nearest[n];
      const float d = squared(fx, fy, candidate);
      // Only a strictly nearer edge point wins. With seeds 0 and 4 whose edge points lie at 0.9
      // and 3.0, texel 2 starts on seed 0 at 1.1 and takes seed 4 from texel 3 at 1.0.
      if (d < best_d) {
        best = candidate;
        best_d = d;
      }
    };
    const bool left = x > 0, right = x + 1 < width, up = y > 0, down = y + 1 < height;
    if (up) {
      if (left) offer(i - width - 1);
      offer(i - width);
      if (right) offer(i - width + 1);
    }
    if (left) offer(i - 1);
    if (right) offer(i + 1);
    if (down) {
      if (left) offer(i + width - 1);
      offer(i + width);
      if (right) offer(i + width + 1);
    }
    nearest[i] = best;
  }
};

}  // namespace

std::vector<float> seeded_edge_distance(std::span<const std::uint8_t> mask, std::span<const std::uint8_t> seed_flags,
                                        std::span<const SeedRecord> records, std::size_t width, std::size_t height) {
  assert(mask.size() >= width * height && seed_flags.size() >= width * height && records.size() >= width * height);
  SeedDistances by_centre = edt_with_seeds(seed_flags, width, height);
  std::vector<float>& out = by_centre.distance;  // reused for the result
  Refiner refiner{records, by_centre.nearest, width, height};
  // Seed texels are skipped: each keeps itself as its nearest seed and so goes on offering its own
  // record.
  for (std::size_t y = 0; y < height; ++y)
    for (std::size_t x = 0; x < width; ++x)
      if (!seed_flags[y * width + x]) refiner.visit(x, y);
  for (std::size_t y = height; y-- > 0;)
    for (std::size_t x = width; x-- > 0;)
      if (!seed_flags[y * width + x]) refiner.visit(x, y);

  // The distance used when the grid has no seed: a 2 × 1 grid reads 3 inside and −3 outside.
  const auto no_seed = float(double(width) + double(height));
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t i = y * width + x;
      float d;
      if (seed_flags[i]) {
        d = records[i].offset;
      } else {
        const std::uint32_t seed = by_centre.nearest[i];
        d = seed == kNoSeed ? no_seed : std::sqrt(refiner.squared(float(x), float(y), seed));
        // The root carries no sign, so the mask supplies it; a seed's offset is signed already.
        if (!mask[i]) d = -d;
      }
      out[i] = d;
    }
  }
  return out;
}

}  // namespace sdf
