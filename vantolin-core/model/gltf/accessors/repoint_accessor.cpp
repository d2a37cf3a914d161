// Pointing one primitive (or one of its morph targets) from an accessor to another.
#include "vantolin-core/model/gltf/accessors/repoint_accessor.h"

#include <string>
#include <vector>

#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/index_value.h"

namespace vantolin::core {

// Works in two passes: it first collects the semantics that name `from`, out of the primitive or
// the chosen morph target, then sets each one to `to` through the document-level setters, so the
// attributes are not edited while they are being read. A primitive that does not exist makes the
// call a no-op.
void repoint_primitive_accessor(GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive,
                                std::optional<std::uint64_t> target, std::uint64_t from, std::uint64_t to) {
  JsonObject* object = primitive_object(document.root, mesh, primitive);
  if (!object) return;
  // The semantics first: each edit moves its member to the end.
  std::vector<std::string> semantics;
  if (target) {
    const auto targets = primitive_target_accessors(*object);
    // A target past the end leaves the list empty, so nothing changes.
    if (*target < targets.size()) {
      for (const AttributeAccessor& a : targets[*target])
        if (a.accessor == from) semantics.push_back(a.semantic);
    }
  } else {
    for (const AttributeAccessor& a : attribute_accessors(object->get("attributes")))
      if (a.accessor == from) semantics.push_back(a.semantic);
    // An absent index compares unequal to any `from`, so "indices" is not created here.
    if (json_index_value(object->get("indices")) == from) object->insert_number("indices", static_cast<double>(to));
  }
  for (const std::string& semantic : semantics) {
    if (target) {
      set_target_attribute(document.root, mesh, primitive, *target, semantic, to);
    } else {
      set_primitive_attribute(document.root, mesh, primitive, semantic, to);
    }
  }
}

}  // namespace vantolin::core
