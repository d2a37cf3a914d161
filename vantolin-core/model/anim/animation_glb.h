// What the rest of the program calls to optimise an animation GLB, optimise the animations of a
// mesh result, or pose a rig in its rest pose.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/anim/report.h"
#include "vantolin-core/common/settings/animation_settings.h"

namespace vantolin::core {

struct AnimationGlbResult : OptimizeTotals {  // file_bytes_after is the length of `bytes`
  std::vector<std::uint8_t> bytes;            // with geometry unless stripGeometry
  std::vector<std::uint8_t> animation_bytes;  // the animations without geometry
  std::vector<ClipReport> clip_reports;       // in the run's order, an added bind pose last
  std::vector<std::string> left_out;          // the tracks `bytes` could not hold, each with its reason
};

// Every clip of `glb` optimised, optionally against a rig GLB; one message on failure.
Result<AnimationGlbResult> optimize_animation_glb(std::span<const std::uint8_t> glb,
                                                  std::optional<std::span<const std::uint8_t>> rig,
                                                  const AnimationOptimizeSettings& settings);

struct MeshAnimationSource {
  std::string name;  // shown in the log lines
  std::optional<std::vector<std::uint8_t>> rig;
  AnimationOptimizeSettings settings;
};

// Takes one owned line ("anim  …" on success, "WARN  …" on failure).
using LineSink = std::function<void(std::string)>;

// The animations of a GLB the mesh path just wrote, optimised with its geometry kept whatever
// the settings say. Never fails: on any problem it warns and gives back the input unchanged.
std::vector<std::uint8_t> optimize_animation_over_mesh(std::span<const std::uint8_t> glb,
                                                       const MeshAnimationSource& source, const LineSink& sink);

// A GLB of the rig file's nodes without geometry, with one animation "bind_pose": two keys,
// 0 and 1 / fps apart, holding every named joint's rest pose.
Result<std::vector<std::uint8_t>> make_bind_pose_glb(std::span<const std::uint8_t> rig, double fps);

}  // namespace vantolin::core
