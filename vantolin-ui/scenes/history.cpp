// Recording scene changes and stepping through them.
#include "vantolin-ui/scenes/history.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "vantolin-core/model/qesh/mesh.h"
#include "vantolin-ui/scenes/keys.h"
#include "vantolin-ui/scenes/store.h"

namespace vantolin::ui {

namespace {

// The number of the state the scene is in once this entry has been stepped. Every alternative of
// SceneEdit needs such a field, or this does not compile.
std::uint64_t& leads_to(SceneEdit& entry) {
  return std::visit([](auto& edit) -> std::uint64_t& { return edit.leads_to; }, entry);
}

// Numbers come from a counter that undo does not turn back, so a new change never takes the number
// of an undone state. After undoing from 3 to 2, the next change is state 4, and a save made at 3
// is not mistaken for it.
void new_state(SceneEdits& edits) { edits.state = ++edits.last_state; }

// An entry that can no longer be stepped: whatever it changed stays, so the states past it are not
// the ones numbered, unless the scene is at the saved state now.
void entry_lost(OpenScene& scene) {
  if (scene.edits.saved_state != scene.edits.state) mark_change_outside_history(scene);
}

}  // namespace

void record_scene_edit(OpenScene& scene, SceneEdit entry) {
  std::vector<SceneEdit>& undo = scene.edits.undo;
  // Makes room for the entry pushed below: with 64 entries held, 64 − 64 + 1 = 1 goes from the
  // front.
  if (undo.size() >= kSceneUndoSteps) undo.erase(undo.begin(), undo.begin() + (undo.size() - kSceneUndoSteps + 1));
  // Must run before new_state, since undoing the entry returns to the state before the change.
  leads_to(entry) = scene.edits.state;
  new_state(scene.edits);
  undo.push_back(std::move(entry));
  // The undone entries start from a state the scene has now left for another, so they can no
  // longer be applied.
  scene.edits.redo.clear();
}

void drop_newest_edit(OpenScene& scene) {
  if (scene.edits.undo.empty()) return;
  // Only the current state goes back. The redo list that recording emptied is not restored.
  scene.edits.state = leads_to(scene.edits.undo.back());
  scene.edits.undo.pop_back();
}

void patches_dropped(OpenScene& scene) { entry_lost(scene); }

void record_material_edit(OpenScene& scene, std::optional<std::uint64_t> merge_token, const std::string& material,
                          const std::string& key, core::MaterialValue previous) {
  bool merged = false;
  // Merging needs a token. Entries left behind by undo or redo carry none, so a new change never
  // joins one of those.
  if (merge_token && !scene.edits.undo.empty())
    if (const auto* last = std::get_if<scene_edit::Material>(&scene.edits.undo.back()))
      merged = last->merge_token == merge_token && last->material == material && last->key == key;
  if (merged) {
    // The older entry already holds the value from before the series, so the new previous value is
    // dropped. A drag from 0.2 through 0.3 to 0.4 leaves one entry with 0.2. The state number
    // still advances, so a save in mid-series does not count as current afterwards.
    scene.edits.redo.clear();
    new_state(scene.edits);
  } else {
    record_scene_edit(scene, scene_edit::Material{merge_token, material, key, std::move(previous)});
  }
  scene.unsaved_material_edits = true;
  scene.material_edits = true;
  scene.edit_count += 1;
}

namespace {

std::optional<std::string> step_material(OpenScene& scene, scene_edit::Material entry, std::vector<SceneEdit>& from,
                                         std::vector<SceneEdit>& to) {
  const core::MaterialField* field = core::material_field_by_key(entry.key);
  const auto& manifest = scene.bundle.document.manifest;
  const auto found = std::find_if(manifest.materials.begin(), manifest.materials.end(),
                                  [&](const core::ManifestMaterial& m) { return m.id == entry.material; });
  // An entry that cannot be applied stays where it was rather than being lost.
  if (!field || found == manifest.materials.end()) {
    // Returning none with the entry back in its list tells step_scene_history that nothing
    // happened, so the state number stays as it was.
    from.push_back(std::move(entry));
    return std::nullopt;
  }
  // Reads the present value before the edit below overwrites it; this is what the opposite step
  // will restore.
  scene_edit::Material inverse{std::nullopt, entry.material, entry.key, core::material_field_value(*found, *field)};
  if (core::Result<bool> applied =
          core::apply_material_edits(scene.bundle.document, entry.material, entry.key, entry.previous);
      !applied) {
    from.push_back(std::move(entry));
    return std::nullopt;
  }
  to.push_back(std::move(inverse));
  scene.unsaved_material_edits = true;
  scene.material_edits = true;
  scene.edit_count += 1;
  return entry.material;
}

// Does everything that can fail on the mesh first, into separate results, and only then changes
// the map, model and draw mesh together, so a failure up to there leaves the three in agreement.
std::optional<std::string> step_uv(OpenScene& scene, scene_edit::Uv entry, std::vector<SceneEdit>& from,
                                   std::vector<SceneEdit>& to) {
  core::UvMap* map = ensure_uv_map(scene, entry.mesh);
  auto mesh = std::find_if(scene.bundle.meshes.begin(), scene.bundle.meshes.end(),
                           [&](const core::BundleMesh& m) { return m.id == entry.mesh; });
  if (!map || mesh == scene.bundle.meshes.end()) {
    from.push_back(std::move(entry));
    return std::nullopt;
  }
  core::Result<qesh::QeshModel> model = core::replace_uv_attribute(mesh->model, entry.corner_uvs);
  core::Result<core::QeshTriangleMesh> triangles =
      model ? core::qesh_to_triangle_mesh(*model) : core::Result<core::QeshTriangleMesh>(core::fail(model.error()));
  if (!triangles) {
    from.push_back(std::move(entry));
    return std::nullopt;
  }
  // Moves the present UVs out of the map, so it has to come before the entry's UVs are moved in.
  scene_edit::Uv inverse{std::nullopt, entry.mesh, std::move(map->corner_uvs), std::move(map->vertex_uvs)};
  map->corner_uvs = std::move(entry.corner_uvs);
  map->vertex_uvs = std::move(entry.vertex_uvs);
  mesh->model = std::move(*model);
  scene.draw_meshes[entry.mesh] = make_scene_draw_mesh(std::move(*triangles));
  scene.edits.unsaved_meshes.insert(entry.mesh);
  scene.edits.edited_meshes.insert(entry.mesh);
  // An edit can carry a patch of painted texels along with its UVs. Applying it yields the
  // opposite patch, which goes into the inverse so that the next step in the other direction
  // restores both.
  if (entry.texels) {
    bool given_back = false;
    if (auto grid = scene.paint_grids.find(entry.texels->first); grid != scene.paint_grids.end())
      if (std::optional<core::TexelPatch> back = core::apply_texel_patch(grid->second, entry.texels->second)) {
        inverse.texels.emplace(entry.texels->first, std::move(*back));
        scene_texels_changed(scene, entry.texels->first);
        given_back = true;
      }
    // The UVs go back without their pixels: the state reached is not the one numbered.
    if (!given_back) mark_change_outside_history(scene);
  }
  scene.edit_count += 1;
  scene.revision += 1;
  to.push_back(std::move(inverse));
  return entry.mesh;
}

}  // namespace

// Undo and redo are the same operation with the two lists exchanged: take the newest entry of one,
// apply it, and put its inverse on the other.
std::optional<std::string> step_scene_history(OpenScene& scene, bool undo) {
  SceneEdits& edits = scene.edits;
  std::vector<SceneEdit>& from = undo ? edits.undo : edits.redo;
  std::vector<SceneEdit>& to = undo ? edits.redo : edits.undo;
  if (from.empty()) return std::nullopt;
  SceneEdit entry = std::move(from.back());
  from.pop_back();
  // Read now, because the entry is moved into one of the step functions below.
  const std::uint64_t back_to = leads_to(entry);
  std::optional<std::string> changed;
  if (auto* material = std::get_if<scene_edit::Material>(&entry)) {
    changed = step_material(scene, std::move(*material), from, to);
  } else if (auto* keys = std::get_if<scene_edit::Keys>(&entry)) {
    // A mesh that is gone takes nothing back; the entry is dropped as a vanished material's is.
    bool found = false;
    scene_edit::Keys inverse = swap_scene_animation(scene, std::move(*keys), found);
    if (!found) {
      entry_lost(scene);
      return std::nullopt;
    }
    changed = inverse.mesh;
    to.push_back(std::move(inverse));
  } else {
    changed = step_uv(scene, std::move(std::get<scene_edit::Uv>(entry)), from, to);
  }
  // Nothing was put on the other list, so neither its newest entry nor the state number may be
  // touched.
  if (!changed) return std::nullopt;
  // The inverse leads to the state being left. Undoing from state 5 to 4 stores 5 in the redo
  // entry, and redoing it makes the state 5 again.
  leads_to(to.back()) = edits.state;
  edits.state = back_to;
  // Back at the scene as last saved or opened: nothing of it is unsaved.
  if (edits.saved_state == edits.state) {
    // Has to follow the step, which has itself just marked a mesh or material as unsaved. The
    // edited_meshes set is not cleared here.
    edits.unsaved_meshes.clear();
    edits.unsaved_textures.clear();
    scene.unsaved_material_edits = false;
  }
  return changed;
}

}  // namespace vantolin::ui
