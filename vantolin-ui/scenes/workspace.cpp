// The open scene built from a loaded bundle, its unsaved-change queries, and the playback clock.
#include "vantolin-ui/scenes/workspace.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "vantolin-core/model/scene/texture_edit.h"
#include "vantolin-ui/view3d/viewer.h"

namespace vantolin::ui {

namespace {

// Takes a new draw id at each call, so changed pixels do not go under the id of the old ones.
SceneTextureDraw texture_draw(const zorb::ZorbImage& image) {
  return SceneTextureDraw{std::make_shared<const std::vector<std::uint8_t>>(image.to_rgba()), next_draw_resource_id(),
                          image.width, image.height};
}

}  // namespace

std::shared_ptr<const SceneDrawMesh> make_scene_draw_mesh(core::QeshTriangleMesh mesh) {
  // Slots are numbered from 0, so the count is the largest number plus one: triangles on 0, 3 and
  // 1 give 4, although slot 2 is unused. The count is taken before the mesh is moved away.
  std::size_t slots = 1;
  for (std::uint16_t s : mesh.triangleMaterials) slots = std::max<std::size_t>(slots, std::size_t{s} + 1);
  return std::make_shared<const SceneDrawMesh>(
      SceneDrawMesh{std::make_shared<const core::QeshTriangleMesh>(std::move(mesh)), next_draw_resource_id(), slots});
}

// A mesh that cannot be triangulated is reported and skipped: it stays in bundle.meshes without an
// entry in draw_meshes, so a lookup there can fail. The bundle is moved after both loops have read
// it.
std::pair<OpenScene, std::vector<std::string>> OpenScene::from_bundle(core::LoadedBundle bundle, std::string folder,
                                                                      std::string name,
                                                                      std::vector<std::string> files) {
  OpenScene scene;
  std::vector<std::string> failures;
  for (const core::BundleMesh& mesh : bundle.meshes) {
    auto triangles = core::qesh_to_triangle_mesh(mesh.model);
    if (!triangles) {
      failures.push_back(mesh.id + ": " + triangles.error());
      continue;
    }
    scene.draw_meshes[mesh.id] = make_scene_draw_mesh(std::move(*triangles));
  }
  // Ids are taken in slot order; of slots sharing an id the last in sorted order stays.
  std::vector<std::pair<std::string, SceneTextureDraw>> textures;
  for (const core::BundleTexture& slot : bundle.textures) textures.emplace_back(slot.id, texture_draw(slot.image));
  // The sort must be stable: slots a, b, a become a, a, b with the third slot still behind the
  // first, so its image is the one the map keeps.
  std::stable_sort(textures.begin(), textures.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [id, draw] : textures) scene.draw_textures[id] = std::move(draw);
  scene.bundle = std::move(bundle);
  scene.folder = std::move(folder);
  scene.name = std::move(name);
  scene.files = std::move(files);
  return {std::move(scene), std::move(failures)};
}

bool has_unsaved_changes(const OpenScene& scene) {
  return !scene.edits.unsaved_meshes.empty() || !scene.edits.unsaved_textures.empty() || scene.unsaved_material_edits;
}

// mark_scene_saved leaves these three alone, so this stays true after a save while
// has_unsaved_changes turns false.
bool edited_since_opening(const OpenScene& scene) {
  return !scene.edits.edited_indexed_textures.empty() || !scene.edits.edited_meshes.empty() || scene.material_edits;
}

std::string scene_display_name(const OpenScene& scene) {
  const std::string& name = scene.bundle.document.manifest.scene_name;
  return name.empty() ? scene.name : name;
}

std::string scene_group_key(const OpenScene& scene) { return "scene:" + scene.folder; }

void mark_scene_saved(OpenScene& scene) {
  scene.edits.unsaved_meshes.clear();
  scene.edits.unsaved_textures.clear();
  scene.unsaved_material_edits = false;
  scene.edits.saved_state = scene.edits.state;
}

void mark_change_outside_history(OpenScene& scene) { scene.edits.saved_state.reset(); }

// The draw texture, the pending file and the edit count change after the last refusal. The bytes
// are moved once read_zorb_texture has read them, and the raised edit count makes
// update_scene_draw_list build again.
bool adopt_texture_bytes(OpenScene& scene, const std::string& texture_id, core::BundleBytes bytes) {
  auto& slots = scene.bundle.textures;
  auto slot =
      std::find_if(slots.begin(), slots.end(), [&](const core::BundleTexture& t) { return t.id == texture_id; });
  if (slot == slots.end()) return false;
  auto pending = scene.pending_files.find(slot->file);
  if (pending == scene.pending_files.end()) return false;
  if (!core::read_zorb_texture(scene.bundle, texture_id, bytes)) return false;
  scene.draw_textures[texture_id] = texture_draw(slot->image);
  pending->second = std::move(bytes);
  scene.edit_count += 1;
  return true;
}

double playback_duration(const ScenePlayback& playback, const OpenScene& scene) {
  const auto& meshes = scene.bundle.meshes;
  auto mesh =
      std::find_if(meshes.begin(), meshes.end(), [&](const core::BundleMesh& m) { return m.id == playback.mesh; });
  if (mesh == meshes.end()) return 0;
  const std::optional<qesh::QeshAnimation>* animation = &mesh->model.animation;
  // A mesh with no kept entry plays its current animation; a kept entry that holds none gives a
  // duration of 0.
  if (playback.as_opened) {
    if (auto kept = scene.animations_as_opened.find(playback.mesh); kept != scene.animations_as_opened.end())
      animation = &kept->second;
  }
  if (!*animation || (*animation)->frameRate == 0) return 0;
  const double rate = (*animation)->frameRate;
  // Both ends are played: frames 10 to 39 at 30 per second last (29 + 1) / 30 = 1 second, and an
  // end before the start counts as one frame. A clip index past the end falls through to the whole
  // timeline.
  if (playback.clip && *playback.clip < mesh->model.clips.size()) {
    const qesh::QeshClip& clip = mesh->model.clips[*playback.clip];
    return (static_cast<double>(std::max(clip.startFrame, clip.endFrame) - clip.startFrame) + 1) / rate;
  }
  const std::uint32_t total = (*animation)->totalFrameCount;
  // A total of 0 is kept apart because 0 - 1 would wrap round; it lasts one frame, as a total of 1
  // does.
  return (static_cast<double>(total == 0 ? 0 : total - 1) + 1) / rate;
}

std::size_t unsaved_edit_count(const ScenesWorkspace& scenes) {
  if (!scenes.scene) return 0;
  const OpenScene& scene = *scenes.scene;
  return scene.edits.unsaved_meshes.size() + scene.edits.unsaved_textures.size() +
         (scene.unsaved_material_edits ? 1 : 0);
}

void advance_scene_playback(ScenesWorkspace& scenes, double now) {
  if (!scenes.scene || !scenes.playback) return;
  ScenePlayback& playback = *scenes.playback;
  const double dt = playback.last_input_time ? now - *playback.last_input_time : 0.0;
  // Stored before the early returns, so time spent paused or scrubbing is not added in one jump
  // when the playback goes on.
  playback.last_input_time = now;
  if (playback.scrub_resume) return;
  const double duration = playback_duration(playback, *scenes.scene);
  if (!std::isfinite(dt) || dt <= 0 || !(duration > 0) || !playback.playing) return;
  // At 2.9 s of a 3 s span, a step of 0.3 s leads to 0.2 s.
  playback.time = std::fmod(playback.time + dt, duration);
}

}  // namespace vantolin::ui
