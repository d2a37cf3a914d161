// Which rig a clip plays on, and whether its settings leave the file as it is.
#include "vantolin-ui/animations/rig_resolve.h"

#include <algorithm>
#include <cmath>

namespace vantolin::ui {

namespace {

// Decides which rig a clip is posed on and whether its settings would alter its file, then uses
// both answers to say what an export writes. The animated node names are matched against each
// rig's joints to give a share from 0 to 1, and that share, the user's choice and the clip's own
// mesh settle the pick. The result is recomputed from the workspace on each call, so nothing here
// is cached or modified. Export compares the stored result's settings and rig with the present
// ones before handing out its bytes.
bool has_joint(const RigEntry& rig, const std::string& node, std::uint64_t hash) {
  if (rig.joint_index.size() != rig.joints.size()) return rig.joints.count(node) != 0;
  // The hash index is used only when it has as many entries as the joint set, and it must be
  // sorted by hash for this search. Names are still compared within a run of equal hashes, so a
  // collision cannot count as a match.
  auto it = std::lower_bound(rig.joint_index.begin(), rig.joint_index.end(), hash,
                             [](const auto& entry, std::uint64_t h) { return entry.first < h; });
  for (; it != rig.joint_index.end() && it->first == hash; ++it)
    if (it->second == node) return true;
  return false;
}

double coverage_of(const RigEntry& rig, std::span<const std::string> nodes, std::span<const std::uint64_t> hashes) {
  // Avoids dividing by zero: a clip that animates no nodes covers 0 of any rig.
  if (nodes.empty()) return 0;
  std::size_t found = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) found += has_joint(rig, nodes[i], hashes[i]) ? 1 : 0;
  // A name listed twice counts twice, both above and below the line. With 5 nodes of which 3 are
  // joints the share is 0.6, which just meets kRigCoverageNeeded.
  return static_cast<double>(found) / static_cast<double>(nodes.size());
}

std::vector<std::uint64_t> hashes_of(std::span<const std::string> nodes) {
  std::vector<std::uint64_t> out;
  out.reserve(nodes.size());
  for (const std::string& node : nodes) out.push_back(joint_hash(node));
  return out;
}

double coverage_of(const RigEntry& rig, std::span<const std::string> nodes) {
  return coverage_of(rig, nodes, hashes_of(nodes));
}

const RigEntry* listed(std::span<const RigEntry> rigs, const RigSource& source) {
  for (const RigEntry& rig : rigs)
    if (rig.source == source) return &rig;
  return nullptr;
}

}  // namespace

ClipQuery clip_query(const ClipEntry* clip) {
  if (!clip) return {};
  // The query only views the clip's node names, so it must not outlive the clip or a change to
  // that list. A null clip gives the default query, whose mesh value 2 means no clip.
  return {clip->summary.node_names, clip->id, static_cast<std::uint8_t>(clip->summary.has_meshes ? 1 : 0)};
}

RigPick resolve_clip_rig(std::span<const RigEntry> rigs, const std::optional<RigSource>& choice,
                         const ClipQuery& clip) {
  const bool no_clip = clip.mesh == 2;
  // A listed choice beats everything else, even a clip's own mesh and the coverage minimum. A
  // choice that is no longer listed falls through to the automatic pick.
  if (choice) {
    if (const RigEntry* chosen = listed(rigs, *choice))
      return {chosen->source, no_clip ? 0.0 : coverage_of(*chosen, clip.animated_nodes)};
  }
  if (no_clip) return {};
  if (clip.mesh == 1) {
    // A file with its own mesh plays on itself, never on another rig by itself.
    const RigEntry* own = listed(rigs, RigSource{RigSource::Kind::Clip, clip.id});
    if (!own) return {};
    return {own->source, coverage_of(*own, clip.animated_nodes)};
  }
  if (rigs.empty() || clip.animated_nodes.empty()) return {};
  const RigEntry* best = nullptr;
  double best_coverage = 0;
  // Hashed once here and reused for each rig, since only the joints differ between rounds.
  const std::vector<std::uint64_t> hashes = hashes_of(clip.animated_nodes);
  for (const RigEntry& rig : rigs) {
    const double coverage = coverage_of(rig, clip.animated_nodes, hashes);
    const bool equal = coverage == best_coverage && !std::isnan(coverage) && !std::isnan(best_coverage);
    // A tie goes to the earlier rig, unless only the later one has a skin. A rig with coverage 0
    // is never picked, because best is still null when it ties with the starting value.
    if (coverage > best_coverage || (equal && best && rig.has_skin && !best->has_skin)) {
      best = &rig;
      best_coverage = coverage;
    }
  }
  if (best && best_coverage >= kRigCoverageNeeded) return {best->source, best_coverage};
  // The best share is returned even without a rig: 5 of 10 nodes gives no rig and 0.5.
  return {std::nullopt, best_coverage};
}

