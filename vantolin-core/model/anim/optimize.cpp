// The animation optimiser: every clip of a file fixed, reduced and measured in one run.
#include "vantolin-core/model/anim/optimize.h"

#include <set>
#include <string>

#include "vantolin-core/model/anim/fix.h"
#include "vantolin-core/model/anim/js_value.h"

namespace vantolin::core {
namespace {

// Each clip is worked on as a private copy of its channels: the fixes change the copy, the
// reduction passes read the surviving channels through pointers into it, and verification compares
// their output with those same fixed channels. The report is built from all stages before the
// output moves into the result. optimize_clips chooses one root node for the whole file before the
// clip loop, then adds each clip's figures to the totals as it goes. The bind pose comes last
// because its name must not clash with the clips already in the report.
constexpr double kBindPoseFps = 30.0;

// Counts distinct node names, so a node with three channels weighs as much as one with a single
// channel: 4 names of which the rig knows 3 give 0.75. Clips without any channel names give 0
// rather than 0 / 0.
double rig_coverage(std::span<const AnimClip> clips, const Rig& rig) {
  std::set<std::string> names;
  for (const AnimClip& clip : clips) {
    for (const AnimChannel& c : clip.channels) names.insert(c.node_name);
  }
  if (names.empty()) return 0;
  std::size_t known = 0;
  for (const std::string& name : names) known += rig.node_by_name.count(name);
  return static_cast<double>(known) / static_cast<double>(names.size());
}

// The share of the clip the blend eases, within 0.05..0.5 (NaN passes through).
double clamp_blend(double share) { return share < 0.05 ? 0.05 : share > 0.5 ? 0.5 : share; }

// Tries base, then base_2, base_3 and so on. Only clips already in the report count as taken, so
// call it after they are all added.
std::string unused_name(const std::vector<ClipResult>& clips, const std::string& base) {
  auto taken = [&](const std::string& name) {
    for (const ClipResult& c : clips) {
      if (c.name == name) return true;
    }
    return false;
  };
  if (!taken(base)) return base;
  for (std::uint64_t n = 2;; ++n) {
    std::string name = base + "_" + std::to_string(n);
    if (!taken(name)) return name;
  }
}

ClipResult optimize_one(const AnimClip& clip, std::uint64_t clip_index, const Rig* rig,
                        const AnimationOptimizeSettings& settings, const std::optional<RootNode>& root) {
  std::vector<AnimChannel> working = clip.channels;
  // The shift runs first, so the duration and the loop's ease point below are measured on the
  // shifted times.
  const double start_shift = settings.start_at_zero ? shift_to_zero(working) : 0;
  if (root) hold_root_motion(working, root->node, settings.root_motion);

  std::vector<bool> removed(working.size(), false);
  std::vector<const AnimChannel*> kept;
  double duration = 0;
  for (std::size_t i = 0; i < working.size(); ++i) {
    removed[i] = settings.drop_scale && working[i].path.is<TargetPath::Scale>();
    if (removed[i]) continue;
    // These pointers lead into working, which must not be resized from here on. The loop fix below
    // still edits the same channels, so the passes see its result.
    kept.push_back(&working[i]);
    // Dropped scale tracks were skipped above, so one that ends later than the rest does not
    // lengthen the clip.
    if (!working[i].times.empty()) duration = js_max(duration, working[i].times.back());
  }
  if (settings.loop_fix != LoopFix::Off && duration > 0) {
    // The last argument is the time at which the blend share begins: 2 s with a share of 0.25
    // gives 1.5 s.
    fix_loop(working, removed, settings.loop_fix, duration, duration * (1 - clamp_blend(settings.loop_blend)));
  }

  TrackPasses passes = run_track_passes(kept, rig, settings, duration);
  const ClipVerification verification = verify_clip(kept, passes.output, rig, passes.dead);
  const ClipTurn turn{clip.channels, working, removed, passes, verification, start_shift};
  // turn refers to passes and working without owning them, so the report must be finished before
  // passes.output is moved out below.
  ClipReport report = clip_report(turn, clip.name, clip_index);
  return ClipResult{clip.name, std::move(passes.output), std::move(report), clip.source};
}

}  // namespace

OptimizeReport optimize_clips(const ClipFile& file, const Rig* rig, const AnimationOptimizeSettings& settings) {
  OptimizeReport report;
  report.file_bytes_before = file.glb_length;
  report.has_meshes = file.has_meshes;
  report.geometry_stripped = file.has_meshes && settings.strip_geometry;
  if (rig) {
    report.rig_size = rig->size;
    report.rig_coverage = rig_coverage(file.clips, *rig);
  }
  std::optional<RootNode> root;
  if (settings.root_motion != RootMotion::Keep) {
    root = choose_root_node(file.root, file.clips, settings.root_bone);
    if (root) report.root_name = root->name;
  }

  for (std::size_t i = 0; i < file.clips.size(); ++i) {
    // A clip without channels gets no result, yet i still counts it, so clip_index stays the
    // position in the file.
    if (file.clips[i].channels.empty()) continue;
    report.clips.push_back(optimize_one(file.clips[i], i, rig, settings, root));
    add_to_totals(report, report.clips.back().report);
  }

  if (rig && settings.add_bind_pose) {
    std::vector<AnimChannel> channels = bind_pose_channels(*rig, file.root, kBindPoseFps);
    if (!channels.empty()) {
      std::string name = unused_name(report.clips, "bind_pose");
      ClipReport clip = bind_pose_report(channels, name, report.clips.size());
      report.clips.push_back(ClipResult{std::move(name), std::move(channels), std::move(clip), std::nullopt});
      add_to_totals(report, report.clips.back().report);
    }
  }
  report.clip_count = report.clips.size();
  return report;
}

}  // namespace vantolin::core
