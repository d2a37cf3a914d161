// Small draw scenes made in code for the 3D view tests: a unit cube, a single triangle, nodes.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "vantolin-ui/view3d/records.h"
#include "vantolin-ui/view3d/viewer.h"

namespace vantolin::ui::testing {

// A cube of side `side` about the origin: 24 vertices with face normals, 12 triangles
// counter-clockwise seen from outside.
inline std::shared_ptr<DrawMesh> cube_mesh(double side = 1.0) {
  auto mesh = std::make_shared<DrawMesh>();
  const float h = static_cast<float>(side / 2);
  // Each face: normal axis, sign; corners laid out counter-clockwise around the normal.
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign : {1, -1}) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      const std::uint32_t base = static_cast<std::uint32_t>(mesh->positions.size() / 3);
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const auto& c : corners) {
        std::array<float, 3> p{};
        p[axis] = sign * h;
        p[u] = c[0] * h;
        p[v] = c[1] * h * sign;  // the winding flips with the face
        mesh->positions.insert(mesh->positions.end(), p.begin(), p.end());
        std::array<float, 3> n{};
        n[axis] = static_cast<float>(sign);
        mesh->normals.insert(mesh->normals.end(), n.begin(), n.end());
      }
      mesh->indices.insert(mesh->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  }
  mesh->triangle_materials.assign(12, 0);
  mesh->id = next_draw_resource_id();
  return mesh;
}

// One triangle in z = 0, counter-clockwise seen from +Z.
inline std::shared_ptr<DrawMesh> triangle_mesh(float size = 1.0f) {
  auto mesh = std::make_shared<DrawMesh>();
  mesh->positions = {-size, -size, 0, size, -size, 0, 0, size, 0};
  mesh->normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  mesh->indices = {0, 1, 2};
  mesh->id = next_draw_resource_id();
  return mesh;
}

inline Mat4 translation(double x, double y, double z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }
inline Mat4 scaling(double x, double y, double z) { return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}; }

inline DrawNode mesh_node(std::uint64_t mesh, const Mat4& world = core::kMat4Identity, DrawMaterial material = {}) {
  DrawNode node;
  node.mesh = mesh;
  node.world = world;
  node.materials = {material};
  return node;
}

inline std::shared_ptr<DrawAssets> assets_of(std::vector<std::shared_ptr<DrawMesh>> meshes,
                                             std::vector<DrawNode> nodes) {
  auto assets = std::make_shared<DrawAssets>();
  for (auto& m : meshes) assets->meshes.push_back(std::move(m));
  assets->nodes = std::move(nodes);
  return assets;
}

}  // namespace vantolin::ui::testing
