// Picking by ray casting, with the Möller–Trumbore ray–triangle test (Möller and Trumbore, "Fast,
// Minimum Storage Ray/Triangle Intersection", 1997), per node and instance in mesh space.
#include "vantolin-ui/view3d/picking.h"
#include "vantolin-ui/view3d/vec_math.h"

#include <cmath>

namespace vantolin::ui {

namespace {

using vec::Vec3;
using vec::sub;
using vec::dot;
using vec::cross;

// Finds the nearest hit by testing every triangle of each visible node's copies, with no spatial
// index, so the cost grows with triangles times instances. The ray is taken into mesh space
// through the inverse of the copy's matrix, tested there against each triangle with its material's
// culling, and the hit is carried back to world space to compare distances.
Vec3 point(const Mat4& m, const Vec3& p) {
  return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
          m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}
// Leaves out the translation column, since a direction has no position. The result is not
// normalised.
Vec3 vector(const Mat4& m, const Vec3& v) {
  return {m[0] * v[0] + m[4] * v[1] + m[8] * v[2], m[1] * v[0] + m[5] * v[1] + m[9] * v[2],
          m[2] * v[0] + m[6] * v[1] + m[10] * v[2]};
}

// The index is not checked here: the mesh must keep its indices below its vertex count.
Vec3 vertex(const DrawMesh& mesh, std::uint32_t i) {
  return {mesh.positions[3 * std::size_t{i}], mesh.positions[3 * std::size_t{i} + 1],
          mesh.positions[3 * std::size_t{i} + 2]};
}

// The ray parameter of a hit, none for a miss; `cull` 0 takes front faces, 1 back faces, 2 both.
std::optional<double> intersect(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, const Vec3& c,
                                std::uint8_t cull) {
  const Vec3 e1 = sub(b, a), e2 = sub(c, a);
  const Vec3 p = cross(d, e2);
  const double det = dot(e1, p);
  // The determinant is positive when the ray meets the counter-clockwise side and zero when it
  // runs parallel to the triangle. The test is in mesh space, so a mirroring world matrix does not
  // swap front and back.
  if (cull == 0 ? !(det > 0) : cull == 1 ? !(det < 0) : det == 0) return std::nullopt;
  const Vec3 ao = sub(o, a);
  const double u = dot(ao, p) / det;
  // Written as a negated range so that NaN counts as a miss.
  if (!(u >= 0 && u <= 1)) return std::nullopt;
  const Vec3 q = cross(ao, e1);
  const double v = dot(d, q) / det;
  // u and v can each be in range and still lie outside: 0.7 and 0.4 add up to 1.1.
  if (!(v >= 0 && u + v <= 1)) return std::nullopt;
  const double t = dot(e2, q) / det;
  // Drops triangles behind the origin; a hit exactly at the origin counts.
  if (!(t >= 0)) return std::nullopt;
  return t;
}

}  // namespace

std::optional<std::uint64_t> pick_node(const DrawAssets& scene, const Ray& ray) {
  std::optional<std::uint64_t> best;
  double best_distance = 0;
  for (std::uint64_t n = 0; n < scene.nodes.size(); ++n) {
    const DrawNode& node = scene.nodes[n];
    if (!node.visible || !node.mesh || *node.mesh >= scene.meshes.size() || !scene.meshes[*node.mesh]) continue;
    const DrawMesh& mesh = *scene.meshes[*node.mesh];
    // No instance list means one copy, while an empty list means none, so that node cannot be
    // picked.
    const std::size_t copies = node.instances ? node.instances->size() : 1;
    for (std::size_t copy = 0; copy < copies; ++copy) {
      const Mat4 m = node.instances ? core::mat4_mul(node.world, (*node.instances)[copy]) : node.world;
      const auto inverse = core::mat4_inverse(m);
      // Without an inverse the ray cannot be taken into mesh space, so the copy is passed over.
      if (!inverse) continue;
      const Vec3 o = point(*inverse, ray.origin);
      const Vec3 d = vector(*inverse, ray.direction);
      const std::size_t triangles = mesh.indices.size() / 3;
      for (std::size_t i = 0; i < triangles; ++i) {
        // A triangle without a material number uses material 0, and a number beyond the node's
        // list is culled as 0.
        const std::uint16_t material = i < mesh.triangle_materials.size() ? mesh.triangle_materials[i] : 0;
        const std::uint8_t cull = material < node.materials.size() ? node.materials[material].cull : 0;
        const auto t = intersect(o, d, vertex(mesh, mesh.indices[3 * i]), vertex(mesh, mesh.indices[3 * i + 1]),
                                 vertex(mesh, mesh.indices[3 * i + 2]), cull);
        if (!t) continue;
        const Vec3 hit = point(m, {o[0] + *t * d[0], o[1] + *t * d[1], o[2] + *t * d[2]});
        const Vec3 gap = sub(hit, ray.origin);
        const double distance = std::sqrt(dot(gap, gap));
        // best_distance is read only once best is set, so its starting 0 cannot beat a real hit.
        if (!best || distance < best_distance) {
          best = n;
          best_distance = distance;
        }
      }
    }
  }
  return best;
}

}  // namespace vantolin::ui
