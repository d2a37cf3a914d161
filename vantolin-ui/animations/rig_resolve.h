// Which rig a clip plays on, and whether its settings leave the file as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vantolin-core/common/settings/animation_settings.h"
#include "vantolin-ui/animations/workspace.h"

namespace vantolin::ui {

// A rig needs at least this share of the clip's animated nodes among its joints.
inline constexpr double kRigCoverageNeeded = 0.6;

struct ClipQuery {
  std::span<const std::string> animated_nodes;
  std::uint64_t id = 0;
  std::uint8_t mesh = 2;  // 0 the file has no mesh, 1 it has one, 2 no clip
};

struct RigPick {
  std::optional<RigSource> rig;
  double coverage = 0;
};

ClipQuery clip_query(const ClipEntry* clip);

RigPick resolve_clip_rig(std::span<const RigEntry> rigs, const std::optional<RigSource>& choice, const ClipQuery& clip);

// The rig of this clip with the workspace's candidates and choice.
RigPick clip_rig(const AnimationsWorkspace& animations, const ClipEntry* clip);

bool settings_leave_unchanged(const core::AnimationOptimizeSettings& settings, bool rig_found, bool has_mesh);
bool clip_settings_leave_unchanged(const AnimationsWorkspace& animations, const ClipEntry& clip);

// The settings leave it unchanged, or its result exists.
bool clip_result_ready(const AnimationsWorkspace& animations, const ClipEntry& clip);

// What writing the clip would write: its own bytes when the settings leave it unchanged, else the
// result made with exactly its current settings and rig; none otherwise.
std::optional<std::vector<std::uint8_t>> clip_export_bytes(const ClipEntry& clip, const std::optional<RigSource>& rig);
// The tracks those bytes lack because a file cannot hold them, each with its reason.
std::vector<std::string> clip_export_left_out(const ClipEntry& clip, const std::optional<RigSource>& rig);

// The bytes of a rig candidate: the clip file's for a clip, the Models GLB for a model.
SharedBytes rig_glb(const AnimationsWorkspace& animations, const RigSource& source);
// The candidate's name, or none when it is not listed.
std::optional<std::string> rig_name(const AnimationsWorkspace& animations, const RigSource& source);

}  // namespace vantolin::ui
