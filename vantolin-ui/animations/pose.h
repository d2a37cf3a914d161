// Posing a rig by a clip on the CPU: track sampling, rotation blends, local poses and skinning.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vantolin-ui/animations/preview_clips.h"
#include "vantolin-ui/animations/rig_model.h"
#include "vantolin-ui/view3d/records.h"

namespace vantolin::ui {

struct Pose {
  std::vector<Mat4> locals;
  std::vector<std::optional<std::vector<double>>> weights;  // animated morph weights per node
};

struct TrackBinding {
  bool bound = false;
  std::uint64_t node = 0;
};

Pose rest_pose(const RigNodes& rig);
// Translation × rotation × scale.
Mat4 compose_trs(const RestTransform& t);
// What a track moves of its node: its translation, rotation or scale (each with its own number of
// components), its morph weights, or nothing the pose takes.
enum class TrackTarget : std::uint8_t { None, Translation, Rotation, Scale, Weights };
TrackTarget track_target(const PreviewTrack& track);
// A translation, rotation or scale value (`value` holds its components) set into the transform;
// false, and the transform untouched, for weights and nothing.
bool set_track_value(TrackTarget target, std::span<const double> value, RestTransform& transform);
// The time wraps into [0, duration) for a clip longer than 0; no clip gives the rest pose.
Pose evaluate_pose(const RigNodes& rig, bool by_index, double time, const PreviewClip* clip);
std::vector<TrackBinding> map_tracks_to_nodes(const PreviewClip& clip, std::span<const std::string> names,
                                              bool by_index);
Pose sample_local_pose(const RigNodes& rig, const PreviewClip& clip, std::span<const TrackBinding> bindings,
                       double time);

// Writes the track's components at `time` into `out`; nothing without keys or room.
void sample_track(const PreviewTrack& track, double time, std::span<double> out);
void slerp_quat(std::span<const double> q0, std::span<const double> q1, double t, std::span<double> out);
std::array<double, 4> crossfade_quat(const std::array<double, 4>& q0, const std::array<double, 4>& q1, double t);

// The mesh id is left for the caller.
PosedVertices skin_vertices(const DrawVertices& mesh, std::span<const Mat4> world,
                            const std::optional<std::vector<double>>& weights);

}  // namespace vantolin::ui
