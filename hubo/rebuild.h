// Smooth normals from positions with a crease angle, as the reader rebuilds them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "hubo/stored_mesh.h"

namespace hubo {

struct NormalRebuild {
  std::vector<uint32_t> sources;              // per new vertex, the vertex it copies
  std::vector<std::array<float, 3>> normals;  // per new vertex
  std::vector<uint32_t> corners;              // per index position, its new vertex
};

// Every index must be below `vertex_count`.
NormalRebuild rebuild_normals(const PositionStream& positions, uint32_t vertex_count, std::span<const uint32_t> indices,
                              float crease_degrees);

}  // namespace hubo
