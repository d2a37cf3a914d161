// Lookups shared by the mesh passes as they walk meshes and primitives; not a public
// interface.
#pragma once

#include <cstdint>
#include <optional>

#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/model/gltf/document/json_lookup.h"

namespace vantolin::core::gltf_detail {

// The length of meshes[mesh].primitives (elements of any kind); 0 when a step is missing.
inline std::size_t primitive_slots(const JsonObject& root, std::uint64_t mesh) {
  const JsonArray* meshes = array_member(root, "meshes");
  const JsonObject* object = meshes && mesh < meshes->size() ? (*meshes)[mesh].if_object() : nullptr;
  const JsonArray* primitives = object ? array_member(*object, "primitives") : nullptr;
  return primitives ? primitives->size() : 0;
}

// The accessor an index names, when it is one of the document's.
inline const Accessor* accessor_at(const GltfDocument& document, std::optional<std::uint64_t> index) {
  return index && *index < document.accessors.size() ? &document.accessors[*index] : nullptr;
}

}  // namespace vantolin::core::gltf_detail
