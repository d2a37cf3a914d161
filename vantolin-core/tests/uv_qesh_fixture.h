// A consistent QESH quad grid with a "UV" loop attribute, for the UV tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qesh/model.h"

namespace vantolin::core::testing {

inline qesh::QeshAttribute qesh_attribute(std::string name, qesh::QeshTypeTag tag, qesh::AttributeValues values) {
  return qesh::QeshAttribute{.name = std::move(name),
                             .typeTag = qesh::tag_value(tag),
                             .components = qesh::tag_components(qesh::tag_value(tag)),
                             .values = std::move(values)};
}

// nx × ny quads over (nx + 1)(ny + 1) corners; each quad's loops run from its lower left
// corner anticlockwise, UVs on the corners' grid positions / (nx, ny).
inline qesh::QeshModel qesh_quad_grid(std::uint32_t nx, std::uint32_t ny) {
  qesh::QeshModel m;
  const auto corner = [&](std::uint32_t i, std::uint32_t j) { return j * (nx + 1) + i; };
  for (std::uint32_t j = 0; j <= ny; ++j) {
    for (std::uint32_t i = 0; i <= nx; ++i) m.corners.insert(m.corners.end(), {float(i) / 8, float(j) / 8, 0});
  }
  // Horizontal edges first, then vertical ones.
  const auto horizontal = [&](std::uint32_t i, std::uint32_t j) { return std::uint16_t(j * nx + i); };
  const auto vertical = [&](std::uint32_t i, std::uint32_t j) {
    return std::uint16_t(nx * (ny + 1) + j * (nx + 1) + i);
  };
  for (std::uint32_t j = 0; j <= ny; ++j) {
    for (std::uint32_t i = 0; i < nx; ++i)
      m.edges.insert(m.edges.end(), {std::uint16_t(corner(i, j)), std::uint16_t(corner(i + 1, j))});
  }
  for (std::uint32_t j = 0; j < ny; ++j) {
    for (std::uint32_t i = 0; i <= nx; ++i)
      m.edges.insert(m.edges.end(), {std::uint16_t(corner(i, j)), std::uint16_t(corner(i, j + 1))});
  }
  std::vector<float> uvs;
  for (std::uint32_t j = 0; j < ny; ++j) {
    for (std::uint32_t i = 0; i < nx; ++i) {
      m.sideKinds.push_back(4);
      m.sideEdgeOffsets.push_back(m.sideEdgeOffsets.back() + 4);
      m.sideEdges.insert(m.sideEdges.end(),
                         {horizontal(i, j), vertical(i + 1, j), horizontal(i, j + 1), vertical(i, j)});
      for (auto [ci, cj] : {std::pair{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}}) {
        uvs.push_back(float(ci) / float(nx));
        uvs.push_back(float(cj) / float(ny));
      }
    }
  }
  m.cornerCount = (nx + 1) * (ny + 1);
  m.edgeCount = static_cast<std::uint32_t>(m.edges.size() / 2);
  m.sideCount = nx * ny;
  m.loopCount = 4 * nx * ny;
  m.materials = {"paint"};
  m.loopAttributes.insert("UV", qesh_attribute("UV", qesh::QeshTypeTag::Uv16, std::move(uvs)));
  return m;
}

}  // namespace vantolin::core::testing
