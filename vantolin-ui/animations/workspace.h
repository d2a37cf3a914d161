// The Animations workspace state: open clips, rigs, playback and the animations remote.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-core/common/settings/animation_settings.h"
#include "vantolin-ui/animations/jobs.h"
#include "vantolin-ui/models/workspace.h"
#include "vantolin-ui/requests.h"

namespace vantolin::ui {

struct ClipEntry {
  std::uint64_t id = 0;
  std::string name;
  std::string source;  // identifies the file the clip was opened from
  core::AnimationOptimizeSettings settings;
  std::optional<std::string> path;  // set when the clip was opened from a file
  std::uint64_t generation = 0;     // +1 whenever its settings change
  std::optional<double> rerun_at;   // re-run once the workspace's time has passed it
  bool has_own_mesh = false;
  bool rerun = false;
  bool optimize_in_flight = false;
  // Figures of the reports.
  std::uint64_t bytes_before = 0;
  std::uint64_t bytes_after = 0;
  std::uint64_t keys_before = 0;
  std::uint64_t keys_after = 0;
  std::uint64_t animations = 0;
};

struct RigEntry {
  std::string name;
};

struct AnimationsWorkspace {
  AnimationsWorkspace(AnimationsRemote animations, std::shared_ptr<const core::DracoCodec> draco);

  std::vector<ClipEntry> clips;
  std::optional<std::uint64_t> selected;
  bool preview_playing = false;
  double time = 0;  // the workspace's current time, seconds
  std::vector<RigEntry> rigs;
  std::map<JobKey, bool> rig_reads;  // rig reads asked of the worker: answered or not
  bool export_in_progress = false;
  AnimationsRemote remote;
  std::shared_ptr<const core::DracoCodec> draco;
  std::uint64_t next_request_id = kAnimationsRequestStart;
  std::optional<std::uint64_t> add_clips_pending;
  ViewerState viewer;
};

// The name of the rig the selected clip plays on, or none.
std::optional<std::string> selected_clip_rig(const AnimationsWorkspace& animations);

// One record per clip that carries its own mesh and has a reduction pass or fix switched on.
std::vector<AnimationHandover> collect_animation_handovers(const AnimationsWorkspace& animations);

}  // namespace vantolin::ui
