// The Animations workspace's whole frame: log lines, rigs from Models, replies, jobs, the waiting
// save or export, and the playhead.
#include "vantolin-ui/animations/update.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "vantolin-ui/animations/clip_jobs.h"
#include "vantolin-ui/animations/export.h"
#include "vantolin-ui/animations/rig_resolve.h"
#include "vantolin-ui/images/busy.h"
#include "vantolin-ui/models/busy.h"
#include "vantolin-ui/models/glb.h"
#include "vantolin-ui/models/workspace.h"

namespace vantolin::ui {

namespace {

// Takes the workspace's list in one exchange, leaving it empty, so each line reaches the log once
// however often this runs. animations_update calls it three times, which keeps lines queued by
// earlier steps ahead of those an export or save pushes into the log directly.
void flush_lines(AnimationsWorkspace& animations, core::MessageLog& log) {
  std::vector<core::LogEntry> lines = std::exchange(animations.log_lines, {});
  for (core::LogEntry& line : lines) log.push(line.level, std::move(line.text));
}

// Made once per model: its GLB is parsed only here.
ModelRig model_rig_of(const ModelEntry& model) {
  // The record is made even when there are no bytes: node names stay empty and has_skin stays
  // false, but the list still has one entry per model.
  ModelRig rig;
  rig.name = model.name;
  rig.label = model.content_key;
  // The preview wins, and the source is used only without one.
  rig.glb = model.preview ? model.preview : model.source;
  rig.model_id = model.id;
  if (rig.glb) {
    rig.node_names = gltf_node_names(*rig.glb).names;
    if (auto view = parse_glb(*rig.glb)) {
      auto skins = view->json.find("skins");
      rig.has_skin = skins != view->json.end() && skins->is_array() && !skins->empty();
    }
  }
  return rig;
}

// The preview's rig model is loaded from the file's drawable GLB (Draco decoded) for a clip.
SharedBytes drawable_rig_glb(const AnimationsWorkspace& animations, const RigSource& source) {
  // A closed clip gives null here, and so does a clip without a mesh of its own.
  if (source.kind == RigSource::Kind::Clip) {
    const ClipEntry* clip = find_clip(animations, source.id);
    return clip ? clip->mesh_glb : nullptr;
  }
  return rig_glb(animations, source);
}

void follow_rigs(AnimationsWorkspace& animations) {
  for (ClipEntry& clip : animations.clips) {
    // clip.rig has two levels: the outer one is unset until the first pass here, the inner one is
    // none when no rig was found. A clip going from none to a model's rig is rerun, while a clip
    // seen for the first time just has its rig stored.
    const std::optional<RigSource> rig = clip_rig(animations, &clip).rig;
    // The opening already set the first due time.
    if (clip.rig && *clip.rig != rig) schedule_rerun(animations, clip);
    clip.rig = rig;
  }
}

void load_rig(AnimationsWorkspace& animations, const std::optional<RigSource>& rig) {
  // An entry in any state stops a second load, so a failed rig is not sent again every frame while
  // its entry remains.
  if (!rig || animations.rig_models.count(*rig)) return;
  SharedBytes glb = drawable_rig_glb(animations, *rig);
  // No entry is left behind, so a later frame can try again once the bytes are there.
  if (!glb) return;
  // The Loading entry goes in together with the job: it blocks a repeat next frame and makes
  // animations_settled report work until the state changes.
  animations.rig_models[*rig] = RigLoad{};
  animations.remote.send(LoadRigJob{*rig, std::move(glb)});
}

// The preview's rig first; every other clip's resolved rig is loaded too, so switching clips
// shows its rig at once.
void load_preview_rigs(AnimationsWorkspace& animations) {
  const ClipEntry* selected = animations.selected ? find_clip(animations, *animations.selected) : nullptr;
  load_rig(animations, clip_rig(animations, selected).rig);
  for (const ClipEntry& clip : animations.clips)
    if (clip.rig) load_rig(animations, *clip.rig);
}

// A missing side counts as 0, so 2.0 before and no after gives 2.0. A NaN before side is returned
// as it is; step_playhead's duration > 0 tests then fail and nothing is wrapped by it.
double longer_duration(const SelectedClips& sides) {
  const double before = sides.before ? sides.before->duration : 0;
  const double after = sides.after ? sides.after->duration : 0;
  return after > before ? after : before;  // a NaN after side yields the before side
}

bool everything_settled(const AnimationsWorkspace& animations, const AnimationsAround& around) {
  if (!animations_settled(animations)) return false;
  if (around.models && models_busy(*around.models)) return false;
  if (around.images && images_busy(*around.images)) return false;
  return true;
}

}  // namespace

// Ids are compared place by place, so reordering the same models also counts as a change. The loop
// reads both lists with one index, which holds only because it is skipped when the sizes differ.
bool refresh_model_rigs(AnimationsWorkspace& animations, const ModelsWorkspace& models) {
  bool changed = models.models.size() != animations.model_rigs.size();
  for (std::size_t i = 0; !changed && i < models.models.size(); ++i)
    changed = models.models[i].id != animations.model_rigs[i].model_id;
  std::vector<ModelRig> next;
  next.reserve(models.models.size());
  for (const ModelEntry& model : models.models) {
    auto old = std::find_if(animations.model_rigs.begin(), animations.model_rigs.end(),
                            [&](const ModelRig& rig) { return rig.model_id == model.id; });
    // A known id reuses its record without parsing the GLB again. It is copied, not moved, because
    // the old list is searched again below and stays in use when nothing changed.
    ModelRig rig = old != animations.model_rigs.end() ? *old : model_rig_of(model);
    // Slot images can change while the ids stay the same, so they are compared separately, and a
    // difference here is enough to rebuild the rigs.
    if (rig.texture_slots != model.slot_images) {
      if (!(old == animations.model_rigs.end() && model.slot_images.empty())) changed = true;
      rig.texture_slots = model.slot_images;
    }
    next.push_back(std::move(rig));
  }
  if (!changed) return false;
  // Must run before the new list replaces the old one, which is the only record here of which
  // models went away. Their loaded rigs are dropped.
  for (const ModelRig& old : animations.model_rigs) {
    const bool kept =
        std::any_of(next.begin(), next.end(), [&](const ModelRig& r) { return r.model_id == old.model_id; });
    if (!kept) animations.rig_models.erase(RigSource{RigSource::Kind::Model, old.model_id});
  }
  animations.model_rigs = std::move(next);
  // Reads model_rigs, so it has to follow the assignment.
  rebuild_rigs(animations);
  return true;
}

bool animations_settled(const AnimationsWorkspace& animations) {
  const bool clip_waiting =
      std::any_of(animations.clips.begin(), animations.clips.end(), [](const ClipEntry& c) { return c.job.pending(); });
  // Only Loading counts: a Failed rig is settled, otherwise one bad model would hold back a
  // waiting save or export for good.
  const bool rig_loading = std::any_of(animations.rig_models.begin(), animations.rig_models.end(),
                                       [](const auto& load) { return load.second.state == RigLoad::State::Loading; });
  return !clip_waiting && !rig_loading && !animations.remote.has_queued_jobs();
}

// Two things are remembered between frames: which view was shown, and which list of after clips. A
// different view starts at 0, while a new result for the same view keeps the position as far as it
// fits.
void step_playhead(AnimationsWorkspace& animations, double dt) {
  const SelectedClips sides = selected_clip_results(animations);
  const double duration = longer_duration(sides);
  std::optional<ViewKey> key;
  const void* after = nullptr;
  if (animations.selected && find_clip(animations, *animations.selected)) {
    key = ViewKey{*animations.selected, animations.animation_index, animations.seamless};
    const ClipEntry* clip = find_clip(animations, *animations.selected);
    if (clip->result) after = clip->result->after_clips.get();
  }
  if (key != animations.last_view_key) {
    animations.last_view_key = key;
    animations.playhead = 0;
  } else if (after != animations.last_after_clips) {
    // At 2.5 s, a result that is now 2 s long puts the playhead at 0.5. Without a positive
    // duration it goes to 0.
    animations.playhead = duration > 0 ? std::fmod(animations.playhead, duration) : 0;
  }
  // Stored after a view change too, so the next frame does not mistake the same clips for a new
  // result. The pointer is only compared here, never followed.
  animations.last_after_clips = after;
  // A set scrub_resume holds the playhead whether its value is true or false. While playing, 1.9
  // plus a step of 0.2 in a 2 s clip gives 0.1.
  if (!animations.scrub_resume && std::isfinite(dt) && dt > 0 && duration > 0 && animations.playing)
    animations.playhead = std::fmod(animations.playhead + dt, duration);
}

void animations_update(AnimationsWorkspace& animations, double now, const AnimationsAround& around,
                       core::MessageLog& log) {
  const double dt = animations.last_frame_time ? now - *animations.last_frame_time : 0;
  animations.last_frame_time = now;
  // Set before any step that can schedule a rerun, since schedule_rerun counts its delay from this
  // value.
  animations.now = now;
  flush_lines(animations, log);
  if (around.models) refresh_model_rigs(animations, *around.models);
  for (ClipReply& reply : take_clip_replies(animations.remote)) accept_clip_reply(animations, std::move(reply));
  flush_lines(animations, log);
  // Follows the refreshed rig list and comes before sending, so a clip whose rig has just changed
  // gets its new due time first.
  follow_rigs(animations);
  send_due_clip_jobs(animations);
  load_preview_rigs(animations);
  // Checked after the sends above, so work started in this frame also holds back a save or export.
  if (around.host && everything_settled(animations, around)) {
    if (std::holds_alternative<pending_op::ExportRequested>(animations.pending)) {
      // Cleared before the call, so a waiting state the export may store in pending is not
      // overwritten afterwards.
      animations.pending = pending_op::Idle{};
      export_all_clips(animations, around, log);
    } else if (auto* save = std::get_if<pending_op::SaveRequested>(&animations.pending)) {
      // Copied out first: the assignment below destroys the SaveRequested that save points to.
      const std::uint64_t id = save->clip;
      animations.pending = pending_op::Idle{};
      // The clip may have been closed while the request waited; the request is then dropped.
      if (find_clip(animations, id)) save_one_clip(animations, id, around, log);
    }
  }
  flush_lines(animations, log);
  step_playhead(animations, dt);
}

void animations_frame(AnimationsWorkspace& animations, double now, core::MessageLog& log) {
  animations_update(animations, now, AnimationsAround{}, log);
}

}  // namespace vantolin::ui
