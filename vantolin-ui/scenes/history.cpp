// Recording scene changes and stepping through them.
#include "vantolin-ui/scenes/history.h"

#include <algorithm>
#include <utility>

#include "vantolin-core/model/qesh/mesh.h"
#include "vantolin-ui/scenes/keys.h"
#include "vantolin-ui/scenes/store.h"

namespace vantolin::ui {

void record_scene_edit(OpenScene& scene, SceneEdit entry) {
  std::vector<SceneEdit>& undo = scene.edits.undo;
  if (undo.size() >= kSceneUndoSteps) undo.erase(undo.begin(), undo.begin() + (undo.size() - kSceneUndoSteps + 1));
  undo.push_back(std::move(entry));
  scene.edits.redo.clear();
}

void record_material_edit(OpenScene& scene, std::optional<std::uint64_t> merge_token, const std::string& material,
                          const std::string& key, core::MaterialValue previous) {
  bool merged = false;
  if (merge_token && !scene.edits.undo.empty())
    if (const auto* last = std::get_if<scene_edit::Material>(&scene.edits.undo.back()))
      merged = last->merge_token == merge_token && last->material == material && last->key == key;
  if (merged) scene.edits.redo.clear();
  else record_scene_edit(scene, scene_edit::Material{merge_token, material, key, std::move(previous)});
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
    from.push_back(std::move(entry));
    return std::nullopt;
  }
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
  scene_edit::Uv inverse{std::nullopt, entry.mesh, std::move(map->corner_uvs), std::move(map->vertex_uvs)};
  map->corner_uvs = std::move(entry.corner_uvs);
  map->vertex_uvs = std::move(entry.vertex_uvs);
  mesh->model = std::move(*model);
  scene.draw_meshes[entry.mesh] = make_scene_draw_mesh(std::move(*triangles));
  scene.edits.unsaved_meshes.insert(entry.mesh);
  scene.edits.edited_meshes.insert(entry.mesh);
  if (entry.texels)
    if (auto grid = scene.paint_grids.find(entry.texels->first); grid != scene.paint_grids.end())
      if (std::optional<core::TexelPatch> back = core::apply_texel_patch(grid->second, entry.texels->second)) {
        inverse.texels.emplace(entry.texels->first, std::move(*back));
        scene_texels_changed(scene, entry.texels->first);
      }
  scene.edit_count += 1;
  scene.revision += 1;
  to.push_back(std::move(inverse));
  return entry.mesh;
}

}  // namespace

std::optional<std::string> step_scene_history(OpenScene& scene, bool undo) {
  std::vector<SceneEdit>& from = undo ? scene.edits.undo : scene.edits.redo;
  std::vector<SceneEdit>& to = undo ? scene.edits.redo : scene.edits.undo;
  if (from.empty()) return std::nullopt;
  SceneEdit entry = std::move(from.back());
  from.pop_back();
  if (auto* material = std::get_if<scene_edit::Material>(&entry))
    return step_material(scene, std::move(*material), from, to);
  if (auto* keys = std::get_if<scene_edit::Keys>(&entry)) {
    // A mesh that is gone takes nothing back; the entry is dropped as a vanished material's is.
    bool found = false;
    scene_edit::Keys inverse = swap_scene_animation(scene, std::move(*keys), found);
    if (!found) return std::nullopt;
    std::string mesh = inverse.mesh;
    to.push_back(std::move(inverse));
    return mesh;
  }
  return step_uv(scene, std::move(std::get<scene_edit::Uv>(entry)), from, to);
}

}  // namespace vantolin::ui