RigPick clip_rig(const AnimationsWorkspace& animations, const ClipEntry* clip) {
  return resolve_clip_rig(animations.rigs, animations.rig_choice, clip_query(clip));
}

bool settings_leave_unchanged(const core::AnimationOptimizeSettings& s, bool rig_found, bool has_mesh) {
  if (s.decimate || s.collapse_constant || s.quantize_rotations || s.start_at_zero || s.drop_scale) return false;
  if (s.loop_fix != core::LoopFix::Off || s.root_motion != core::RootMotion::Keep) return false;
  // The rig-dependent passes do nothing without a rig.
  if (rig_found && (s.drop_unassigned_bones || s.drop_dead_tracks || s.add_bind_pose)) return false;
  return !(has_mesh && s.strip_geometry);
}

bool clip_settings_leave_unchanged(const AnimationsWorkspace& animations, const ClipEntry& clip) {
  const bool rig_found = clip_rig(animations, &clip).rig.has_value();
  return settings_leave_unchanged(clip.settings, rig_found, clip.summary.has_meshes);
}

bool clip_result_ready(const AnimationsWorkspace& animations, const ClipEntry& clip) {
  return clip_settings_leave_unchanged(animations, clip) || clip.result.has_value();
}

std::optional<std::vector<std::uint8_t>> clip_export_bytes(const ClipEntry& clip, const std::optional<RigSource>& rig) {
  // Tested before the result, so a leftover result is ignored once the settings change nothing. A
  // clip without bytes then gives an empty vector, not none.
  if (settings_leave_unchanged(clip.settings, rig.has_value(), clip.summary.has_meshes))
    return clip.bytes ? *clip.bytes : std::vector<std::uint8_t>{};
  if (!clip.result || !clip.result->output) return std::nullopt;
  // An older result (say, before a failed re-run) would be written under the wrong settings.
  if (!(clip.result->run == ClipRun{clip.settings, rig})) return std::nullopt;
  return clip.result->output->bytes;
}

std::vector<std::string> clip_export_left_out(const ClipEntry& clip, const std::optional<RigSource>& rig) {
  if (settings_leave_unchanged(clip.settings, rig.has_value(), clip.summary.has_meshes)) return {};
  // The same tests as in clip_export_bytes, so the list belongs to the bytes that function
  // returns. An empty list can also mean there is no matching result.
  if (!clip.result || !clip.result->output || !(clip.result->run == ClipRun{clip.settings, rig})) return {};
  return clip.result->output->left_out;
}

SharedBytes rig_glb(const AnimationsWorkspace& animations, const RigSource& source) {
  if (source.kind == RigSource::Kind::Clip) {
    const ClipEntry* clip = find_clip(animations, source.id);
    return clip ? clip->bytes : nullptr;
  }
  for (const ModelRig& model : animations.model_rigs)
    if (model.model_id == source.id) return model.glb;
  return nullptr;
}

std::optional<std::string> rig_name(const AnimationsWorkspace& animations, const RigSource& source) {
  if (const RigEntry* rig = listed(animations.rigs, source)) return rig->name;
  return std::nullopt;
}

}  // namespace vantolin::ui
