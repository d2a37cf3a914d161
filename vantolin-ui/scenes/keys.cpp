// Scene key reduction as one undoable edit, the played span of a playback, and the per-mesh key report.
#include "vantolin-ui/scenes/keys.h"

#include <algorithm>
#include <cmath>

#include "foundation/number_text.h"
#include "vantolin-ui/scenes/history.h"
#include "vantolin-ui/scenes/store.h"

namespace vantolin::ui {

namespace {

// The pointer goes into the bundle's vector and holds only until meshes are added or removed.
core::BundleMesh* find_mesh(OpenScene& scene, std::string_view name) {
  auto& meshes = scene.bundle.meshes;
  auto it = std::find_if(meshes.begin(), meshes.end(), [&](const core::BundleMesh& m) { return m.id == name; });
  return it == meshes.end() ? nullptr : &*it;
}

std::uint64_t key_count(const qesh::QeshAnimation& animation) {
  std::uint64_t keys = 0;
  for (const qesh::QeshTrack& t : animation.tracks) keys += t.translationKeys.size() + t.rotationKeys.size();
  return keys;
}

// The second span must be at least as long as the first. NaN is unequal to itself, so values
// containing it count as different, while 0 and −0 count as equal.
bool same_values(std::span<const double> a, std::span<const double> b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

}  // namespace

ScenePlayback new_scene_playback(std::string mesh, std::optional<std::size_t> clip) {
  ScenePlayback playback;
  playback.mesh = std::move(mesh);
  playback.clip = clip;
  return playback;
}

// reduce_scene_keys stores a copy before it first changes a mesh; until then the model's own
// animation is the answer. Null means there is no such mesh, whereas a pointer to an empty
// optional means the mesh has no animation.
const std::optional<qesh::QeshAnimation>* animation_as_opened(const OpenScene& scene, std::string_view mesh) {
  if (auto kept = scene.animations_as_opened.find(std::string(mesh)); kept != scene.animations_as_opened.end())
    return &kept->second;
  const core::BundleMesh* found = find_scene_mesh(scene, mesh);
  return found ? &found->model.animation : nullptr;
}

// Folds the cases of no mesh and no animation into one null, so callers need a single test. The
// as_opened flag lets a playback show the keys from before reduction.
const qesh::QeshAnimation* playback_animation(const ScenePlayback& playback, const OpenScene& scene) {
  const core::BundleMesh* mesh = find_scene_mesh(scene, playback.mesh);
  if (!mesh) return nullptr;
  const std::optional<qesh::QeshAnimation>* animation =
      playback.as_opened ? animation_as_opened(scene, playback.mesh) : &mesh->model.animation;
  return animation && *animation ? &**animation : nullptr;
}

const qesh::QeshClip* playback_clip(const ScenePlayback& playback, const OpenScene& scene) {
  const core::BundleMesh* mesh = find_scene_mesh(scene, playback.mesh);
  // A clip index past the end is treated like no clip at all.
  if (!mesh || !playback.clip || *playback.clip >= mesh->model.clips.size()) return nullptr;
  return &mesh->model.clips[*playback.clip];
}

std::optional<double> playback_frame(const ScenePlayback& playback, const OpenScene& scene) {
  const qesh::QeshAnimation* animation = playback_animation(playback, scene);
  if (!animation) return std::nullopt;
  return core::qesh_frame_at_time(*animation, playback_clip(playback, scene), playback.time);
}

// Runs the whole chain for one moment: playback time to frame, frame to pose, pose to skin
// transforms, and those to moved vertices. It gives none as soon as the mesh, skeleton, converted
// mesh or animation is lacking, or when skinning fails.
std::optional<PosedSceneMesh> posed_scene_mesh(const ScenePlayback& playback, const OpenScene& scene) {
  const core::BundleMesh* mesh = find_scene_mesh(scene, playback.mesh);
  if (!mesh || !mesh->model.skeleton) return std::nullopt;
  auto draw = scene.draw_meshes.find(playback.mesh);
  if (draw == scene.draw_meshes.end() || !draw->second || !draw->second->mesh) return std::nullopt;
  const qesh::QeshAnimation* animation = playback_animation(playback, scene);
  if (!animation) return std::nullopt;
  const qesh::QeshClip* clip = playback_clip(playback, scene);
  const double frame = core::qesh_frame_at_time(*animation, clip, playback.time);
  const std::vector<core::QeshTransform> pose = core::sample_qesh_pose(*animation, clip, frame);
  const std::vector<core::QeshTransform> skins = core::qesh_skin_transforms(*mesh->model.skeleton, pose);
  std::optional<core::SkinnedVertices> posed = core::skin_qesh_mesh(mesh->model, *draw->second->mesh, skins);
  if (!posed) return std::nullopt;
  // Carries the id of the draw mesh the vertices were computed from.
  return PosedSceneMesh{std::move(*posed), draw->second->id};
}

// An exact comparison without tolerance, so the smallest change in a key counts.
bool animation_unchanged(std::span<const qesh::QeshTrack> a, std::span<const qesh::QeshTrack> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const qesh::QeshTrack& x = a[i];
    const qesh::QeshTrack& y = b[i];
    // Settles the key counts before the loops below, which index both tracks with the same k.
    if (x.translationDefaultMode != y.translationDefaultMode || x.rotationDefaultMode != y.rotationDefaultMode ||
        x.translationReserved != y.translationReserved || x.rotationReserved != y.rotationReserved ||
        x.translationKeys.size() != y.translationKeys.size() || x.rotationKeys.size() != y.rotationKeys.size())
      return false;
    for (std::size_t k = 0; k < x.translationKeys.size(); ++k) {
      const auto& p = x.translationKeys[k];
      const auto& q = y.translationKeys[k];
      if (p.frame != q.frame || p.mode != q.mode || p.rawMode != q.rawMode || !same_values(p.value, q.value))
        return false;
    }
    for (std::size_t k = 0; k < x.rotationKeys.size(); ++k) {
      const auto& p = x.rotationKeys[k];
      const auto& q = y.rotationKeys[k];
      if (p.frame != q.frame || p.mode != q.mode || p.rawMode != q.rawMode || !same_values(p.value, q.value))
        return false;
    }
  }
  return true;
}

bool same_animation(const std::optional<qesh::QeshAnimation>& a, const std::optional<qesh::QeshAnimation>& b) {
  // Two absent animations are the same; one absent and one present are not.
  if (!a || !b) return !a && !b;
  return a->frameRate == b->frameRate && a->totalFrameCount == b->totalFrameCount &&
         a->tracks.size() == b->tracks.size() && animation_unchanged(a->tracks, b->tracks);
}

// Each reduction starts from the animation as opened, not from the present one. Errors therefore
// do not add up over repeated runs, and a tighter tolerance after a loose one brings keys back.
std::optional<core::KeyReductionStats> reduce_scene_keys(OpenScene& scene, const std::string& mesh_name,
                                                         double translation_mm, double rotation_deg) {
  core::BundleMesh* mesh = find_mesh(scene, mesh_name);
  if (!mesh) return std::nullopt;
  // Inserts a copy only the first time and leaves an existing one alone. It must run before the
  // model's animation is replaced, or the reduced keys would be kept as the opened ones.
  auto kept = scene.animations_as_opened.try_emplace(mesh_name, mesh->model.animation).first;
  const std::optional<qesh::QeshAnimation>& opened = kept->second;
  // Without an animation or without frames there is nothing to reduce, and the caller gets none
  // instead of statistics.
  if (!opened || opened->totalFrameCount == 0) return std::nullopt;
  core::KeyReduction reduced =
      core::reduce_qesh_animation(*opened, mesh->model.clips, core::QeshTolerances{translation_mm, rotation_deg});
  std::optional<qesh::QeshAnimation> result(std::move(reduced.animation));
  // Compared with the present animation, so running the same tolerances twice adds no second undo
  // step. The statistics are returned all the same.
  if (same_animation(mesh->model.animation, result)) return reduced.stats;
  // The old animation is moved into the undo entry, which leaves the model free to take the new
  // one on the next line.
  scene_edit::Keys entry{mesh_name, std::move(mesh->model.animation)};
  mesh->model.animation = std::move(result);
  record_scene_edit(scene, std::move(entry));
  mark_mesh_edited(scene, mesh_name);
  return reduced.stats;
}

std::string key_reduction_summary(const core::KeyReductionStats& r) {
  const std::uint64_t before = r.translationKeysBefore + r.rotationKeysBefore;
  const std::uint64_t after = r.translationKeysAfter + r.rotationKeysAfter;
  // Guards the division when there were no keys. From 200 keys to 50 this gives (1 − 0.25) × 100 =
  // 75.
  const double percent =
      before == 0 ? 0.0 : std::round((1.0 - static_cast<double>(after) / static_cast<double>(before)) * 100.0);
  // One decimal place, so 1536 bytes read "1.5 KB".
  auto kb = [](std::uint64_t bytes) { return core::js_to_fixed(static_cast<double>(bytes) / 1024.0, 1) + " KB"; };
  // Rounding a tiny negative share gives −0, which the comparison with 0 turns into a plain 0.
  std::string text = std::to_string(before) + " → " + std::to_string(after) + " keys (" +
                     core::js_number_to_string(percent == 0 ? 0.0 : percent) + "% fewer), animation " +
                     kb(r.bytesBefore) + " → " + kb(r.bytesAfter) + "; at most " +
                     core::js_to_fixed(r.maxTranslationError, 3) + " mm and " +
                     core::js_to_fixed(r.maxRotationError, 3) + "° from the original";
  if (r.channelsLeftAlone != 0)
    text += "; " + std::to_string(r.channelsLeftAlone) + " channel(s) with BEZIER or CONSTANT keys left as they were";
  if (r.channelsKeptWhole != 0)
    text += "; " + std::to_string(r.channelsKeptWhole) + " channel(s) kept whole (over tolerance between frames)";
  return text;
}

std::string clip_label(const qesh::QeshClip* clip, const qesh::QeshAnimation* animation) {
  // The lowest bit of the clip's flags decides between "loops" and "holds"; the other bits are
  // ignored.
  if (clip)
    return clip->name + " (" + std::to_string(clip->startFrame) + "–" + std::to_string(clip->endFrame) + ", " +
           ((clip->flags & 1) ? "loops" : "holds") + ")";
  const std::uint32_t frames = animation ? animation->totalFrameCount : 0;
  // Frames are numbered from 0, so 100 frames read "0–99". Zero is handled apart because the count
  // is unsigned and subtracting 1 would wrap round to a huge number.
  return "whole timeline (0–" + std::to_string(frames == 0 ? 0 : frames - 1) + ", loops)";
}

// Gathers its figures from the model, the converted draw mesh and the animation kept as opened. A
// part that is absent leaves its fields at their defaults, and only an unknown mesh gives none.
std::optional<SceneMeshReport> scene_keys_report(const OpenScene& scene, std::string_view name) {
  const core::BundleMesh* mesh = find_scene_mesh(scene, name);
  if (!mesh) return std::nullopt;
  const qesh::QeshModel& model = mesh->model;
  SceneMeshReport report;
  report.name = std::string(name);
  report.file = mesh->file;
  report.corners = model.cornerCount;
  report.edges = model.edgeCount;
  report.sides = model.sideCount;
  // Counts the sides whose kind is 4.
  report.quads = static_cast<std::uint64_t>(std::count(model.sideKinds.begin(), model.sideKinds.end(), 4));
  if (auto draw = scene.draw_meshes.find(report.name);
      draw != scene.draw_meshes.end() && draw->second && draw->second->mesh) {
    report.triangles = draw->second->mesh->triangleCount;
    report.gpu_vertices = draw->second->mesh->vertexCount;
    report.split_ratio = draw->second->mesh->verticesPerCorner;
  }
  report.bones = model.skeleton ? model.skeleton->bones.size() : 0;
  for (const qesh::QeshClip& clip : model.clips) report.clip_names.push_back(clip.name);
  report.material_names = model.materials;
  if (model.animation) {
    report.keys_now = key_count(*model.animation);
    report.bytes_now = core::animation_size_estimate(*model.animation);
    report.frames = model.animation->totalFrameCount;
  }
  // Assumes no reduction first, then takes the count from the kept copy if there is one. A kept
  // copy without an animation counts as 0 keys.
  report.keys_as_opened = report.keys_now;
  if (auto kept = scene.animations_as_opened.find(report.name); kept != scene.animations_as_opened.end())
    report.keys_as_opened = kept->second ? key_count(*kept->second) : 0;
  report.has_uv = model.loopAttributes.get("UV") != nullptr;
  report.has_color = model.loopAttributes.get("Color") != nullptr;
  report.has_custom_normal = model.loopAttributes.get("Custom Normal") != nullptr;
  return report;
}

std::vector<std::string> animated_mesh_names(const OpenScene& scene) {
  std::vector<std::string> names;
  // Leaves out animations of zero frames, which reduce_scene_keys would turn down as well.
  for (const core::BundleMesh& mesh : scene.bundle.meshes)
    if (mesh.model.animation && mesh.model.animation->totalFrameCount > 0) names.push_back(mesh.id);
  return names;
}

// Serves undo and redo alike: the entry's animation goes into the model and the one it replaces
// comes back as the inverse, whose leads_to the caller fills in. The copy kept as opened is not
// touched, so later reductions still start from it.
scene_edit::Keys swap_scene_animation(OpenScene& scene, scene_edit::Keys entry, bool& found) {
  core::BundleMesh* mesh = find_mesh(scene, entry.mesh);
  found = mesh != nullptr;
  // The entry comes back unused; found is what tells the caller that it is not an inverse.
  if (!mesh) return entry;
  scene_edit::Keys inverse{entry.mesh, std::move(mesh->model.animation)};
  mesh->model.animation = std::move(entry.animation);
  mark_mesh_edited(scene, entry.mesh);
  return inverse;
}

}  // namespace vantolin::ui
