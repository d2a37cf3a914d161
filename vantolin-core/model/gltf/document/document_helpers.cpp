// Reads and edits of the meshes, primitives and extension lists of a glTF JSON root.
#include "vantolin-core/model/gltf/document/document_helpers.h"

#include <algorithm>

#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/document/json_lookup.h"

namespace vantolin::core {

namespace {

using gltf_detail::array_member;
using gltf_detail::has_string;
using gltf_detail::is_string;

// meshes[mesh].primitives when the steps exist.
template <class Obj>
auto* primitives_array(Obj& root, std::uint64_t mesh) {
  // Obj is deduced as const or non-const, and the returned pointer follows it, so the readers and
  // the editors share one lookup. The pointer leads into `root` and must not be used after the
  // array it came from changes.
  auto* meshes = array_member(root, "meshes");
  auto* object = meshes && mesh < meshes->size() ? (*meshes)[mesh].if_object() : nullptr;
  return object ? array_member(*object, "primitives") : nullptr;
}

// Adds the last step to `primitives_array`: null for a position past the end and for an element
// that is not an object. Both `primitive_object` overloads and the attribute setters go through
// here, which gives them the same idea of a missing primitive.
template <class Obj>
auto* primitive_at(Obj& root, std::uint64_t mesh, std::uint64_t primitive) {
  auto* primitives = primitives_array(root, mesh);
  return primitives && primitive < primitives->size() ? (*primitives)[primitive].if_object() : nullptr;
}

// Takes out every match, duplicates included, and leaves the array itself in place even when it
// becomes empty.
void remove_strings(JsonArray& array, std::string_view text) {
  erase_if(array, [&](const JsonValue& v) { return is_string(v, text); });
}

// Removing first means that an existing semantic moves to the end instead of being changed in
// place: setting POSITION on POSITION, NORMAL gives NORMAL, POSITION. Without an accessor only the
// removal happens.
void set_member_attribute(JsonObject& attributes, std::string_view semantic, std::optional<std::uint64_t> accessor) {
  attributes.remove(semantic);
  if (accessor) attributes.insert_number(semantic, static_cast<double>(*accessor));
}

}  // namespace

std::size_t mesh_count(const JsonObject& root) {
  const JsonArray* meshes = array_member(root, "meshes");
  return meshes ? meshes->size() : 0;
}

// Because other elements are skipped, a place in this list need not be the primitive's index. For
// an array of object, number, object the second pointer is primitive 2, not 1. Use
// `for_each_primitive_object` where the index matters.
std::vector<const JsonObject*> mesh_primitives(const JsonObject& root, std::uint64_t mesh) {
  std::vector<const JsonObject*> out;
  if (const JsonArray* primitives = primitives_array(root, mesh)) {
    for (const JsonValue& element : *primitives) {
      if (const JsonObject* object = element.if_object()) out.push_back(object);
    }
  }
  return out;
}

const JsonObject* primitive_object(const JsonObject& root, std::uint64_t mesh, std::uint64_t primitive) {
  return primitive_at(root, mesh, primitive);
}

JsonObject* primitive_object(JsonObject& root, std::uint64_t mesh, std::uint64_t primitive) {
  return primitive_at(root, mesh, primitive);
}

std::optional<std::uint64_t> primitive_attribute_index(const JsonObject& primitive, std::string_view semantic) {
  const JsonValue* attributes = primitive.get("attributes");
  return json_index_value(attributes ? attributes->get(semantic) : nullptr);
}

// An entry is added for every target, even one without attributes, so that entry i is always morph
// target i.
std::vector<std::vector<AttributeAccessor>> primitive_target_accessors(const JsonObject& primitive) {
  std::vector<std::vector<AttributeAccessor>> out;
  if (const JsonArray* targets = array_member(primitive, "targets")) {
    out.reserve(targets->size());
    for (const JsonValue& target : *targets) out.push_back(attribute_accessors(&target));
  }
  return out;
}

// Duplicates are found by searching the short result list, which keeps the order of first
// appearance. Attributes using accessors 3 and 4 with a target using 5 and 3 give 3, 4, 5. An
// editor that rewrites vertex data can thus visit a shared accessor once.
std::vector<std::uint64_t> primitive_vertex_accessors(const JsonObject& primitive) {
  std::vector<std::uint64_t> out;
  auto add = [&](const std::vector<AttributeAccessor>& pairs) {
    for (const AttributeAccessor& pair : pairs) {
      if (std::find(out.begin(), out.end(), pair.accessor) == out.end()) out.push_back(pair.accessor);
    }
  };
  add(attribute_accessors(primitive.get("attributes")));
  for (const auto& target : primitive_target_accessors(primitive)) add(target);
  return out;
}

std::string object_name(const JsonObject& object) {
  const JsonValue* name = object.get("name");
  const JsString* text = name ? name->if_string() : nullptr;
  return text ? text->text.str() : std::string();
}

std::optional<std::string> json_strings_next(JsonStringIter& iter) {
  while (iter.array && iter.next < iter.array->size()) {
    // The position moves on before the kind is tested, so an element that is no string is used up
    // as well and the loop cannot stick on it. For "a", 5, "b" the calls give "a" with next at 1,
    // "b" with next at 3, then none, however often it is called again.
    if (const JsString* s = (*iter.array)[iter.next++].if_string()) return s->text;
  }
  return std::nullopt;
}

void set_primitive_attribute(JsonObject& root, std::uint64_t mesh, std::uint64_t primitive, std::string_view semantic,
                             std::optional<std::uint64_t> accessor) {
  JsonObject* object = primitive_at(root, mesh, primitive);
  if (!object) return;
  JsonValue* attributes = object->get("attributes");
  if (!attributes || !attributes->if_object()) {
    object->insert_object("attributes", JsonObject());
    // Looked up again because the earlier pointer was null or led to a value of another kind;
    // after the insertion there is an object to write to.
    attributes = object->get("attributes");
  }
  set_member_attribute(*attributes->if_object(), semantic, accessor);
}

void set_target_attribute(JsonObject& root, std::uint64_t mesh, std::uint64_t primitive, std::uint64_t target,
                          std::string_view semantic, std::optional<std::uint64_t> accessor) {
  JsonObject* object = primitive_at(root, mesh, primitive);
  JsonArray* targets = object ? array_member(*object, "targets") : nullptr;
  JsonObject* target_object = targets && target < targets->size() ? (*targets)[target].if_object() : nullptr;
  if (target_object) set_member_attribute(*target_object, semantic, accessor);
}

// Later primitives move down by one, so indices the caller holds for the same mesh go stale. To
// remove several, start with the highest index.
void remove_primitive(JsonObject& root, std::uint64_t mesh, std::uint64_t primitive) {
  JsonArray* primitives = primitives_array(root, mesh);
  if (primitives && primitive < primitives->size()) {
    primitives->erase(primitives->begin() + static_cast<std::ptrdiff_t>(primitive));
  }
}

void remove_mesh(JsonObject& root, std::uint64_t mesh) {
  JsonArray* meshes = array_member(root, "meshes");
  // An index out of range must stop here: going on to the nodes would renumber references although
  // no mesh had gone.
  if (!meshes || mesh >= meshes->size()) return;
  meshes->erase(meshes->begin() + static_cast<std::ptrdiff_t>(mesh));
  JsonArray* nodes = array_member(root, "nodes");
  if (!nodes) return;
  for (JsonValue& node : *nodes) {
    if (JsonObject* object = node.if_object()) {
      // With mesh 1 removed, a node naming 0 keeps 0, one naming 1 gets no index and so loses the
      // member, and one naming 3 now names 2. Skipping this step would leave nodes drawing the
      // wrong mesh.
      object->remap_index("mesh", [&](std::uint64_t m) -> std::optional<std::uint64_t> {
        if (m == mesh) return std::nullopt;
        return m > mesh ? m - 1 : m;
      });
    }
  }
}

// Touches the two name lists only; extension objects elsewhere in the document stay where they
// are.
void remove_extension(JsonObject& root, std::string_view name) {
  for (std::string_view key : {"extensionsUsed", "extensionsRequired"}) {
    if (JsonArray* list = array_member(root, key)) remove_strings(*list, name);
  }
}

void set_extension(JsonObject& root, std::string_view name, bool required) {
  for (std::string_view key : {"extensionsUsed", "extensionsRequired"}) {
    // The first list always wants the name, the second only when it is required. Calling this with
    // `required` false for a name found in both lists keeps it in "extensionsUsed" and takes it
    // out of "extensionsRequired".
    const bool wanted = key == "extensionsUsed" || required;
    JsonValue* list = root.get(key);
    JsonArray* array = list ? list->if_array() : nullptr;
    const bool listed = has_string(array, name);
    if (!wanted) {
      // Dereferencing `array` here relies on `listed` being true only when there was an array to
      // search.
      if (listed) remove_strings(*array, name);
    } else if (array) {
      // A name already present is left at its place, so repeated calls add no duplicates.
      if (!listed) array->emplace_back(std::string(name));
    } else {
      // A missing list is appended; one of another kind is replaced in its place.
      root.insert_array(key, JsonArray{JsonValue(std::string(name))});
    }
  }
}

void for_each_primitive_object(
    const JsonObject& root,
    const std::function<void(std::uint64_t, std::uint64_t, const JsonObject&, const JsonObject&)>& visit) {
  const JsonArray* meshes = array_member(root, "meshes");
  // The null test sits in the loop condition, so a missing array simply means no rounds. m and p
  // advance over skipped elements too, which keeps them usable as indices for `primitive_object`
  // and the setters.
  for (std::size_t m = 0; meshes && m < meshes->size(); ++m) {
    const JsonObject* mesh = (*meshes)[m].if_object();
    const JsonArray* primitives = mesh ? array_member(*mesh, "primitives") : nullptr;
    for (std::size_t p = 0; primitives && p < primitives->size(); ++p) {
      if (const JsonObject* primitive = (*primitives)[p].if_object()) visit(m, p, *mesh, *primitive);
    }
  }
}

}  // namespace vantolin::core
