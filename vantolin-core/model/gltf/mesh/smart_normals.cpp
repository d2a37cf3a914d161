// Smart normals: vertices at one grid point whose existing normals agree within the sharp
// angle form a group; each group's normal is re-fitted to the current triangles.
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/mesh/normals.h"
#include "vantolin-core/model/gltf/mesh/normals_detail.h"

namespace vantolin::core {

namespace {

// The representative is the scaled old normal of the first vertex in the group and never changes.
// The accumulator sums weighted face vectors; where it stays near zero, the representative is the
// result.
struct Group {
  std::array<double, 3> representative;
  std::array<double, 3> accumulator{0, 0, 0};
};

// Math.min / Math.max: a NaN anywhere wins.
double js_min(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
  // The two zeros compare equal, so the sign bit decides: the minimum of 0 and -0 is -0, and
  // js_max picks 0.
  if (a == 0 && b == 0) return std::signbit(a) ? a : b;
  return a < b ? a : b;
}
double js_max(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
  if (a == 0 && b == 0) return std::signbit(a) ? b : a;
  return a > b ? a : b;
}

// Rounds to the nearest whole number with halves going up: 2.5 gives 3 and -2.5 gives -2, where
// std::round would give -3.
double grid_key(double x) {
  const double f = std::floor(x);
  const double key = x - f >= 0.5 ? f + 1 : f;
  // Keys are compared by their bits, so -0 has to become 0 or one grid point would have two keys.
  return key == 0 ? 0.0 : key;
}

}  // namespace

void smart_primitive_normals(GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive,
                             const NormalSettings& settings) {
  const JsonObject* object = primitive_object(document.root, mesh, primitive);
  if (!object) return;
  const auto position = primitive_attribute_index(*object, "POSITION");
  const auto normal = primitive_attribute_index(*object, "NORMAL");
  if (!position || !normal || *position >= document.accessors.size() || *normal >= document.accessors.size()) return;
  // Positions and old normals are copied out as doubles, so the accessor appended near the end
  // cannot disturb them.
  const std::vector<double> positions = read_accessor_f64(document.accessors[*position]);
  const std::vector<double> old_normals = read_accessor_f64(document.accessors[*normal]);
  const std::uint64_t vertex_count = document.accessors[*position].element_count();
  const PrimitiveTriangles tris = primitive_triangles(document, mesh, primitive, vertex_count);
  if (tris.triangle_count() == 0) return;
  using detail::position_component;

  double diagonal = std::numeric_limits<double>::infinity();
  if (vertex_count > 0) {
    double lo[3], hi[3];
    // The first vertex seeds both bounds. A NaN coordinate spreads through js_min and js_max into
    // the diagonal, which the scale below allows for.
    for (int i = 0; i < 3; ++i) lo[i] = hi[i] = position_component(positions, 0, i);
    for (std::uint64_t v = 1; v < vertex_count; ++v)
      for (int i = 0; i < 3; ++i) {
        const double x = position_component(positions, v, i);
        lo[i] = js_min(lo[i], x);
        hi[i] = js_max(hi[i], x);
      }
    diagonal = js_hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
  }
  // A grid cell is a millionth of the bounding box diagonal: a diagonal of 2 gives a scale of
  // about 500000, so x = 1 gets key 500000. With a zero or NaN diagonal the cell is a millionth of
  // a unit.
  const double scale = (diagonal == 0 || std::isnan(diagonal)) ? 1e6 : 1 / (diagonal * 1e-6);
  const double sharp = detail::sharp_cosine(settings);

  std::vector<Group> groups;
  std::vector<std::uint32_t> group_of(vertex_count);
  // Lists the groups at each grid point. Using bit patterns as keys lets equal NaN patterns match,
  // which comparing doubles would not.
  std::unordered_map<std::array<std::uint64_t, 3>, std::vector<std::uint32_t>, detail::KeyHash> by_key;
  by_key.reserve(vertex_count);
  for (std::uint64_t v = 0; v < vertex_count; ++v) {
    double n[3];
    for (int i = 0; i < 3; ++i) n[i] = position_component(old_normals, v, i);
    double l = js_hypot(n[0], n[1], n[2]);
    // Dividing by 1 leaves a zero normal zero instead of making it NaN.
    if (l == 0 || std::isnan(l)) l = 1;
    const std::array<double, 3> unit{n[0] / l, n[1] / l, n[2] / l};
    std::array<std::uint64_t, 3> key;
    for (int i = 0; i < 3; ++i)
      key[i] = std::bit_cast<std::uint64_t>(grid_key(position_component(positions, v, i) * scale));
    std::vector<std::uint32_t>& list = by_key[key];
    std::uint32_t taken = 0xFFFFFFFFu;
    for (std::uint32_t g : list) {
      const auto& r = groups[g].representative;
      // A larger cosine is a smaller angle. The first group that fits wins, not the nearest, so
      // vertex order matters. With a 30 degree limit, normals at 0, 20 and 40 degrees in one plane
      // give two groups: 20 joins 0, but 40 is compared with 0 and starts its own. A NaN normal
      // fails the test and also starts its own.
      if (sharp <= (unit[0] * r[0] + unit[1] * r[1]) + unit[2] * r[2]) {
        taken = g;
        break;
      }
    }
    if (taken == 0xFFFFFFFFu) {
      taken = static_cast<std::uint32_t>(groups.size());
      groups.push_back({unit});
      list.push_back(taken);
    }
    group_of[v] = taken;
  }

  const std::vector<FaceNormal> faces = face_normals(positions, tris);
  for (std::uint64_t t = 0; t < tris.triangle_count(); ++t)
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t v = tris.corner(t, k);
      // Sums go to the group, not the vertex, so vertices doubled at one point, for instance along
      // a UV seam, end up with the same normal if their old ones agreed.
      detail::add_face_vector(groups[group_of[v]].accumulator, positions, tris, faces[t], t, v, settings.weighting,
                              false);
    }

  std::vector<float> normals(3 * vertex_count);
  for (std::uint64_t v = 0; v < vertex_count; ++v) {
    const Group& g = groups[group_of[v]];
    const auto& a = g.accumulator;
    const double length = js_hypot(a[0], a[1], a[2]);
    // Groups no triangle touches, or whose face vectors cancel, fall back to the old direction. A
    // NaN length fails the comparison and does the same.
    for (int i = 0; i < 3; ++i)
      normals[3 * v + i] = static_cast<float>(length > 1e-20 ? a[i] / length : g.representative[i]);
  }
  // The result is a new accessor, so other primitives that share the old normals keep them.
  const std::uint64_t index = detail::append_accessor(document, detail::vec3_f32_accessor(std::move(normals)));
  set_primitive_attribute(document.root, mesh, primitive, "NORMAL", index);

  object = primitive_object(document.root, mesh, primitive);
  // Tangents belong to the normals they were made for, so they are taken out here and in the morph
  // targets below.
  if (primitive_attribute_index(*object, "TANGENT"))
    set_primitive_attribute(document.root, mesh, primitive, "TANGENT", std::nullopt);
  // A copy, so removing attributes in the loop does not change what it walks over.
  const auto targets = primitive_target_accessors(*object);
  for (std::uint64_t target = 0; target < targets.size(); ++target)
    for (const AttributeAccessor& attribute : targets[target])
      if (attribute.semantic == "TANGENT")
        set_target_attribute(document.root, mesh, primitive, target, "TANGENT", std::nullopt);
}

}  // namespace vantolin::core
