// The geometry of an AO bake: a model's triangles in world space with their UVs and bake flags,
// gathered from its node tree.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <variant>
#include <vector>

namespace vantolin::core {

// 4 x 4, column-major: x axis, y axis, z axis, translation.
using AoMatrix = std::array<double, 16>;
// 3 x 3, column-major.
using AoNormalMatrix = std::array<double, 9>;

// The triangles one texture's bake sees. Every triangle occludes; only flagged ones receive.
struct AoGeometry {
  std::vector<float> positions;               // nine per triangle: x, y, z of corners 0, 1, 2, world space
  std::vector<float> uvs;                     // six per triangle: u, v of corners 0, 1, 2; v grows downwards
  std::vector<std::uint8_t> bake_flags;       // one per triangle: non-zero when it samples the texture
  std::optional<std::vector<float>> normals;  // nine per triangle: a unit or zero normal per corner
  std::array<double, 3> up = {0, 1, 0};

  std::size_t triangle_count() const { return positions.size() / 9; }

  // Appends the triangle of vertices `vertices` of a primitive, placed by `world` and `normal`.
  // Entries beyond the primitive's lists read as NaN. Without normals the triangle carries zero
  // normals; without UVs it carries (0, 0) and is never flagged.
  void push_triangle(std::span<const float> positions, std::optional<std::span<const float>> normals,
                     std::optional<std::span<const float>> uvs, const std::array<std::uint32_t, 3>& vertices,
                     const AoMatrix& world, const AoNormalMatrix& normal, bool bake);
};

// What the Models side lists of a model's flattened scene.
struct AoNode {
  std::optional<std::uint32_t> parent;
  std::optional<std::uint32_t> mesh;
  std::array<double, 3> translation = {0, 0, 0};
  std::array<double, 4> rotation = {0, 0, 0, 1};  // quaternion x, y, z, w, used as given
  std::array<double, 3> scale = {1, 1, 1};
};

struct AoPrimitive {
  std::optional<std::uint32_t> material;
  std::optional<std::uint32_t> source_index;  // its index within its mesh as the model file numbers it
  std::vector<float> positions;               // three per vertex
  std::vector<std::uint32_t> indices;         // three per triangle
  std::optional<std::vector<float>> normals;  // three per vertex
  std::optional<std::vector<float>> uvs;      // two per vertex
};

struct AoMesh {
  std::vector<AoPrimitive> primitives;
};

struct AoMaterial {
  std::optional<std::uint32_t> base_color_texture;
  bool blend = false;  // alpha mode blend: such primitives neither occlude nor receive
};

struct AoModelSource {
  std::vector<AoNode> nodes;
  std::vector<AoMesh> meshes;
  std::vector<AoMaterial> materials;
};

// Bake the triangles whose material's base-colour texture has this index.
struct AoTextureTarget {
  std::uint32_t texture = 0;
};

// Bake the triangles of these (mesh index, primitive index) pairs.
struct AoPrimitiveTarget {
  std::set<std::pair<std::uint32_t, std::uint32_t>> primitives;
};

using AoTarget = std::variant<AoTextureTarget, AoPrimitiveTarget>;

// One world matrix per node. A parent index out of range, naming the node itself or closing a
// cycle counts as absent.
std::vector<AoMatrix> ao_node_matrices(std::span<const AoNode> nodes);

// The matrix that carries normals through `world`: the cofactors of its 3 x 3 part, negated for a
// mirroring matrix so normals stay outward. Normals need normalising afterwards.
AoNormalMatrix ao_normal_matrix(const AoMatrix& world);

// Every mesh instance of the model's node tree in world space, up (0, 1, 0).
AoGeometry bake_model_ao(const AoModelSource& source, const AoTarget& target);

}  // namespace vantolin::core
