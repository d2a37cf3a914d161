// The wavy sheets the 3D view benchmarks draw, and the same sheet as a .glb for Blender's side.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/glb_container.h"
#include "vantolin-ui/draw/scene.h"
#include "vantolin-ui/view3d/viewer.h"

namespace vantolin::bench {

// A sheet of cells² × 2 triangles `size` units across, its heights `wave` · sin(9u) · cos(7v).
inline std::shared_ptr<const ui::DrawAssets> wavy_sheet(std::uint32_t cells, float size, float wave,
                                                        bool triangle_materials) {
  auto mesh = std::make_shared<ui::DrawMesh>();
  // Neighbouring cells share their corners, so a row has one vertex more than cells: 112 cells
  // give 113 × 113 = 12,769 vertices and 25,088 triangles.
  const std::uint32_t side = cells + 1;
  for (std::uint32_t y = 0; y < side; ++y)
    for (std::uint32_t x = 0; x < side; ++x) {
      // Both run from 0 to 1 inclusive, which centres the sheet on the origin: with size 4, x and
      // z go from −2 to 2.
      const float u = static_cast<float>(x) / cells, v = static_cast<float>(y) / cells;
      mesh->positions.insert(mesh->positions.end(),
                             {size * u - size / 2, wave * std::sin(9 * u) * std::cos(7 * v), size * v - size / 2});
      // Straight up at every vertex; the slope of the wave is not followed.
      mesh->normals.insert(mesh->normals.end(), {0, 1, 0});
    }
  for (std::uint32_t y = 0; y < cells; ++y)
    for (std::uint32_t x = 0; x < cells; ++x) {
      // a and b lie on row y, c and d on the next. With 2 cells a side, the cell at (1, 1) has a =
      // 4, b = 5, c = 7, d = 8, giving 4 7 5 and 5 7 8, both counter-clockwise seen from above, in
      // agreement with the normals.
      const std::uint32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
      mesh->indices.insert(mesh->indices.end(), {a, c, b, b, c, d});
    }
  // One entry per triangle, three indices each; without the flag the list stays empty.
  if (triangle_materials) mesh->triangle_materials.assign(mesh->indices.size() / 3, 0);
  mesh->id = ui::next_draw_resource_id();
  auto assets = std::make_shared<ui::DrawAssets>();
  assets->meshes.push_back(mesh);
  ui::DrawNode node;
  node.mesh = 0;
  ui::DrawMaterial m;
  m.diffuse = {0.7f, 0.7f, 0.7f};
  node.materials = {m};
  assets->nodes.push_back(node);
  return assets;
}

// The first mesh of `assets` as a .glb: positions, normals and 32-bit indices, one grey material.
inline std::vector<std::uint8_t> first_mesh_glb(const ui::DrawAssets& assets) {
  // Throws when there is no mesh. The node's transform is not read, so the .glb holds the
  // positions as stored.
  const ui::DrawMesh& mesh = *assets.meshes.at(0);
  const std::size_t vertices = mesh.positions.size() / 3;
  // Floats and indices are 4 bytes each, so the three blocks lie end to end without padding and
  // each starts at a multiple of 4, as glTF requires.
  std::vector<std::uint8_t> bin(4 * (mesh.positions.size() + mesh.normals.size() + mesh.indices.size()));
  std::memcpy(bin.data(), mesh.positions.data(), 4 * mesh.positions.size());
  std::memcpy(bin.data() + 4 * mesh.positions.size(), mesh.normals.data(), 4 * mesh.normals.size());
  std::memcpy(bin.data() + 4 * (mesh.positions.size() + mesh.normals.size()), mesh.indices.data(),
              4 * mesh.indices.size());
  // glTF requires the bounds of POSITION. The first vertex replaces both infinities, so the mesh
  // needs at least one.
  float low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (std::size_t v = 0; v < vertices; ++v)
    for (int c = 0; c < 3; ++c) {
      low[c] = std::min(low[c], mesh.positions[3 * v + c]);
      high[c] = std::max(high[c], mesh.positions[3 * v + c]);
    }
  // Nine significant digits bring a float back exactly, so the bounds match the stored positions.
  const auto n = [](float x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(x));
    return std::string(text);
  };
  // p serves twice: the length of the positions and the offset of the normals.
  const std::string p = std::to_string(4 * mesh.positions.size()), q = std::to_string(4 * mesh.normals.size());
  const std::string json =
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
      R"("materials":[{"pbrMetallicRoughness":{"baseColorFactor":[0.7,0.7,0.7,1]}}],)"
      R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":2,"material":0}]}],)"
      R"("accessors":[{"bufferView":0,"componentType":5126,"count":)" +
      std::to_string(vertices) + R"(,"type":"VEC3","min":[)" + n(low[0]) + "," + n(low[1]) + "," + n(low[2]) +
      R"(],"max":[)" + n(high[0]) + "," + n(high[1]) + "," + n(high[2]) +
      R"(]},{"bufferView":1,"componentType":5126,"count":)" + std::to_string(vertices) +
      R"(,"type":"VEC3"},{"bufferView":2,"componentType":5125,"count":)" + std::to_string(mesh.indices.size()) +
      R"(,"type":"SCALAR"}],"bufferViews":[{"buffer":0,"byteLength":)" + p + R"(},{"buffer":0,"byteOffset":)" + p +
      R"(,"byteLength":)" + q + R"(},{"buffer":0,"byteOffset":)" +
      std::to_string(4 * (mesh.positions.size() + mesh.normals.size())) + R"(,"byteLength":)" +
      std::to_string(4 * mesh.indices.size()) + R"(}],"buffers":[{"byteLength":)" + std::to_string(bin.size()) + "}]}";
  // The text already holds the size of bin, which must be read before the move.
  return glb_container(json, std::move(bin));
}

}  // namespace vantolin::bench
