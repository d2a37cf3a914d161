// Drawn-looking test masks: coarse random values enlarged bilinearly and cut at one half.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace sdf::testing {

// A size × size mask whose blobs are about `cell` texels across.
inline std::vector<std::uint8_t> blob_mask(std::mt19937& rng, std::size_t size, std::size_t cell) {
  const std::size_t coarse = size / cell + 2;
  std::vector<float> grid(coarse * coarse);
  std::uniform_real_distribution<float> uniform(0, 1);
  for (float& v : grid) v = uniform(rng);
  std::vector<std::uint8_t> mask(size * size);
  for (std::size_t y = 0; y < size; ++y) {
    for (std::size_t x = 0; x < size; ++x) {
      const float fx = float(x) / float(cell), fy = float(y) / float(cell);
      const auto ix = std::size_t(fx), iy = std::size_t(fy);
      const float tx = fx - float(ix), ty = fy - float(iy);
      auto g = [&](std::size_t i, std::size_t j) { return grid[j * coarse + i]; };
      const float v = (g(ix, iy) * (1 - tx) + g(ix + 1, iy) * tx) * (1 - ty) +
                      (g(ix, iy + 1) * (1 - tx) + g(ix + 1, iy + 1) * tx) * ty;
      mask[y * size + x] = v >= 0.5f ? 1 : 0;
    }
  }
  return mask;
}

}  // namespace sdf::testing
