// Smooth and flat normal recomputation: smoothing groups by union-find over the triangles
// around each position, split at sharp edges; arithmetic as a browser does it.
#include "vantolin-core/model/gltf/mesh/normals.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

#include "vantolin-core/model/gltf/accessors/accessor_uses.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/mesh/normals_detail.h"
#include "vantolin-core/model/gltf/mesh/simplify.h"
#include "vantolin-core/common/jsmath/jsmath.h"

namespace vantolin::core {

namespace detail {

// Answers NaN for a component past the end of the data, so a short position array gives unusable
// geometry rather than an out-of-bounds read. The threshold tests further down are written so that
// a NaN length falls to their default branch.
double position_component(std::span<const double> values, std::uint64_t vertex, int axis) {
  const std::uint64_t at = 3 * vertex + static_cast<std::uint64_t>(axis);
  return at < values.size() ? values[at] : std::numeric_limits<double>::quiet_NaN();
}

// Turns the limit from degrees into a cosine so faces can be compared by dot product alone.
// Between 0 and 180 degrees a larger angle has a smaller cosine: 60 degrees gives about 0.5, and
// faces join when their dot product is at least that.
double sharp_cosine(const NormalSettings& settings) { return js_cos(settings.sharp_angle * 0.017453292519943295); }

bool uses_angle(NormalWeighting weighting) {
  return weighting == NormalWeighting::Angle || weighting == NormalWeighting::AreaAngle;
}

// Adds one triangle's share to a group's running sum. Area weighting needs no extra factor because
// the cross product already grows with the area: right triangles with legs 1 and 2 add vectors of
// length 1 and 4. Angle weighting scales by the corner angle at `vertex`, and flat ignores the
// weighting and adds the plain unit normal.
void add_face_vector(std::array<double, 3>& acc, std::span<const double> positions, const PrimitiveTriangles& tris,
                     const FaceNormal& face, std::uint64_t triangle, std::uint32_t vertex, NormalWeighting weighting,
                     bool flat) {
  const bool area = !flat && (weighting == NormalWeighting::Area || weighting == NormalWeighting::AreaAngle);
  const float* v = area ? face.area : face.unit;
  const double w = (!flat && uses_angle(weighting)) ? corner_angle(positions, tris, triangle, vertex) : 1.0;
  for (int i = 0; i < 3; ++i) acc[i] += static_cast<double>(v[i]) * w;
}

std::vector<std::uint8_t> float_bytes(std::vector<float> values) {
  return typed_array_to_bytes(TypedArray(std::in_place_index<5>, std::move(values)));
}

// The push may reallocate the list, so references into document.accessors must not be held across
// this call. Callers here build the new accessor completely before it is appended.
std::uint64_t append_accessor(GltfDocument& document, Accessor accessor) {
  document.accessors.push_back(std::move(accessor));
  return document.accessors.size() - 1;
}

Accessor vec3_f32_accessor(std::vector<float> normals) {
  Accessor out;
  out.element_type = ElementType::Vec3;
  out.component_type = ComponentType::F32;
  out.data = float_bytes(std::move(normals));
  return out;
}

}  // namespace detail

using detail::position_component;

// Divides by the largest magnitude before squaring, so huge or tiny inputs neither overflow nor
// vanish. For (3, 4, 0) the scaled squares sum to 0.5625 + 1 = 1.5625, whose root 1.25 times 4
// gives 5.
double js_hypot(double x, double y, double z) {
  const double inf = std::numeric_limits<double>::infinity();
  // Infinity is tested before NaN because it wins: an infinite component gives infinity even when
  // another one is NaN.
  if (std::isinf(x) || std::isinf(y) || std::isinf(z)) return inf;
  if (std::isnan(x) || std::isnan(y) || std::isnan(z)) return std::numeric_limits<double>::quiet_NaN();
  const double m = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
  if (m == 0) return 0;
  double s = 0, c = 0;
  for (double a : {x, y, z}) {
    const double r = std::fabs(a) / m;
    // Kahan summation: `c` carries the rounding error of the previous addition into the next one.
    // Simplifying this algebraically, or building with relaxed floating-point rules, would cancel
    // the correction and change the last bits of the result.
    const double q = r * r - c;
    const double t = s + q;
    c = (t - s) - q;
    s = t;
  }
  return std::sqrt(s) * m;
}

// Falls back to consecutive vertices when "indices" is absent or names no accessor of the
// document; the count is then the vertex count.
PrimitiveTriangles primitive_triangles(const GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive,
                                       std::uint64_t vertex_count) {
  PrimitiveTriangles out;
  const JsonObject* object = primitive_object(document.root, mesh, primitive);
  const auto index = object ? json_index_value(object->get("indices")) : std::nullopt;
  if (index && *index < document.accessors.size()) {
    const std::vector<double> values = read_accessor_f64(document.accessors[*index]);
    std::vector<std::uint32_t> list(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      const double v = values[i];
      // Converting a double outside the 32-bit range is undefined behaviour, so negative, NaN and
      // too large values become vertex 0. Fractions are cut off.
      list[i] = (v >= 0 && v < 4294967296.0) ? static_cast<std::uint32_t>(v) : 0;
    }
    out.count = list.size();
    out.indices = std::move(list);
  } else {
    out.count = vertex_count;
  }
  return out;
}

// For corners (0,0,0), (2,0,0), (0,2,0) the edges from the first corner give the cross product
// (0,0,4), kept as `area`, and the unit normal (0,0,1). The direction follows the corner order, so
// swapping two corners flips it.
std::vector<FaceNormal> face_normals(std::span<const double> positions, const PrimitiveTriangles& triangles) {
  std::vector<FaceNormal> out(triangles.triangle_count());
  for (std::uint64_t t = 0; t < out.size(); ++t) {
    const std::uint32_t a = triangles.corner(t, 0), b = triangles.corner(t, 1), c = triangles.corner(t, 2);
    double e1[3], e2[3];
    for (int i = 0; i < 3; ++i) {
      const double pa = position_component(positions, a, i);
      e1[i] = position_component(positions, b, i) - pa;
      e2[i] = position_component(positions, c, i) - pa;
    }
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double length = js_hypot(n[0], n[1], n[2]);
    for (int i = 0; i < 3; ++i) {
      out[t].area[i] = static_cast<float>(n[i]);
      // A degenerate triangle, or one whose length is NaN, fails this test and gets a zero unit
      // vector, which adds nothing to a sum of unit normals.
      out[t].unit[i] = length > 1e-20 ? static_cast<float>(n[i] / length) : 0.0f;
    }
  }
  return out;
}

// The angle in radians at `vertex`, between the edges to the two other corners. It is 0 when the
// triangle names `vertex` more than once or when either edge has practically no length.
double corner_angle(std::span<const double> positions, const PrimitiveTriangles& triangles, std::uint64_t triangle,
                    std::uint32_t vertex) {
  std::uint32_t others[3];
  int n = 0;
  for (int k = 0; k < 3; ++k) {
    const std::uint32_t c = triangles.corner(triangle, k);
    if (c != vertex) others[n++] = c;
  }
  if (n < 2) return 0;
  double e1[3], e2[3];
  for (int i = 0; i < 3; ++i) {
    const double p = position_component(positions, vertex, i);
    e1[i] = position_component(positions, others[0], i) - p;
    e2[i] = position_component(positions, others[1], i) - p;
  }
  const double l1 = js_hypot(e1[0], e1[1], e1[2]);
  const double l2 = js_hypot(e2[0], e2[1], e2[2]);
  if (l1 < 1e-20 || l2 < 1e-20) return 0;
  double cosine = (e1[0] * e2[0] + e1[1] * e2[1] + e1[2] * e2[2]) / (l1 * l2);
  // Rounding can push the quotient slightly past 1 or -1 for nearly parallel edges, where the arc
  // cosine would be NaN.
  if (cosine < -1) cosine = -1;
  if (cosine > 1) cosine = 1;
  return js_acos(cosine);
}

Accessor gather_accessor_elements(const Accessor& accessor, std::span<const std::uint32_t> sources) {
  Accessor out;
  out.element_type = accessor.element_type;
  out.component_type = accessor.component_type;
  out.normalized = accessor.normalized;
  const std::size_t size = element_size(accessor.element_type, accessor.component_type);
  const std::size_t width = element_width(accessor.element_type);
  // Stands in for elements the source lacks. Float types repeat a NaN pattern, lowest byte first,
  // once per component: a Vec3 of F32 takes the 4-byte pattern three times. Integer types keep the
  // zeros.
  std::vector<std::uint8_t> filler(size, 0);
  const auto fill = [&](const std::vector<std::uint8_t>& pattern) {
    for (std::size_t i = 0; i < width; ++i)
      std::memcpy(filler.data() + i * pattern.size(), pattern.data(), pattern.size());
  };
  if (accessor.component_type == ComponentType::F32) fill({0x00, 0x00, 0xC0, 0x7F});
  if (accessor.component_type == ComponentType::F64) fill({0, 0, 0, 0, 0, 0, 0xF8, 0x7F});
  if (accessor.component_type == ComponentType::F16) fill({0x00, 0x7E});
  out.data.resize(sources.size() * size);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::uint64_t from = std::uint64_t{sources[i]} * size;
    // The whole element must lie inside the data; a last element that is cut short counts as
    // missing and takes the filler.
    const std::uint8_t* src = from + size <= accessor.data.size() ? accessor.data.data() + from : filler.data();
    if (size) std::memcpy(out.data.data() + i * size, src, size);
  }
  return out;
}

