// Gathering a model's mesh instances into one world-space triangle soup for the AO bake.
#include "vantolin-core/image/ao/geometry.h"

#include <limits>

#include "vantolin-core/image/ao/vec3.h"

namespace vantolin::core {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Entry k of a list, or NaN beyond its end.
double entry(std::span<const float> list, std::uint64_t k) {
  // Testing the 64-bit k before it is narrowed means an index past the list gives NaN, which then
  // runs through the sums that use it.
  return k < list.size() ? static_cast<double>(list[static_cast<std::size_t>(k)]) : kNaN;
}

// Translation times rotation times scale, stored column by column: entries 0 to 2 are the rotated
// x axis times sx, and entries 12 to 14 the translation. The quaternion is used as given, so it
// must have unit length. With z = w = 0.7071, the first column comes out as about (0, sx, 0), a
// quarter turn about z.
AoMatrix local_matrix(const AoNode& node) {
  const auto [x, y, z, w] = node.rotation;
  const auto [sx, sy, sz] = node.scale;
  const auto [tx, ty, tz] = node.translation;
  return {(1 - 2 * (y * y + z * z)) * sx,
          2 * (x * y + z * w) * sx,
          2 * (x * z - y * w) * sx,
          0,
          2 * (x * y - z * w) * sy,
          (1 - 2 * (x * x + z * z)) * sy,
          2 * (y * z + x * w) * sy,
          0,
          2 * (x * z + y * w) * sz,
          2 * (y * z - x * w) * sz,
          (1 - 2 * (x * x + y * y)) * sz,
          0,
          tx,
          ty,
          tz,
          1};
}

double determinant3(const AoMatrix& m) {
  return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) + m[8] * (m[1] * m[6] - m[5] * m[2]);
}

// Column-major a * b, which applies b first, so a parent's matrix goes on the left.
AoMatrix multiply(const AoMatrix& a, const AoMatrix& b) {
  AoMatrix c{};
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[col * 4 + k];
      c[col * 4 + row] = sum;
    }
  }
  return c;
}

}  // namespace

// Climbs from each unresolved node to a root or a resolved ancestor, then multiplies back down, so
// parents may come after their children in the list and deep trees need no recursion. If nodes 0
// and 1 name each other as parent, the walk from 0 stops at 1, which becomes the root with 0 as
// its child.
std::vector<AoMatrix> ao_node_matrices(std::span<const AoNode> nodes) {
  enum : std::uint8_t { kOpen, kOnChain, kResolved };
  const std::size_t n = nodes.size();
  std::vector<AoMatrix> world(n);
  std::vector<std::uint8_t> state(n, kOpen);
  std::vector<std::size_t> chain;
  for (std::size_t start = 0; start < n; ++start) {
    if (state[start] == kResolved) continue;
    chain.assign(1, start);
    state[start] = kOnChain;
    const AoMatrix* above = nullptr;  // the resolved parent of the chain's top, if any
    for (std::size_t node = start;;) {
      const auto& parent = nodes[node].parent;
      // Out of range, the node itself or a node already on this walk: the node is a root.
      if (!parent || *parent >= n || state[*parent] == kOnChain) break;
      if (state[*parent] == kResolved) {
        // This pointer stays good because `world` gets its full size up front and never grows.
        above = &world[*parent];
        break;
      }
      node = *parent;
      chain.push_back(node);
      state[node] = kOnChain;
    }
    // The chain runs from child to ancestor, so it is resolved backwards: each node needs its
    // parent's world matrix first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      const AoMatrix local = local_matrix(nodes[*it]);
      world[*it] = above ? multiply(*above, local) : local;
      state[*it] = kResolved;
      above = &world[*it];
    }
  }
  return world;
}

// Builds the cofactor matrix, which is the inverse transpose times the determinant. It needs no
// division, so a node scaled flat still gives finite numbers. Scale (2, 1, 1) gives the diagonal
// (1, 2, 2); the extra length goes when `push_triangle` normalizes.
AoNormalMatrix ao_normal_matrix(const AoMatrix& m) {
  const auto a = [&](int row, int col) { return m[col * 4 + row]; };
  AoNormalMatrix c{};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const int r0 = row == 0 ? 1 : 0, r1 = row == 2 ? 1 : 2;
      const int c0 = col == 0 ? 1 : 0, c1 = col == 2 ? 1 : 2;
      const double minor = a(r0, c0) * a(r1, c1) - a(r0, c1) * a(r1, c0);
      c[col * 3 + row] = (row + col) % 2 == 0 ? minor : -minor;
    }
  }
  const double det = a(0, 0) * c[0] + a(0, 1) * c[3] + a(0, 2) * c[6];
  // A negative determinant would turn every normal round. Scale (-1, 1, 1) has cofactors (1, -1,
  // -1), negated here to (-1, 1, 1), which mirrors x alone.
  if (det < 0) {
    for (double& v : c) v = -v;
  }
  return c;
}

