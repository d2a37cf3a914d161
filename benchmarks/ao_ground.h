// A generated rolling ground over a 10 x 10 square (100,352 triangles, or fewer for the size
// benchmarks), unwrapped over the whole texture, shared by the bake benchmarks.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "vantolin-core/image/ao/geometry.h"

namespace vantolin::bench {

// Ridges and pits over grid x grid quads, every triangle flagged.
inline std::shared_ptr<const core::AoGeometry> rolling_ground_of(std::uint32_t grid) {
  auto g = std::make_shared<core::AoGeometry>();
  const auto height = [](double x, double z) {
    return 0.8 * std::sin(1.7 * x) * std::cos(1.3 * z) + 0.6 * std::fabs(std::sin(0.9 * x + 2.1 * z)) +
           0.25 * std::sin(5.3 * x - 4.1 * z);
  };
  const auto vertex = [&](std::uint32_t i, std::uint32_t j, std::vector<float>& pos, std::vector<float>& uv) {
    const double x = 10.0 * i / grid, z = 10.0 * j / grid;
    pos.insert(pos.end(), {float(x), float(height(x, z)), float(z)});
    uv.insert(uv.end(), {float(double(i) / grid), float(double(j) / grid)});
  };
  for (std::uint32_t j = 0; j < grid; ++j) {
    for (std::uint32_t i = 0; i < grid; ++i) {
      // Wound so that the face normals point up.
      const std::uint32_t corners[2][3][2] = {{{i, j}, {i, j + 1}, {i + 1, j + 1}},
                                              {{i, j}, {i + 1, j + 1}, {i + 1, j}}};
      for (const auto& tri : corners) {
        for (const auto& c : tri) vertex(c[0], c[1], g->positions, g->uvs);
        g->bake_flags.push_back(1);
      }
    }
  }
  return std::shared_ptr<const core::AoGeometry>(std::move(g));
}

// The 224 x 224-quad ground, built once.
inline const std::shared_ptr<const core::AoGeometry>& rolling_ground() {
  static const std::shared_ptr<const core::AoGeometry> geometry = rolling_ground_of(224);
  return geometry;
}

}  // namespace vantolin::bench
