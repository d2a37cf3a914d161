// Simplification of glTF primitives: strips and fans made lists, positions and indices in the
// simplifier's shape, the result stored as a new index accessor and compacted.
#include "vantolin-core/model/gltf/mesh/simplify.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "vantolin-core/model/gltf/accessors/component_bytes.h"
#include "vantolin-core/model/gltf/mesh/compact.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/mesh/mesh_walk.h"
#include "vantolin-core/model/meshopt/simplifier.h"

namespace vantolin::core {

namespace {

using gltf_detail::accessor_at;
using gltf_detail::array_member;
using gltf_detail::primitive_slots;

// The way a JavaScript Uint32Array stores a number.
std::uint32_t to_uint32(double x) {
  // fmod of an infinity is NaN, and casting NaN to an integer is undefined, so everything that is
  // not finite is stored as 0.
  if (!std::isfinite(x)) return 0;
  // fmod keeps the sign of its first argument, hence the shift on the next line: -1 stays -1,
  // gains 2^32 and comes out as 4294967295. -0.5 is truncated to zero first and gives 0.
  double t = std::fmod(std::trunc(x), 4294967296.0);
  if (t < 0) t += 4294967296.0;
  return static_cast<std::uint32_t>(t);
}

// Unsigned integer types are widened straight from the bytes; other component types go through
// doubles and to_uint32. The direct way counts whole elements, so trailing bytes too few for one
// are ignored.
std::vector<std::uint32_t> index_values_u32(const Accessor& accessor) {
  std::vector<std::uint32_t> out;
  const auto type = accessor.component_type;
  if (type == ComponentType::U8 || type == ComponentType::U16 || type == ComponentType::U32) {
    const std::size_t size = component_size(type);
    const std::size_t n = accessor.data.size() / size;
    out.resize(n);
    // The unnamed argument only selects T. The width of T must equal `size`, since the pointer
    // steps by sizeof(T) while n was counted with `size`; the three tests below keep the two in
    // step.
    auto widen = [&]<class T>(T) {
      const std::uint8_t* p = accessor.data.data();
      for (std::size_t i = 0; i < n; ++i, p += sizeof(T)) out[i] = gltf_detail::load_le<T>(p);
    };
    if (size == 1) widen(std::uint8_t{});
    if (size == 2) widen(std::uint16_t{});
    if (size == 4) widen(std::uint32_t{});
    return out;
  }
  const std::vector<double> values = read_accessor_f64(accessor);
  out.reserve(values.size());
  for (double v : values) out.push_back(to_uint32(v));
  return out;
}

// Gives the simplifier plain floats whatever the stored type. Integer positions keep their raw
// values unless the accessor is marked normalized.
std::vector<float> positions_f32(const Accessor& accessor) {
  TypedArray array = typed_array_from_bytes(accessor.component_type, accessor.data);
  // The array is local, so its floats can be moved out without touching the accessor.
  if (auto* floats = std::get_if<std::vector<float>>(&array)) return std::move(*floats);
  const std::vector<double> values =
      accessor.normalized ? read_accessor_normalized(accessor) : read_accessor_f64(accessor);
  return std::vector<float>(values.begin(), values.end());
}

// A strip or fan's index accessor rewritten as a triangle list.
void strip_or_fan_to_list(GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive, bool strip,
                          RemovalMask& removed) {
  // The primitive must exist, as the pointer is used unchecked; simplify_primitive has tested it
  // before it calls here.
  JsonObject* object = primitive_object(document.root, mesh, primitive);
  const auto index = json_index_value(object->get("indices"));
  if (!index || *index >= document.accessors.size()) return;
  const Accessor& old = document.accessors[*index];
  const std::vector<double> values = read_accessor_f64(old);
  const std::size_t n = values.size();
  // The sizes are unsigned, so n - 2 would wrap for fewer than two values. Up to two values give
  // an empty list.
  const std::size_t triangles = n > 2 ? n - 2 : 0;
  const std::size_t size = component_size(old.component_type);
  std::vector<std::uint8_t> bytes(triangles * 3 * size, 0);
  for (std::size_t k = 0; k < triangles; ++k) {
    // Odd strip triangles swap their first two corners to keep the winding. Five strip values give
    // (0,1,2), (2,1,3), (2,3,4); as a fan they give (0,1,2), (0,2,3), (0,3,4).
    const std::size_t corners[3] = {strip ? (k % 2 == 0 ? k : k + 1) : 0, strip ? (k % 2 == 0 ? k + 1 : k) : k + 1,
                                    k + 2};
    for (int c = 0; c < 3; ++c) {
      // The component type stays the same, so each value fits where it is written. With two-byte
      // indices, corner 2 of triangle 1 lands at byte (3 * 1 + 2) * 2 = 10.
      write_component_f64(old.component_type, values[corners[c]], std::span(bytes).subspan((3 * k + c) * size, size));
    }
  }
  // The list is only drawn rightly with mode 4, so mode and indices have to change together.
  object->insert_number("mode", 4);
  // An accessor that only this primitive uses can be overwritten in place. A shared one must keep
  // its strip order for its other users, so this primitive gets a copy.
  if (count_accessor_uses(document, *index) <= 1) {
    document.accessors[*index].data = std::move(bytes);
  } else {
    // `old` refers into the document's accessors, so the copy is made before another accessor is
    // appended.
    Accessor list = old.with_data(old.component_type, std::move(bytes));
    const std::uint64_t added = push_accessor(document, removed, std::move(list));
    primitive_object(document.root, mesh, primitive)->insert_number("indices", static_cast<double>(added));
  }
}

}  // namespace

// A missing primitive also counts as 0, so callers need not test for it first.
std::uint64_t primitive_vertex_count(const GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive) {
  const JsonObject* object = primitive_object(document.root, mesh, primitive);
  const Accessor* position = object ? accessor_at(document, primitive_attribute_index(*object, "POSITION")) : nullptr;
  return position ? position->element_count() : 0;
}

std::vector<std::uint8_t> typed_array_to_bytes(const TypedArray& array) {
  return std::visit(
      [](const auto& values) {
        using T = typename std::decay_t<decltype(values)>::value_type;
        std::vector<std::uint8_t> out(values.size() * sizeof(T));
        for (std::size_t i = 0; i < values.size(); ++i) {
          using U =
              std::conditional_t<sizeof(T) == 1, std::uint8_t,
                                 std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                                    std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
          // Casting to an unsigned type of the same width keeps the exact bit pattern of floats
          // and negative integers. The shifts then give the same byte order on every host: 0x1234
          // becomes 34 12.
          const U bits = std::bit_cast<U>(values[i]);
          for (std::size_t b = 0; b < sizeof(T); ++b)
            out[i * sizeof(T) + b] = static_cast<std::uint8_t>(bits >> (8 * b));
        }
        return out;
      },
      array);
}

// Both loops move on only when nothing was removed, because the next entry then takes the freed
// place. With primitives A, B, C and B removed at p = 1, C is visited next, again at p = 1.
Result<void> visit_primitives(GltfDocument& document, RemovalMask& removed, const PrimitiveStep& step) {
  for (std::uint64_t m = 0;;) {
    // Looked up afresh each round, since the steps and removals below may change the JSON tree.
    const JsonArray* meshes = array_member(document.root, "meshes");
    if (!meshes || m >= meshes->size()) return ok();
    for (std::uint64_t p = 0; p < primitive_slots(document.root, m);) {
      if (!primitive_object(document.root, m, p)) {
        ++p;
        continue;
      }
      // A failing step ends the walk at once; what earlier steps changed stays changed.
      if (auto done = step(document, m, p, removed); !done) return done;
      // The step may have appended accessors, and the mask must cover them before a removal marks
      // any. The maximum keeps it from shrinking.
      removed.resize(std::max(removed.size(), document.accessors.size()), false);
      // A primitive whose draw count cannot be told has no value here, which is not equal to 0, so
      // it stays.
      if (primitive_draw_count(document, m, p) == 0u) {
        remove_primitive_with_accessors(document, m, p, removed);
      } else {
        ++p;
      }
    }
    // The test does not ask whether this walk emptied the mesh.
    if (mesh_primitives(document.root, m).empty()) {
      remove_mesh(document.root, m);
    } else {
      ++m;
    }
  }
}

void ensure_primitive_indices(GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive,
                              RemovalMask& removed) {
  const JsonObject* object = primitive_object(document.root, mesh, primitive);
  if (!object || json_index_value(object->get("indices"))) return;
  // Only an explicit mode 0, points, is left out. A missing mode means triangles in glTF and goes
  // on to the merge.
  if (json_index_value(object->get("mode")) == 0u) return;
  merge_identical_vertices(document, mesh, primitive, removed);
}

Result<void> simplify_primitive(GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive,
                                RemovalMask& removed, const SimplifyOptions& options) {
  const JsonObject* object = primitive_object(document.root, mesh, primitive);
  if (!object) return ok();
  const auto mode = json_index_value(object->get("mode"));
  // Points and lines, modes 0 to 3, are left as they are; a missing mode counts as a triangle
  // list.
  if (mode && *mode != 4 && *mode != 5 && *mode != 6) return ok();
  if (!accessor_at(document, primitive_attribute_index(*object, "POSITION"))) return ok();

  // The simplifier works on separate triangles, so strips and fans are rewritten first. One
  // without indices gets them from the merge, which is why the indices are looked up again before
  // the rewrite.
  if (mode && *mode != 4) {
    if (!json_index_value(object->get("indices"))) merge_identical_vertices(document, mesh, primitive, removed);
    if (json_index_value(primitive_object(document.root, mesh, primitive)->get("indices"))) {
      strip_or_fan_to_list(document, mesh, primitive, *mode == 5, removed);
    }
  }

  const std::uint64_t vertices = primitive_vertex_count(document, mesh, primitive);
  const std::uint64_t draw = primitive_draw_count(document, mesh, primitive).value_or(0);
  // The simplifier is handed the whole position accessor, used or not, so a primitive with more
  // than two vertices per drawn index is compacted beforehand. 1000 vertices and 300 indices
  // compact (500 > 300); 400 vertices and 300 indices do not.
  if (static_cast<double>(vertices) * 0.5 > static_cast<double>(draw)) {
    compact_primitive(document, mesh, primitive, nullptr, removed);
  }

  // The steps above may have replaced the attributes and the indices, so nothing looked up before
  // them is used from here on.
  object = primitive_object(document.root, mesh, primitive);
  const Accessor* position = accessor_at(document, primitive_attribute_index(*object, "POSITION"));
  const auto old_index = json_index_value(object->get("indices"));
  const Accessor* indices = accessor_at(document, old_index);
  // A list without indices is left alone; the first pass of simplify_primitives is what supplies
  // them.
  if (!position || !indices) return ok();

  const std::vector<float> positions = positions_f32(*position);
  const std::vector<std::uint32_t> values = index_values_u32(*indices);
  const double draw_count = static_cast<double>(indices->element_count());
  // Rounded down to whole triangles: 999 indices at ratio 0.5 give floor(166.5) * 3 = 498.
  const double target = std::floor(draw_count * options.ratio / 3) * 3;
  // Lives in this scope because the span passed below only points to it.
  const SimplifyFlag lock[] = {SimplifyFlag::LockBorder};
  auto simplified =
      simplify_indices(false, values, positions, 3, target, options.error,
                       options.lock_border ? std::span<const SimplifyFlag>(lock) : std::span<const SimplifyFlag>());
  if (!simplified) return fail(simplified.error());

  // The new indices are 32-bit whatever the old type was. Alternative 4 of TypedArray is chosen by
  // position and must match ComponentType::U32, so reordering the variant would break this line.
  Accessor result = indices->with_data(
      ComponentType::U32, typed_array_to_bytes(TypedArray(std::in_place_index<4>, std::move(simplified->indices))));
  const std::uint64_t added = push_accessor(document, removed, std::move(result));
  primitive_object(document.root, mesh, primitive)->insert_number("indices", static_cast<double>(added));
  // Counted only after the primitive names the new accessor; earlier, its own use would still be
  // found. An accessor that others share is not marked.
  if (*old_index < removed.size() && !removed[*old_index] && count_accessor_uses(document, *old_index) == 0) {
    removed[*old_index] = true;
  }
  // Comes last because it works from the simplified indices just put in place.
  compact_primitive(document, mesh, primitive, nullptr, removed);
  return ok();
}

Result<void> simplify_primitives(GltfDocument& document, const SimplifyOptions& options) {
  // strip_or_fan_to_list would take a restart value for a vertex, so such documents are refused
  // before anything is changed.
  if (gltf_detail::has_string(array_member(document.root, "extensionsUsed"), "KHR_mesh_primitive_restart")) {
    return fail("simplify: Missing support for KHR_mesh_primitive_restart.");
  }
  // One mask serves both passes. Accessors are only marked until the end, so the indices held in
  // the JSON and the mask stay valid throughout.
  RemovalMask removed(document.accessors.size(), false);
  auto first =
      visit_primitives(document, removed, [](GltfDocument& d, std::uint64_t m, std::uint64_t p, RemovalMask& r) {
        ensure_primitive_indices(d, m, p, r);
        return ok();
      });
  if (!first) return first;
  // Needs the first pass complete, as simplify_primitive skips triangle lists that have no
  // indices.
  auto second =
      visit_primitives(document, removed, [&](GltfDocument& d, std::uint64_t m, std::uint64_t p, RemovalMask& r) {
        return simplify_primitive(d, m, p, r, options);
      });
  if (!second) return second;
  // Dropping the marked accessors shifts the places of later ones, so it has to wait until no step
  // uses the mask any more.
  retain_accessors(document, removed);
  return ok();
}

}  // namespace vantolin::core