void AoGeometry::push_triangle(std::span<const float> prim_positions,
                               std::optional<std::span<const float>> prim_normals,
                               std::optional<std::span<const float>> prim_uvs,
                               const std::array<std::uint32_t, 3>& vertices, const AoMatrix& m,
                               const AoNormalMatrix& nm, bool bake) {
  // The first triangle with normals creates the list, with nine zeros for each earlier triangle,
  // so that normals stay in step with positions.
  if (prim_normals && !normals) normals.emplace(triangle_count() * 9, 0.0f);
  for (const std::uint32_t v : vertices) {
    const std::uint64_t i = v;
    const double x = entry(prim_positions, 3 * i), y = entry(prim_positions, 3 * i + 1),
                 z = entry(prim_positions, 3 * i + 2);
    for (int r = 0; r < 3; ++r) {
      positions.push_back(static_cast<float>(m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r]));
    }
    if (prim_normals) {
      const double nx = entry(*prim_normals, 3 * i), ny = entry(*prim_normals, 3 * i + 1),
                   nz = entry(*prim_normals, 3 * i + 2);
      const AoVec3 n = {nm[0] * nx + nm[3] * ny + nm[6] * nz, nm[1] * nx + nm[4] * ny + nm[7] * nz,
                        nm[2] * nx + nm[5] * ny + nm[8] * nz};
      double len = ao_detail::length(n);
      // Written as a negated test so that a NaN length is caught as well as zero; a zero normal
      // then stays zero instead of being divided by zero.
      if (!(len > 0)) len = 1;
      for (const double c : n) normals->push_back(static_cast<float>(c / len));
    } else if (normals) {
      normals->insert(normals->end(), 3, 0.0f);
    }
    if (prim_uvs) {
      uvs.push_back(static_cast<float>(entry(*prim_uvs, 2 * i)));
      uvs.push_back(static_cast<float>(entry(*prim_uvs, 2 * i + 1)));
    } else {
      uvs.insert(uvs.end(), 2, 0.0f);
    }
  }
  // A triangle without texture coordinates is never flagged, though its geometry is still kept.
  bake_flags.push_back(bake && prim_uvs ? 1 : 0);
}

// Gathers the triangles and casts no rays. The target only decides which triangles are flagged;
// the others go into the soup too. A mesh used by several nodes is added once per node.
AoGeometry bake_model_ao(const AoModelSource& source, const AoTarget& target) {
  AoGeometry geometry;
  geometry.up = {0, 1, 0};
  const std::vector<AoMatrix> world = ao_node_matrices(source.nodes);
  for (std::size_t n = 0; n < source.nodes.size(); ++n) {
    const auto& mesh_index = source.nodes[n].mesh;
    if (!mesh_index || *mesh_index >= source.meshes.size()) continue;
    const AoNormalMatrix normal = ao_normal_matrix(world[n]);
    // A mirroring node turns the winding over; swapping two corners keeps every triangle's
    // winding normal on the side its vertex normals (and a renderer) take as the front.
    const bool mirrored = determinant3(world[n]) < 0;
    const auto& primitives = source.meshes[*mesh_index].primitives;
    for (std::size_t p = 0; p < primitives.size(); ++p) {
      const AoPrimitive& prim = primitives[p];
      // A missing or out-of-range material gives null: the primitive is kept, but can't match a
      // texture target.
      const AoMaterial* material =
          prim.material && *prim.material < source.materials.size() ? &source.materials[*prim.material] : nullptr;
      if (material && material->blend) continue;
      bool bake = false;
      if (const auto* texture = std::get_if<AoTextureTarget>(&target)) {
        bake = material && material->base_color_texture && *material->base_color_texture == texture->texture;
      } else {
        const auto& set = std::get<AoPrimitiveTarget>(target).primitives;
        bake = set.contains({*mesh_index, prim.source_index.value_or(static_cast<std::uint32_t>(p))});
      }
      std::optional<std::span<const float>> normals, uvs;
      if (prim.normals) normals = *prim.normals;
      if (prim.uvs) uvs = *prim.uvs;
      // Adding to k rather than subtracting from the unsigned size keeps an empty list from
      // wrapping round. Seven indices give triangles at 0 and 3, and the last index is dropped.
      for (std::size_t k = 0; k + 2 < prim.indices.size(); k += 3) {
        const std::uint32_t b = prim.indices[k + 1], c = prim.indices[k + 2];
        geometry.push_triangle(prim.positions, normals, uvs, {prim.indices[k], mirrored ? c : b, mirrored ? b : c},
                               world[n], normal, bake);
      }
    }
  }
  return geometry;
}

}  // namespace vantolin::core