namespace {

// The second loop points every triangle on the walked path straight at the root, which keeps later
// lookups short.
std::uint32_t find_root(std::vector<std::uint32_t>& parent, std::uint32_t triangle) {
  std::uint32_t root = triangle;
  while (parent[root] != root) root = parent[root];
  std::uint32_t at = triangle;
  while (parent[at] != root) {
    const std::uint32_t next = parent[at];
    parent[at] = root;
    at = next;
  }
  return root;
}

// Keys are compared by bits, so values that should match need one pattern: -0 joins +0, and every
// NaN becomes the same NaN.
std::uint64_t canonical_bits(double x) {
  if (std::isnan(x)) return 0x7FF8000000000000ull;
  if (x == 0) return 0;
  return std::bit_cast<std::uint64_t>(x);
}

// Numbers positions densely in order of first appearance: vertices at A, B, A get 0, 1, 0. Welding
// is exact, without a tolerance. When it is off each vertex is its own position, so smoothing
// stops wherever the mesh duplicates vertices.
std::vector<std::uint32_t> position_ids(std::span<const double> positions, std::uint64_t vertex_count, bool weld) {
  std::vector<std::uint32_t> ids(vertex_count);
  if (!weld) {
    for (std::uint64_t v = 0; v < vertex_count; ++v) ids[v] = static_cast<std::uint32_t>(v);
    return ids;
  }
  std::unordered_map<std::array<std::uint64_t, 3>, std::uint32_t, detail::KeyHash> seen;
  seen.reserve(vertex_count);
  for (std::uint64_t v = 0; v < vertex_count; ++v) {
    const std::array<std::uint64_t, 3> key{canonical_bits(position_component(positions, v, 0)),
                                           canonical_bits(position_component(positions, v, 1)),
                                           canonical_bits(position_component(positions, v, 2))};
    ids[v] = seen.try_emplace(key, static_cast<std::uint32_t>(seen.size())).first->second;
  }
  return ids;
}

// The triangles on one edge. `count` stops at 3, meaning three or more; `first` and `second` name
// both neighbours only when it is exactly 2.
struct EdgeEntries {
  std::uint32_t count = 0;
  std::uint32_t first = 0;
  std::uint32_t second = 0;
};

// Guards the rebuild: it accepts triangle lists (mode 4 or no usable mode) whose POSITION accessor
// exists and whose indices are all whole numbers below the vertex count. The rebuild looks up
// position ids by corner without a bounds check, so it depends on this test.
bool eligible(const GltfDocument& document, const JsonObject& primitive) {
  if (primitive.empty()) return false;
  if (auto mode = json_index_value(primitive.get("mode")); mode && *mode != 4) return false;
  const JsonValue* attributes = primitive.get("attributes");
  if (!attributes || !attributes->if_object() || attributes->if_object()->empty()) return false;
  const auto position = json_index_value(attributes->get("POSITION"));
  if (!position || *position >= document.accessors.size()) return false;
  const auto indices = json_index_value(primitive.get("indices"));
  if (!indices) return true;
  if (*indices >= document.accessors.size()) return false;
  const double vertices = static_cast<double>(document.accessors[*position].element_count());
  // Written as a negated conjunction so that a NaN index is rejected as well.
  for (double v : read_accessor_f64(document.accessors[*indices]))
    if (!(v >= 0 && v < vertices && v == std::trunc(v))) return false;
  return true;
}

}  // namespace

