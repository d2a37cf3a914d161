// The figures of an animation optimisation run: per track, per clip and for the whole run.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vantolin-core/model/anim/clip.h"
#include "vantolin-core/model/anim/decimate.h"
#include "vantolin-core/model/anim/verify.h"

namespace vantolin::core {

// One row per channel of an input clip.
struct TrackReport {
  std::string node_name;
  Interpolation interpolation;
  TargetPath path;
  std::uint64_t keys_before = 0;
  std::uint64_t keys_after = 0;    // of the matching output channel, 0 without one
  std::uint64_t bytes_before = 0;  // the input's size in the file
  std::uint64_t bytes_after = 0;   // the matching output channel's encoded size
  double error = 0;                // its verification error, 0 when not measured
  bool fixed = false;              // changed by root motion or the loop fix
  bool quantized = false;
  TrackStatus status = TrackStatus::Kept;
};

// How far a clip's end is from its start.
struct LoopGap {
  double rotation_deg = 0;
  double translation = 0;  // file units
};

struct ClipReport {
  std::string name;
  std::vector<TrackReport> tracks;
  std::uint64_t clip_index = 0;  // in the file; for the added bind pose, in the report
  double duration_before = 0;
  double duration_after = 0;
  std::uint64_t tracks_before = 0;
  std::uint64_t tracks_after = 0;
  std::uint64_t keys_before = 0;
  std::uint64_t keys_after = 0;
  std::uint64_t bytes_before = 0;
  std::uint64_t bytes_after = 0;
  double max_rotation_error = 0;     // degrees
  double max_translation_error = 0;  // file units
  LoopGap gap_before;
  LoopGap gap_after;
  double start_shift = 0;  // seconds
  bool added = false;      // the added bind-pose clip
};

struct ClipResult {
  std::string name;
  std::vector<AnimChannel> channels;  // what the clip is written with
  ClipReport report;
  std::optional<JsonValue> source;  // the animation it came from; none for the bind pose
};

// The run's figures, shared by the optimiser's report and the entry points' result.
struct OptimizeTotals {
  std::optional<std::string> root_name;  // none when root motion is kept or no root was found
  std::uint64_t file_bytes_before = 0;
  std::uint64_t file_bytes_after = 0;  // 0 until the file is written
  std::uint64_t clip_count = 0;
  std::uint64_t tracks_before = 0;
  std::uint64_t dead_tracks = 0;
  std::uint64_t collapsed_tracks = 0;
  std::uint64_t unassigned_tracks = 0;
  std::uint64_t removed_tracks = 0;
  std::uint64_t keys_before = 0;
  std::uint64_t keys_after = 0;
  std::uint64_t quantized_tracks = 0;
  std::uint64_t cubic_tracks = 0;
  std::uint64_t undecimated_tracks = 0;
  double rig_coverage = 0;
  double max_rotation_error = 0;
  double max_translation_error = 0;
  double rig_size = 0;
  bool has_meshes = false;
  bool geometry_stripped = false;
};

// The tracks the written file holds: dead, unassigned and removed tracks leave it, while a
// collapsed one stays with its one key. Never below 0.
std::uint64_t tracks_after(const OptimizeTotals& totals);

struct OptimizeReport : OptimizeTotals {
  std::vector<ClipResult> clips;  // in file order, the added bind pose last
};

// The largest end-to-start rotation (degrees) and translation distance of the channels that
// are not cubic spline and have two keys or more.
LoopGap loop_gap(std::span<const AnimChannel> channels);

// Times as 32-bit floats, values as 32-bit floats or, quantised, 16-bit integers.
std::uint64_t encoded_size(const AnimChannel& channel);

// What one processed clip's turn left for its report.
struct ClipTurn {
  std::span<const AnimChannel> input;    // the clip as read
  std::span<const AnimChannel> working;  // after the fixes
  const std::vector<bool>& removed;      // per channel
  const TrackPasses& passes;             // per kept channel, in kept order
  const ClipVerification& verification;  // per kept channel
  double start_shift = 0;
};

ClipReport clip_report(const ClipTurn& turn, std::string name, std::uint64_t clip_index);
ClipReport bind_pose_report(std::span<const AnimChannel> channels, std::string name, std::uint64_t clip_index);

// Adds a processed clip's figures to the run's (the bind pose adds only its keys after).
void add_to_totals(OptimizeTotals& totals, const ClipReport& clip);

}  // namespace vantolin::core
