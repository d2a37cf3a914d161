// Key reduction of a scene mesh's animation, always from the animation as opened, and what a playback plays.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "qesh/model.h"
#include "vantolin-core/model/qesh/anim_reduce.h"
#include "vantolin-core/model/qesh/pose.h"
#include "vantolin-ui/scenes/store.h"
#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

// A playback of the mesh: playing from 0, no input time yet, the current animation.
ScenePlayback new_scene_playback(std::string mesh, std::optional<std::size_t> clip);

// The mesh's kept entry when it was ever reduced (which may be none), else its current animation.
const std::optional<qesh::QeshAnimation>* animation_as_opened(const OpenScene& scene, std::string_view mesh);

// What the playback plays: the animation as opened with `as_opened`, else the current one; none without.
const qesh::QeshAnimation* playback_animation(const ScenePlayback& playback, const OpenScene& scene);
// The played clip when its index is in range.
const qesh::QeshClip* playback_clip(const ScenePlayback& playback, const OpenScene& scene);
// The fractional frame at the playback's time; none without an animation.
std::optional<double> playback_frame(const ScenePlayback& playback, const OpenScene& scene);

// Posed vertices of the played mesh and the draw mesh id they pose; none at the first missing piece.
struct PosedSceneMesh {
  core::SkinnedVertices vertices;
  std::uint64_t draw_id = 0;
};
std::optional<PosedSceneMesh> posed_scene_mesh(const ScenePlayback& playback, const OpenScene& scene);

// Same flags, key counts, frames, tags and values (a NaN never equals); the lists have equal length.
bool animation_unchanged(std::span<const qesh::QeshTrack> a, std::span<const qesh::QeshTrack> b);
// Both there with the same rate, frame count and tracks, or both missing.
bool same_animation(const std::optional<qesh::QeshAnimation>& a, const std::optional<qesh::QeshAnimation>& b);

// Reduces from the animation as opened; one undoable edit when the result differs from the current
// animation. None for a missing mesh, or one with no animation or no frames as opened.
std::optional<core::KeyReductionStats> reduce_scene_keys(OpenScene& scene, const std::string& mesh,
                                                         double translation_mm, double rotation_deg);

// "{before} → {after} keys ({}% fewer), animation {} KB → {} KB; at most {} mm and {}° from the original" and
// the counts of channels left alone or kept whole.
std::string key_reduction_summary(const core::KeyReductionStats& report);

// "{name} ({start}–{end}, loops|holds)", or "whole timeline (0–{last}, loops)" without a clip.
std::string clip_label(const qesh::QeshClip* clip, const qesh::QeshAnimation* animation);

struct SceneMeshReport {
  std::string name;
  std::string file;
  std::uint64_t corners = 0;
  std::uint64_t edges = 0;
  std::uint64_t sides = 0;
  std::uint64_t quads = 0;
  std::uint64_t triangles = 0;
  std::uint64_t gpu_vertices = 0;
  double split_ratio = 0;
  std::uint64_t bones = 0;
  std::vector<std::string> clip_names;
  std::vector<std::string> material_names;  // of the QESH model
  std::uint64_t keys_now = 0;
  std::uint64_t bytes_now = 0;
  std::uint64_t keys_as_opened = 0;
  std::uint32_t frames = 0;
  bool has_uv = false;
  bool has_color = false;
  bool has_custom_normal = false;
};
std::optional<SceneMeshReport> scene_keys_report(const OpenScene& scene, std::string_view mesh);

// The meshes whose current animation has frames, in the scene's mesh order.
std::vector<std::string> animated_mesh_names(const OpenScene& scene);

// Puts a recorded animation back and gives the edit that takes it back again.
scene_edit::Keys swap_scene_animation(OpenScene& scene, scene_edit::Keys entry, bool& found);

}  // namespace vantolin::ui