// Works position by position: triangles meeting there are joined into smoothing groups, each group
// sums one normal, and each pair of group and old vertex becomes a new vertex. Attributes and
// morph targets are then copied to the new vertices and a new index list is written. Old accessors
// stay in the document, since other primitives may name them.
void rebuild_primitive_normals(GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive,
                               const NormalSettings& settings) {
  const JsonObject* object = primitive_object(document.root, mesh, primitive);
  if (!object) return;
  const auto position = primitive_attribute_index(*object, "POSITION");
  if (!position || *position >= document.accessors.size()) return;
  const std::vector<double> positions = read_accessor_f64(document.accessors[*position]);
  const std::uint64_t vertex_count = document.accessors[*position].element_count();
  const PrimitiveTriangles tris = primitive_triangles(document, mesh, primitive, vertex_count);
  const std::uint64_t triangle_count = tris.triangle_count();
  if (triangle_count == 0) return;
  const std::vector<FaceNormal> faces = face_normals(positions, tris);
  const bool flat = settings.method == NormalMethod::Flat;
  const double sharp = detail::sharp_cosine(settings);

  const std::vector<std::uint32_t> ids = position_ids(positions, vertex_count, settings.weld);
  const auto id_of = [&](std::uint64_t t, int k) { return ids[tris.corner(t, k)]; };

  // Triangles around each position id (a triangle twice where two corners share it).
  std::uint32_t id_count = 0;
  for (std::uint32_t id : ids) id_count = std::max(id_count, id + 1);
  // Counting sort: the triangles around id p end up in around[start[p]] up to, but not including,
  // around[start[p + 1]]. Corner counts 2, 1, 3 are stored one place later as 0, 2, 1, 3 and sum
  // to 0, 2, 3, 6, so id 1 owns only entry 2.
  std::vector<std::uint64_t> start(std::size_t{id_count} + 1, 0);
  for (std::uint64_t t = 0; t < triangle_count; ++t)
    for (int k = 0; k < 3; ++k) ++start[id_of(t, k) + 1];
  for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  std::vector<std::uint32_t> around(3 * triangle_count);
  {
    // A separate write cursor per id, because `start` must stay intact for the main loop.
    std::vector<std::uint64_t> fill(start.begin(), start.end() - 1);
    for (std::uint64_t t = 0; t < triangle_count; ++t)
      for (int k = 0; k < 3; ++k) around[fill[id_of(t, k)]++] = static_cast<std::uint32_t>(t);
  }
  std::unordered_map<std::uint64_t, EdgeEntries> edges;
  if (!flat) {
    edges.reserve(3 * triangle_count / 2 + 1);
    for (std::uint64_t t = 0; t < triangle_count; ++t)
      for (int k = 0; k < 3; ++k) {
        const std::uint32_t a = id_of(t, k), b = id_of(t, (k + 1) % 3);
        // The smaller id goes in the upper half, so neighbours that run along the edge in opposite
        // directions reach the same entry: 7 to 2 and 2 to 7 both use (2, 7).
        EdgeEntries& e = edges[(std::uint64_t{std::min(a, b)} << 32) | std::max(a, b)];
        if (e.count == 0) e.first = static_cast<std::uint32_t>(t);
        if (e.count == 1) e.second = static_cast<std::uint32_t>(t);
        if (e.count < 3) ++e.count;
      }
  }

  constexpr std::uint32_t kUnset = 0xFFFFFFFFu;
  // The new vertex of each triangle corner; once every position is done, this is the new index
  // list. Leftover indices that form no full triangle have no slot and are dropped.
  std::vector<std::uint32_t> slots(3 * triangle_count, kUnset);
  std::vector<std::uint32_t> sources;
  // The accumulator of each new vertex. Old vertices that differ in other attributes but share a
  // position and group stay separate here, yet read the same sum and so get the same normal.
  std::vector<std::uint32_t> vertex_group;
  std::vector<std::array<double, 3>> accumulators;
  std::vector<std::uint32_t> parent(triangle_count);
  for (std::uint32_t t = 0; t < triangle_count; ++t) parent[t] = t;
  std::unordered_map<std::uint32_t, std::uint32_t> groups;
  std::unordered_map<std::uint64_t, std::uint32_t> pairs;
  const auto dot = [&](std::uint32_t t, std::uint32_t u) {
    const float* a = faces[t].unit;
    const float* b = faces[u].unit;
    return (double{a[0]} * b[0] + double{a[1]} * b[1]) + double{a[2]} * b[2];
  };

  for (std::uint32_t p = 0; p < id_count; ++p) {
    const std::span<const std::uint32_t> list(around.data() + start[p], start[p + 1] - start[p]);
    if (list.empty()) continue;
    if (!flat) {
      for (std::uint32_t t : list)
        for (int k = 0; k < 3; ++k) {
          const std::uint32_t q = id_of(t, k);
          if (q == p) continue;
          auto found = edges.find((std::uint64_t{std::min(p, q)} << 32) | std::max(p, q));
          // Only an edge with exactly two entries can join faces; borders and edges shared by
          // three or more triangles always split.
          if (found == edges.end() || found->second.count != 2) continue;
          const std::uint32_t u = found->second.first == t ? found->second.second : found->second.first;
          // Both entries are the same triangle when two of its corners share a position, as with
          // ids p, q, p.
          if (u == t) continue;
          // The negated test treats a NaN as sharp. A degenerate face has a zero unit vector and a
          // dot product of 0, so it joins only when the limit's cosine is 0 or less.
          if (settings.keep_sharp && !(sharp <= dot(t, u))) continue;
          parent[find_root(parent, t)] = find_root(parent, u);
        }
    }
    for (std::uint32_t t : list) {
      const std::uint32_t r = find_root(parent, t);
      // A triangle listed twice here must fill a different corner each time. With ids 5, 7, 5 the
      // first visit at 5 takes corner 0; the second finds that slot set and falls through to
      // corner 2.
      int k = 2;
      if (id_of(t, 0) == p && slots[3 * std::uint64_t{t}] == kUnset) k = 0;
      else if (id_of(t, 1) == p && slots[3 * std::uint64_t{t} + 1] == kUnset) k = 1;
      const std::uint32_t s = tris.corner(t, k);
      const auto group = groups.try_emplace(r, static_cast<std::uint32_t>(accumulators.size()));
      if (group.second) accumulators.push_back({0, 0, 0});
      // Keyed by group and old vertex: an old vertex used by two groups is split in two, while
      // triangles of one group go on sharing it. In flat mode nothing was joined, so each triangle
      // is its own group.
      const auto pair = pairs.try_emplace((std::uint64_t{r} << 32) | s, static_cast<std::uint32_t>(sources.size()));
      if (pair.second) {
        sources.push_back(s);
        vertex_group.push_back(group.first->second);
      }
      detail::add_face_vector(accumulators[group.first->second], positions, tris, faces[t], t, s, settings.weighting,
                              flat);
      slots[3 * std::uint64_t{t} + static_cast<std::uint64_t>(k)] = pair.first->second;
    }
    // Groups hold for one position only, as two faces may be smooth at one end of a crease and
    // split at the other. Resetting this list is enough, because every joined neighbour also
    // touches p and is therefore in it.
    for (std::uint32_t t : list) parent[t] = t;
    groups.clear();
    pairs.clear();
  }

  std::vector<float> normals(3 * sources.size());
  for (std::size_t v = 0; v < sources.size(); ++v) {
    const auto& acc = accumulators[vertex_group[v]];
    const double length = js_hypot(acc[0], acc[1], acc[2]);
    for (int i = 0; i < 3; ++i)
      normals[3 * v + i] = length > 1e-20 ? static_cast<float>(acc[i] / length) : (i == 2 ? 1.0f : 0.0f);
  }

  for (const AttributeAccessor& attribute : attribute_accessors(object->get("attributes"))) {
    if (attribute.semantic == "NORMAL") continue;
    if (attribute.semantic == "TANGENT" || attribute.accessor >= document.accessors.size()) {
      if (attribute.semantic == "TANGENT")
        set_primitive_attribute(document.root, mesh, primitive, "TANGENT", std::nullopt);
      continue;
    }
    const std::uint64_t index =
        detail::append_accessor(document, gather_accessor_elements(document.accessors[attribute.accessor], sources));
    set_primitive_attribute(document.root, mesh, primitive, attribute.semantic, index);
  }
  const std::uint64_t normal_index = detail::append_accessor(document, detail::vec3_f32_accessor(std::move(normals)));
  set_primitive_attribute(document.root, mesh, primitive, "NORMAL", normal_index);

  // The calls above edit the JSON tree, so the primitive is looked up again instead of relying on
  // the earlier pointer.
  object = primitive_object(document.root, mesh, primitive);
  const auto targets = primitive_target_accessors(*object);
  for (std::uint64_t target = 0; target < targets.size(); ++target)
    for (const AttributeAccessor& attribute : targets[target]) {
      if (attribute.semantic == "TANGENT" || attribute.accessor >= document.accessors.size()) {
        if (attribute.semantic == "TANGENT")
          set_target_attribute(document.root, mesh, primitive, target, "TANGENT", std::nullopt);
        continue;
      }
      const std::uint64_t index =
          detail::append_accessor(document, gather_accessor_elements(document.accessors[attribute.accessor], sources));
      set_target_attribute(document.root, mesh, primitive, target, attribute.semantic, index);
    }

  Accessor indices;
  indices.element_type = ElementType::Scalar;
  // With 65535 vertices the highest index is 65534, so U16 never holds 65535, which glTF reserves
  // as the primitive restart value. One more vertex switches to U32.
  indices.component_type = sources.size() < 65536 ? ComponentType::U16 : ComponentType::U32;
  const std::size_t width = component_size(indices.component_type);
  indices.data.resize(slots.size() * width);
  for (std::size_t i = 0; i < slots.size(); ++i)
    write_component_f64(indices.component_type, slots[i], std::span(indices.data).subspan(i * width, width));
  const std::uint64_t indices_index = detail::append_accessor(document, std::move(indices));
  if (JsonObject* target = primitive_object(document.root, mesh, primitive))
    target->insert("indices", JsonValue(static_cast<double>(indices_index)));
}

// Primitives that fail the eligibility test are left untouched. The smart method needs existing
// normals to learn from, so without NORMAL it goes through the rebuild, which then acts as the
// smooth method.
void recompute_normals(GltfDocument& document, const NormalSettings& settings) {
  const std::size_t meshes = mesh_count(document.root);
  for (std::uint64_t m = 0; m < meshes; ++m) {
    const std::size_t primitives = mesh_primitives(document.root, m).size();
    for (std::uint64_t p = 0; p < primitives; ++p) {
      const JsonObject* object = primitive_object(document.root, m, p);
      if (!object || !eligible(document, *object)) continue;
      const auto normal = primitive_attribute_index(*object, "NORMAL");
      if (settings.method == NormalMethod::Smart && normal) {
        smart_primitive_normals(document, m, p, settings);
      } else {
        rebuild_primitive_normals(document, m, p, settings);
      }
    }
  }
}

}  // namespace vantolin::core
