// Tolerant reads and edits of a glTF JSON root: meshes, primitives, attributes, morph
// targets, names and the extension lists. A missing member, one of the wrong kind or a
// position out of range makes a read answer none or nothing, and an edit do nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-core/model/gltf/accessors/accessor_uses.h"
#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

// The length of "meshes"; 0 when it is no array.
std::size_t mesh_count(const JsonObject& root);

// The object elements of meshes[mesh].primitives, in order (other elements are skipped).
// The pointers live until the root is next changed.
std::vector<const JsonObject*> mesh_primitives(const JsonObject& root, std::uint64_t mesh);

// meshes[mesh].primitives[primitive] when every step exists and it is an object.
const JsonObject* primitive_object(const JsonObject& root, std::uint64_t mesh, std::uint64_t primitive);
JsonObject* primitive_object(JsonObject& root, std::uint64_t mesh, std::uint64_t primitive);

// The accessor index of attributes[semantic], when that holds an index.
std::optional<std::uint64_t> primitive_attribute_index(const JsonObject& primitive, std::string_view semantic);

// One list per element of "targets" (empty for an element that is no object).
std::vector<std::vector<AttributeAccessor>> primitive_target_accessors(const JsonObject& primitive);

// The distinct accessors of the attributes, then of the morph targets, in order of first
// appearance.
std::vector<std::uint64_t> primitive_vertex_accessors(const JsonObject& primitive);

// The "name" text, or the empty text when it is missing or no string.
std::string object_name(const JsonObject& object);

// An iteration over the string elements of an optional JSON array.
struct JsonStringIter {
  const JsonArray* array = nullptr;
  std::size_t next = 0;
};
// The next string element's text; other elements are skipped; none at the end.
std::optional<std::string> json_strings_next(JsonStringIter& iter);

// Removes attributes[semantic] and, given an accessor, appends semantic = accessor at the
// end of "attributes" (made an object first when it is not one).
void set_primitive_attribute(JsonObject& root, std::uint64_t mesh, std::uint64_t primitive, std::string_view semantic,
                             std::optional<std::uint64_t> accessor);

// The same for targets[target] of the primitive; nothing is created when it is missing.
void set_target_attribute(JsonObject& root, std::uint64_t mesh, std::uint64_t primitive, std::uint64_t target,
                          std::string_view semantic, std::optional<std::uint64_t> accessor);

// Removes the primitive element (of any kind); nothing else is renumbered.
void remove_primitive(JsonObject& root, std::uint64_t mesh, std::uint64_t primitive);

// Removes meshes[mesh]; nodes naming it lose their "mesh", nodes naming later meshes
// follow them down by one.
void remove_mesh(JsonObject& root, std::uint64_t mesh);

// Removes every string equal to the name from "extensionsUsed" and "extensionsRequired".
void remove_extension(JsonObject& root, std::string_view name);

// Lists the name in "extensionsUsed", and in "extensionsRequired" when required (else takes
// it out of there); names are appended, never sorted.
void set_extension(JsonObject& root, std::string_view name, bool required);

// Calls visit(mesh index, primitive position, mesh, primitive) for every object primitive of
// every object mesh, positions counting every element of their arrays.
void for_each_primitive_object(
    const JsonObject& root,
    const std::function<void(std::uint64_t, std::uint64_t, const JsonObject&, const JsonObject&)>& visit);

}  // namespace vantolin::core
