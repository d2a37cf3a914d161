// One material parameter of the open scene changed through scene.json, with its undo step.
#include "vantolin-ui/scenes/materials.h"

#include <algorithm>
#include <string>

#include "vantolin-ui/scenes/history.h"
#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

// Resolves the key and the material id first, so an unknown one returns false before anything is
// touched, then lets apply_material_edits check the value and write it into the document. An undo
// step is recorded only after that call reports a real change.
core::Result<bool> set_scene_material_field(OpenScene& scene, std::string_view material, std::string_view key,
                                            const core::MaterialValue& value,
                                            std::optional<std::uint64_t> merge_token) {
  const core::MaterialField* field = core::material_field_by_key(key);
  if (!field) return false;
  const auto& materials = scene.bundle.document.manifest.materials;
  const auto found = std::find_if(materials.begin(), materials.end(),
                                  [&](const core::ManifestMaterial& m) { return m.id == material; });
  if (found == materials.end()) return false;
  // Read before the edit: afterwards the document holds the new value, and the undo step would
  // have nothing to go back to.
  core::MaterialValue previous = core::material_field_value(*found, *field);
  core::Result<bool> changed = core::apply_material_edits(scene.bundle.document, material, key, value);
  if (!changed) return core::fail(changed.error());
  if (!*changed) return false;
  record_material_edit(scene, merge_token, std::string(material), std::string(key), std::move(previous));
  return true;
}

}  // namespace vantolin::ui
