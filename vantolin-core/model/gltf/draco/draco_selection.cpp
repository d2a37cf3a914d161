// Choosing the Draco-compressed primitives and resolving the accessors they share, so that
// every compressed accessor belongs to exactly one accessor key.
#include "vantolin-core/model/gltf/draco/draco_selection.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "vantolin-core/model/gltf/accessors/accessor_uses.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/document/json_lookup.h"
#include "vantolin-core/model/gltf/accessors/repoint_accessor.h"

namespace vantolin::core {

namespace {

using gltf_detail::array_member;
using gltf_detail::object_member;

// Sorts a document's primitives into those Draco can compress and the rest, and makes each
// compressed accessor belong to a single accessor key. list_draco_primitives walks the candidates
// in document order, records in a claims map which key owns which accessor, and gives a candidate
// copies of accessors that an earlier key already owns. The checks that follow need the finished
// claims map, so they run after that loop. The document is edited in place, and a failure can
// leave it with copies already appended.
struct PrimitivePlace {
  std::uint64_t mesh = 0;
  std::uint64_t primitive = 0;
};

Failure draco_failure(const char* why) { return fail(std::string("[KHR_draco_mesh_compression] ") + why); }

// A missing "mode" counts as triangles, the glTF default, and so does one that does not read as an
// index. "indices" and POSITION must both be readable indices, so a primitive without either ends
// up in the plain list.
bool compressible(const JsonObject& primitive) {
  if (!json_index_value(primitive.get("indices"))) return false;
  const JsonValue* mode = primitive.get("mode");
  if (mode) {
    const auto code = json_index_value(mode);
    if (code && *code != 4) return false;
  }
  const JsonObject* attributes = object_member(primitive, "attributes");
  return attributes && !attributes->empty() && json_index_value(attributes->get("POSITION"));
}

std::vector<std::uint64_t> attribute_list(const JsonObject& primitive) {
  std::vector<std::uint64_t> out;
  for (const AttributeAccessor& a : attribute_accessors(primitive.get("attributes"))) out.push_back(a.accessor);
  return out;
}

// Appending at the end leaves the existing accessor indices valid; with 5 accessors the copy
// becomes number 5.
std::uint64_t append_duplicate(GltfDocument& document, std::uint64_t accessor) {
  assert(accessor < document.accessors.size());
  document.accessors.push_back(document.accessors[accessor]);
  return document.accessors.size() - 1;
}

}  // namespace

// Sorting makes the key independent of the order in which the attributes are listed: indices 5
// with attributes 3 and 2 gives {2, 3, 5}. With asserts off, a missing primitive yields an empty
// key.
DracoAccessorKey primitive_accessor_key(const JsonObject& root, std::uint64_t mesh, std::uint64_t primitive) {
  const JsonObject* object = primitive_object(root, mesh, primitive);
  assert(object);
  DracoAccessorKey key;
  if (!object) return key;
  if (auto indices = json_index_value(object->get("indices"))) key.push_back(*indices);
  for (const std::uint64_t a : attribute_list(*object)) key.push_back(a);
  std::sort(key.begin(), key.end());
  return key;
}

Result<std::vector<DracoPrimitive>> list_draco_primitives(GltfDocument& document) {
  std::vector<PrimitivePlace> candidates;
  std::vector<PrimitivePlace> plain;
  // The loop dereferences "meshes" unchecked, so it relies on this count not exceeding the size of
  // that array.
  const std::size_t meshes = mesh_count(document.root);
  for (std::uint64_t m = 0; m < meshes; ++m) {
    const JsonArray* mesh_list = array_member(document.root, "meshes");
    const JsonObject* mesh = (*mesh_list)[m].if_object();
    const JsonArray* primitives = mesh ? array_member(*mesh, "primitives") : nullptr;
    if (!primitives) continue;
    for (std::uint64_t p = 0; p < primitives->size(); ++p) {
      const JsonObject* primitive = (*primitives)[p].if_object();
      if (!primitive) continue;
      (compressible(*primitive) ? candidates : plain).push_back({m, p});
    }
  }

  // Committed keys hold the accessor numbers as they stand after copying. Claims map each accessor
  // to the key of the primitive that took it.
  std::set<DracoAccessorKey> committed;
  std::map<std::uint64_t, DracoAccessorKey> claims;
  std::vector<DracoPrimitive> result;
  for (const PrimitivePlace& place : candidates) {
    DracoAccessorKey key = primitive_accessor_key(document.root, place.mesh, place.primitive);
    // An equal key means that an earlier primitive has already claimed exactly these accessors, so
    // nothing is copied or claimed and the two share an encoding.
    if (committed.contains(key)) {
      result.push_back({place.mesh, place.primitive, std::move(key)});
      continue;
    }
    const JsonObject* primitive = primitive_object(document.root, place.mesh, place.primitive);
    const auto indices = json_index_value(primitive->get("indices"));
    // Both lists are read before the primitive is edited, so the loop below runs over the old
    // numbers. If {0, 1, 2} is claimed and this primitive has indices 3 and attributes 1 and 4,
    // only accessor 1 is copied; with 5 accessors in the document, the key becomes {3, 4, 5}.
    const std::vector<std::uint64_t> attributes = attribute_list(*primitive);
    // Claims change only below, so both tests see them as they stood before this primitive.
    if (indices && claims.contains(*indices)) {
      const std::uint64_t copy = append_duplicate(document, *indices);
      primitive_object(document.root, place.mesh, place.primitive)->insert_number("indices", static_cast<double>(copy));
    }
    for (const std::uint64_t a : attributes) {
      if (!claims.contains(a)) continue;
      const std::uint64_t copy = append_duplicate(document, a);
      repoint_primitive_accessor(document, place.mesh, place.primitive, std::nullopt, a, copy);
    }
    // The copies changed the accessor numbers, so the key is built again before it is recorded. A
    // later primitive that names the original numbers is compared with this new key and does not
    // match it.
    key = primitive_accessor_key(document.root, place.mesh, place.primitive);
    committed.insert(key);
    primitive = primitive_object(document.root, place.mesh, place.primitive);
    if (auto now = json_index_value(primitive->get("indices"))) claims[*now] = key;
    for (const std::uint64_t a : attribute_list(*primitive)) claims[a] = key;
    result.push_back({place.mesh, place.primitive, std::move(key)});
  }

  // Looks at accessor uses across the document, not just in primitives. Uses as indices or
  // attributes pass here and are checked primitive by primitive below.
  bool misused = false;
  for_each_accessor_use(document, [&](const AccessorUse& use, const JsonValue& value) {
    const auto index = json_index_value(&value);
    if (!index || !claims.contains(*index)) return;
    if (!std::holds_alternative<accessor_use::Attribute>(use) && !std::holds_alternative<accessor_use::Indices>(use))
      misused = true;
  });
  if (misused) return draco_failure("Compressed accessors must only be used as indices or vertex attributes.");

  for (const DracoPrimitive& entry : result) {
    const JsonObject* primitive = primitive_object(document.root, entry.mesh, entry.primitive);
    std::vector<std::uint64_t> named = attribute_list(*primitive);
    if (auto indices = json_index_value(primitive->get("indices"))) named.push_back(*indices);
    // An entry that joined a committed key passes because the first primitive with that key
    // claimed the same accessors.
    for (const std::uint64_t a : named) {
      auto claim = claims.find(a);
      if (claim == claims.end() || claim->second != entry.key)
        return draco_failure("Draco primitives must share all, or no, accessors.");
    }
  }

  // Plain primitives get no copies: if a line primitive reads the POSITION accessor of a
  // compressed triangle primitive, the whole call fails.
  for (const PrimitivePlace& place : plain) {
    const JsonObject* primitive = primitive_object(document.root, place.mesh, place.primitive);
    std::vector<std::uint64_t> named = attribute_list(*primitive);
    if (auto indices = json_index_value(primitive->get("indices"))) named.push_back(*indices);
    for (const std::uint64_t a : named) {
      if (claims.contains(a))
        return draco_failure("Accessor cannot be shared by compressed and uncompressed primitives.");
    }
  }
  return result;
}

}  // namespace vantolin::core
