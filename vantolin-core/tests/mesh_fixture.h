// Reads of a document's primitives shared by the mesh pass tests.
#pragma once

#include <cstdint>
#include <vector>

#include "vantolin-core/model/gltf/accessors/accessor.h"
#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"

namespace vantolin::core::testing {

inline std::vector<double> values_of(const GltfDocument& d, std::uint64_t accessor) {
  return read_accessor_f64(d.accessors.at(accessor));
}

inline const JsonObject& primitive(const GltfDocument& d, std::uint64_t mesh = 0, std::uint64_t p = 0) {
  return *primitive_object(d.root, mesh, p);
}

// A member that must hold an index (such as "indices").
inline std::uint64_t member_index(const JsonObject& object, const char* key) {
  return static_cast<std::uint64_t>(*object.get(key)->if_number());
}

// The accessor of attributes[semantic] of meshes[0].primitives[p].
inline std::uint64_t attribute(const GltfDocument& d, const char* semantic, std::uint64_t p = 0) {
  return primitive_attribute_index(primitive(d, 0, p), semantic).value();
}

}  // namespace vantolin::core::testing
