// UV maps made from faces given in texel-grid points, for the UV editing tests.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vantolin-core/model/qesh/uv.h"
#include "vantolin-core/model/qesh/uv_texture.h"

namespace vantolin::core::testing {

using GridFace = std::vector<std::array<double, 2>>;

// Each face's corners in grid points of `grid` (v turned over), material 0.
inline UvMap map_of_grid_faces(const std::vector<GridFace>& faces, const TexelGrid& grid) {
  std::vector<float> uvs;
  std::vector<std::uint32_t> offsets = {0};
  for (const GridFace& face : faces) {
    for (const auto& [x, y] : face) {
      uvs.push_back(static_cast<float>((x - double(grid.origin_x)) / double(grid.texture_width)));
      uvs.push_back(static_cast<float>(1 - (y - double(grid.origin_y)) / double(grid.texture_height)));
    }
    offsets.push_back(static_cast<std::uint32_t>(uvs.size() / 2));
  }
  return build_uv_map(std::move(uvs), std::move(offsets), std::vector<std::uint16_t>(faces.size(), 0));
}

// An axis-aligned rectangle face from (x0, y0) to (x1, y1).
inline GridFace grid_rect(double x0, double y0, double x1, double y1) {
  return {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
}

// The covered texels of a footprint as (x, y) pairs, row by row.
inline std::vector<std::array<std::uint64_t, 2>> covered_texels(const Footprint& f, std::uint64_t width) {
  std::vector<std::array<std::uint64_t, 2>> out;
  for (std::uint64_t i = 0; i < f.size(); ++i) {
    if (f[i]) out.push_back({i % width, i / width});
  }
  return out;
}

}  // namespace vantolin::core::testing
