// A QESH model as an indexed triangle mesh: consistency checks, side corners, smooth-fan
// normals, one vertex per distinct corner, normal, UV and colour.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/result.h"
#include "qesh/model.h"

namespace vantolin::core {

struct QeshTriangleMesh {
  std::vector<float> positions;        // x, y, z per vertex
  std::vector<float> normals;          // x, y, z per vertex
  std::vector<std::uint32_t> indices;  // three vertices per triangle
  std::vector<std::uint16_t> triangleMaterials;
  std::vector<std::uint32_t> vertexCorners;         // the corner each vertex came from
  std::optional<std::vector<float>> uvs;            // u, v per vertex, with a loop "UV" only
  std::optional<std::vector<std::uint8_t>> colors;  // r, g, b, a per vertex, with a loop "Color" only
  std::uint64_t vertexCount = 0;
  std::uint64_t triangleCount = 0;
  double verticesPerCorner = 1;  // vertexCount / cornerCount, 1 without corners
  bool operator==(const QeshTriangleMesh&) const = default;
};

// Quads are split from their corner 0 to 2; a model whose arrays disagree is refused with
// "model is inconsistent: …", a side whose consecutive edges share no corner with that message.
Result<QeshTriangleMesh> qesh_to_triangle_mesh(const qesh::QeshModel& model);

// The corners of a side in order: corner j is the one its edge j − 1 (cyclically) shares with
// its edge j.
Result<std::vector<std::uint32_t>> side_corners(const qesh::QeshModel& model, std::uint32_t side);

}  // namespace vantolin::core
