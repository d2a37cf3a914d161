// Exact vertex welding of glTF primitives, and the dropping of normals before a weld.
#include "vantolin-core/model/gltf/mesh/weld.h"

#include "vantolin-core/model/gltf/mesh/compact.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/mesh/mesh_walk.h"

namespace vantolin::core {

namespace {

using gltf_detail::array_member;
using gltf_detail::primitive_slots;

// A slot of the primitives array can hold something other than an object; it still counts as a
// slot and is passed over.
bool is_element(const JsonObject& root, std::uint64_t mesh, std::uint64_t primitive) {
  return primitive_object(root, mesh, primitive) != nullptr;
}

}  // namespace

Result<void> weld_vertices(GltfDocument& document) {
  // Tested before the first change, which is what keeps the document whole when a message is
  // returned.
  if (gltf_detail::has_string(array_member(document.root, "extensionsUsed"), "KHR_mesh_primitive_restart")) {
    return fail("weld: Missing support for KHR_mesh_primitive_restart.");
  }
  // Accessors are only marked during the walk. Taking them out at once would shift the indices
  // that later primitives still name.
  RemovalMask removed(document.accessors.size(), false);
  for (std::uint64_t m = 0;;) {
    const JsonArray* meshes = array_member(document.root, "meshes");
    if (!meshes || m >= meshes->size()) break;
    for (std::uint64_t p = 0; p < primitive_slots(document.root, m);) {
      const JsonObject* object = primitive_object(document.root, m, p);
      if (!object) {
        ++p;
        continue;
      }
      const auto mode = json_index_value(object->get("mode"));
      // Points are not welded, and go only when they have a POSITION and draw nothing. Points
      // without a POSITION stay as they are.
      if (mode == 0u) {
        const JsonValue* attributes = object->get("attributes");
        const bool has_position =
            attributes && attributes->if_object() && primitive_attribute_index(*object, "POSITION").has_value();
        if (has_position && primitive_draw_count(document, m, p) == 0u) {
          remove_primitive_with_accessors(document, m, p, removed);
          // No step forward here: the next primitive has moved into slot p.
          continue;
        }
        ++p;
        continue;
      }
      // Lists, strips, fans and lines alike are welded; a missing mode lands here too.
      if (primitive_attribute_index(*object, "POSITION")) merge_identical_vertices(document, m, p, removed);
      ++p;
    }
    if (mesh_primitives(document.root, m).empty()) {
      remove_mesh(document.root, m);
    } else {
      // m moves on only if the mesh stayed, as the next mesh takes the place of a removed one.
      ++m;
    }
  }
  retain_accessors(document, removed);
  return ok();
}

// It helps a weld only when run before it, since weld_vertices compares the attributes as it finds
// them.
void drop_normals_for_weld(GltfDocument& document) {
  const std::size_t meshes = mesh_count(document.root);
  for (std::uint64_t m = 0; m < meshes; ++m) {
    for (std::uint64_t p = 0; p < primitive_slots(document.root, m); ++p) {
      if (!is_element(document.root, m, p)) continue;
      const JsonObject& object = *primitive_object(document.root, m, p);
      const auto mode = json_index_value(object.get("mode"));
      // Lines and points keep their normals and tangents; a missing mode counts as triangles.
      if (mode && *mode != 4 && *mode != 5 && *mode != 6) continue;
      for (const char* semantic : {"NORMAL", "TANGENT"}) {
        // The primitive is looked up anew for each semantic because the removal before may have
        // changed it.
        if (primitive_attribute_index(*primitive_object(document.root, m, p), semantic)) {
          set_primitive_attribute(document.root, m, p, semantic, std::nullopt);
        }
      }
      // The copy tells which semantics each target had, while the removals below work on the JSON
      // list itself.
      const auto targets = primitive_target_accessors(*primitive_object(document.root, m, p));
      JsonArray* list = array_member(*primitive_object(document.root, m, p), "targets");
      // Bounded by both the copy and the JSON list, so neither is read past its end; entries that
      // are not objects are skipped.
      for (std::size_t t = 0; t < targets.size() && list && t < list->size(); ++t) {
        JsonObject* target = (*list)[t].if_object();
        if (!target) continue;
        for (const char* semantic : {"NORMAL", "TANGENT"}) {
          for (const AttributeAccessor& pair : targets[t]) {
            if (pair.semantic == semantic) {
              target->remove(semantic);
              // One removal by name is enough, so the search ends here.
              break;
            }
          }
        }
      }
    }
  }
}

}  // namespace vantolin::core
