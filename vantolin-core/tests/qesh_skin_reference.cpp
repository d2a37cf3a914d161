// Skinning as first written (a rotation matrix per skin, weights and indices read per value),
// kept to check the faster one against.
#include <cmath>
#include <limits>

#include "vantolin-core/model/qesh/attribute_values.h"
#include "vantolin-core/tests/qesh_mesh_reference.h"

namespace vantolin::core::testing {
namespace {

using Quat = std::array<double, 4>;
using Vec3 = std::array<double, 3>;

// Saturating truncation toward zero; negative and NaN give 0.
std::uint64_t bone_index(double v) {
  // Written as a negation so that NaN, for which any comparison is false, ends up here as well.
  if (!(v > 0)) return 0;
  // The limit is two to the 64th. Converting a double that large to an integer is undefined, so it
  // must be caught before the cast; the maximum returned then fails the caller's range check.
  if (v >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

}  // namespace

std::optional<SkinnedVertices> reference_skinned_mesh(const qesh::QeshModel& model, const QeshTriangleMesh& mesh,
                                                      std::span<const QeshTransform> skins) {
  const qesh::QeshAttribute* weights_attr = model.cornerAttributes.get("Bone Weights");
  if (!weights_attr) return std::nullopt;
  const qesh::QeshAttribute* indices_attr = model.cornerAttributes.get("Bone Indices");
  if (!indices_attr) return std::nullopt;
  const std::size_t vertices = mesh.positions.size() / 3;
  // These lengths are what keeps the indexing by 3 * v and v below inside the lists.
  if (mesh.vertexCorners.size() != vertices || mesh.normals.size() != 3 * vertices) return std::nullopt;
  const QeshValues weights = qesh_values(weights_attr), indices = qesh_values(indices_attr);
  // Each skin's rotation as a matrix: the same rotation (for unit quaternions) at a third of
  // the work per vertex.
  std::vector<std::array<double, 9>> matrices(skins.size());
  // A rotation matrix has the turned axes as its columns. The image of the first axis goes to
  // elements 0, 3 and 6 of the row-by-row array, which is the layout turn reads.
  for (std::size_t i = 0; i < skins.size(); ++i) {
    const Quat& q = skins[i].rotation;
    for (int col = 0; col < 3; ++col) {
      const Vec3 axis = {col == 0 ? 1.0 : 0.0, col == 1 ? 1.0 : 0.0, col == 2 ? 1.0 : 0.0};
      const Vec3 image = rotate(q, axis);
      for (int row = 0; row < 3; ++row) matrices[i][3 * row + col] = image[row];
    }
  }
  const auto turn = [](const std::array<double, 9>& m, const Vec3& v) {
    return Vec3{m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
                m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
  };

  SkinnedVertices out;
  out.positions.resize(3 * vertices);
  out.normals.resize(3 * vertices);
  for (std::size_t v = 0; v < vertices; ++v) {
    const Vec3 p = {mesh.positions[3 * v], mesh.positions[3 * v + 1], mesh.positions[3 * v + 2]};
    const Vec3 n = {mesh.normals[3 * v], mesh.normals[3 * v + 1], mesh.normals[3 * v + 2]};
    const std::uint64_t c = mesh.vertexCorners[v];
    Vec3 P{0, 0, 0}, N{0, 0, 0};
    if (c < model.cornerCount) {
      for (std::uint64_t k = 0; k < 4; ++k) {
        // A stored 255 counts as 1 and 51 as 0.2. A weight that is not stored reads as 0 and adds
        // nothing.
        const double w = weights.at_or(4 * c + k, 0) / 255;
        if (w == 0) continue;
        // A missing index drops the influence; a default of 0 would wrongly tie it to the first
        // bone.
        const std::optional<double> stored = indices.at(4 * c + k);
        if (!stored) continue;
        const std::uint64_t bone = bone_index(*stored);
        // The share of a dropped bone is not spread over the others: with weights 102 and 153 and
        // the second bone out of range, the position is 0.4 of the first bone's result.
        if (bone >= skins.size()) continue;
        const QeshTransform& s = skins[bone];
        const Vec3 rp = turn(matrices[bone], p), rn = turn(matrices[bone], n);
        for (int i = 0; i < 3; ++i) {
          P[i] += w * (rp[i] + s.translation[i]);
          N[i] += w * rn[i];
        }
      }
    } else if (!skins.empty()) {
      // Corners past the model's count follow the first skin at full weight.
      P = turn(matrices[0], p);
      for (int i = 0; i < 3; ++i) P[i] += skins[0].translation[i];
      N = turn(matrices[0], n);
    } else {
      P = p, N = n;
    }
    // A zero or NaN length fails this test, and the vertex then keeps the mesh's own normal, at
    // whatever length it has.
    const double len = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
    if (len > 1e-12) {
      for (double& x : N) x /= len;
    } else {
      N = n;
    }
    for (int i = 0; i < 3; ++i) {
      // Sums stay in double until here, so each value is rounded to float once.
      out.positions[3 * v + i] = static_cast<float>(P[i]);
      out.normals[3 * v + i] = static_cast<float>(N[i]);
    }
  }
  return out;
}

}  // namespace vantolin::core::testing
