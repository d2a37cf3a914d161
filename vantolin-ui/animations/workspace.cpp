// The Animations workspace state and the operations that change it outside the per-frame update.
#include "vantolin-ui/animations/workspace.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/fnv1a.h"
#include "vantolin-ui/animations/rig_resolve.h"

namespace vantolin::ui {

AnimationsWorkspace::AnimationsWorkspace(AnimationsRemote animations, std::shared_ptr<const core::DracoCodec> codec)
    : remote(std::move(animations)), draco(std::move(codec)) {}

// The pointer leads into the clips vector: adding or closing a clip can invalidate it, so keep the
// id across such calls and look it up again.
ClipEntry* find_clip(AnimationsWorkspace& animations, std::uint64_t id) {
  for (ClipEntry& clip : animations.clips)
    if (clip.id == id) return &clip;
  return nullptr;
}

const ClipEntry* find_clip(const AnimationsWorkspace& animations, std::uint64_t id) {
  for (const ClipEntry& clip : animations.clips)
    if (clip.id == id) return &clip;
  return nullptr;
}

void schedule_rerun(AnimationsWorkspace& animations, ClipEntry& clip) {
  // With the 0.2 delay, edits at 10.0 and 10.1 end with a due time of 10.3.
  clip.job.schedule(animations.now + kClipRerunDelay);
}

void set_clip_settings(AnimationsWorkspace& animations, std::uint64_t id, core::AnimationOptimizeSettings settings) {
  ClipEntry* clip = find_clip(animations, id);
  if (!clip) return;
  // Nothing is compared, so setting equal settings schedules a rerun as well.
  clip->settings = std::move(settings);
  schedule_rerun(animations, *clip);
}

std::uint64_t apply_settings_to_all_clips(AnimationsWorkspace& animations,
                                          const core::AnimationOptimizeSettings& settings) {
  std::vector<std::uint64_t> ids;
  for (const ClipEntry& clip : animations.clips) ids.push_back(clip.id);
  // Each call takes its own copy before assigning, so settings may even refer to the settings of
  // one of these clips.
  for (std::uint64_t id : ids) set_clip_settings(animations, id, settings);
  return ids.size();
}

// Everything keyed by the clip goes with it: the selection, its loaded rig and its place among the
// rigs. Other clips that used it as their rig are noticed by follow_rigs on the next update.
void close_clip(AnimationsWorkspace& animations, std::uint64_t id) {
  auto it =
      std::find_if(animations.clips.begin(), animations.clips.end(), [&](const ClipEntry& c) { return c.id == id; });
  if (it == animations.clips.end()) return;
  animations.clips.erase(it);
  if (animations.selected == id) animations.selected.reset();
  animations.rig_models.erase(RigSource{RigSource::Kind::Clip, id});
  rebuild_rigs(animations);
}

std::uint64_t joint_hash(std::string_view name) { return core::fnv1a_64(name); }

RigEntry indexed_rig(RigSource source, std::string name, std::set<std::string> joints, bool has_skin) {
  RigEntry rig{source, std::move(name), std::move(joints), has_skin, {}};
  rig.joint_index.reserve(rig.joints.size());
  for (const std::string& joint : rig.joints) rig.joint_index.emplace_back(joint_hash(joint), joint);
  // Ordered by hash and then by name, so the index can be searched by hash and names with equal
  // hashes sit side by side.
  std::sort(rig.joint_index.begin(), rig.joint_index.end());
  return rig;
}

// Builds the whole list anew from clips and model_rigs, so it has to run after either changes in a
// way that affects the rigs.
void rebuild_rigs(AnimationsWorkspace& animations) {
  std::vector<RigEntry> rigs;
  std::set<std::string> keys;
  for (const ClipEntry& clip : animations.clips) {
    // A clip without a mesh offers no rig and hides no model either.
    if (!clip.summary.has_meshes) continue;
    rigs.push_back(indexed_rig({RigSource::Kind::Clip, clip.id}, clip.name, clip.node_names, clip.summary.has_skins));
    keys.insert(clip.content_key);
  }
  // Each clip with its mesh hides one Models rig of the same content.
  for (const ModelRig& model : animations.model_rigs) {
    if (auto hidden = keys.find(model.label); hidden != keys.end()) {
      // The key is used up by the first match: with one such clip and two models of the same
      // content, the second model is still listed. Since keys is a set, two clips of equal content
      // hide one model between them.
      keys.erase(hidden);
      continue;
    }
    rigs.push_back(indexed_rig({RigSource::Kind::Model, model.model_id}, model.name, model.node_names, model.has_skin));
  }
  animations.rigs = std::move(rigs);
  if (animations.rig_choice) {
    const bool listed = std::any_of(animations.rigs.begin(), animations.rigs.end(),
                                    [&](const RigEntry& r) { return r.source == *animations.rig_choice; });
    // A choice that is no longer listed falls back to automatic.
    if (!listed) animations.rig_choice.reset();
  }
}

void seek_preview(AnimationsWorkspace& animations, double t) {
  animations.playing = false;
  // Negative and NaN times both fail the comparison and become 0.
  double at = t > 0 ? t : 0;
  const SelectedClips sides = selected_clip_results(animations);
  const double before = sides.before ? sides.before->duration : 0;
  const double after = sides.after ? sides.after->duration : 0;
  // NaN compares false, so a NaN after side yields the before side.
  const double longest = after > before ? after : before;
  // Only times past the end wrap: in a 2 s clip 2.5 becomes 0.5, but exactly 2.0 stays, so the
  // last moment can be shown.
  if (longest > 0 && at > longest) at = std::fmod(at, longest);
  animations.playhead = at;
}

// animation_index counts the output's animations once there is a result, and the file's own before
// that. The clip report at that place says which file animation it came from, so the two sides can
// have different indices.
SelectedClips selected_clip_results(const AnimationsWorkspace& animations) {
  if (!animations.selected) return {};
  const ClipEntry* clip = find_clip(animations, *animations.selected);
  if (!clip) return {};
  const std::uint64_t i = animations.animation_index;
  const std::vector<PreviewClip> none;
  const std::vector<PreviewClip>& file = clip->preview_clips ? *clip->preview_clips : none;
  // Each side shares its list's lifetime.
  auto side = [](const SharedPreviewClips& list, std::uint64_t at) -> std::shared_ptr<const PreviewClip> {
    if (!list || at >= list->size()) return nullptr;
    // Points at one element but shares ownership of the list, so the clip stays valid after the
    // workspace replaces its result.
    return std::shared_ptr<const PreviewClip>(list, &(*list)[at]);
  };
  if (!clip->result || !clip->result->output) {
    // Without an output both sides show the file's own animation.
    if (i >= file.size()) return {};
    return {side(clip->preview_clips, i), side(clip->preview_clips, i)};
  }
  const auto& outcomes = clip->result->output->clip_reports;
  const SharedPreviewClips& after = clip->result->after_clips;
  // An animation the optimiser added, or one without a usable source, has no before side.
  if (i >= outcomes.size() || outcomes[i].added || outcomes[i].clip_index >= file.size())
    return {nullptr, side(after, i)};
  // If output 1 came from file animation 2, before is file clip 2 and after is output clip 1.
  const std::uint64_t source = outcomes[i].clip_index;
  auto after_side = side(after, i);
  // Without a read-back clip the after side falls back to the source animation.
  if (!after_side) after_side = side(clip->preview_clips, source);
  return {side(clip->preview_clips, source), after_side};
}

ClipTotals clip_totals(const AnimationsWorkspace& animations) {
  ClipTotals totals;
  for (const ClipEntry& clip : animations.clips) {
    ++totals.clips;
    const std::uint64_t size = clip.bytes ? clip.bytes->size() : 0;
    totals.bytes_before += size;
    const bool unchanged = clip_settings_leave_unchanged(animations, clip);
    const auto* output = clip.result && clip.result->output ? clip.result->output.get() : nullptr;
    // A clip with no output yet, or whose settings leave it unchanged, counts at its opened size,
    // so it adds no saving.
    totals.bytes_after += (!output || unchanged) ? size : output->bytes.size();
    if (output) {
      totals.keys_before += output->keys_before;
      totals.keys_after += output->keys_after;
      totals.animations += output->clip_count;
    } else {
      // Without an output the file's own key counts go to both sides, which leaves the difference
      // at zero.
      for (const core::ClipSummary& summary : clip.summary.clips) {
        totals.keys_before += summary.key_count;
        totals.keys_after += summary.key_count;
      }
      totals.animations += clip.summary.clips.size();
    }
  }
  return totals;
}

namespace {
// Decides whether a clip is handed on at all: a new pass or fix has to be added to this list, or a
// clip using only that one is left out.
bool hands_over(const core::AnimationOptimizeSettings& s) {
  // Stripping the geometry alone leaves the exported file's animation as it is.
  return s.drop_dead_tracks || s.collapse_constant || s.decimate || s.quantize_rotations || s.drop_unassigned_bones ||
         s.start_at_zero || s.drop_scale || s.add_bind_pose || s.loop_fix != core::LoopFix::Off ||
         s.root_motion != core::RootMotion::Keep;
}
}  // namespace

std::vector<AnimationSource> collect_animation_sources(const AnimationsWorkspace& animations) {
  std::vector<AnimationSource> out;
  for (const ClipEntry& clip : animations.clips) {
    if (!clip.summary.has_meshes || !hands_over(clip.settings)) continue;
    // Stays null until there is an output; the record is still added, with the settings alone.
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    // Shares ownership of the whole optimiser result while pointing at its animation bytes, so
    // nothing is copied and the bytes outlive a later rerun or the closing of the clip.
    if (clip.result && clip.result->output)
      bytes =
          std::shared_ptr<const std::vector<std::uint8_t>>(clip.result->output, &clip.result->output->animation_bytes);
    out.push_back({clip.content_key, clip.name, std::move(bytes), clip.settings});
  }
  return out;
}

}  // namespace vantolin::ui
