// The Animations jobs' round trip: sending due jobs, taking and matching replies, the save
// dialogs' answers and the texts that present a result.
#include "vantolin-ui/animations/clip_jobs.h"

#include <algorithm>
#include <utility>

#include "foundation/number_text.h"
#include "vantolin-core/model/anim/animation_glb.h"
#include "vantolin-ui/animations/rig_resolve.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/text/number_texts.h"

namespace vantolin::ui {

// Moves optimise work between the Animations workspace and its worker: a due clip goes out under
// its id and generation, and its reply is kept only while that generation still answers the clip's
// job. The save dialogs work in a similar way through one shared `pending` slot, where a request
// id ties a later answer to the bytes held ready for it. Rig replies fill `rig_models`, which the
// texture list reads. The last functions turn results and track reports into text and into the
// order they are listed in.
std::vector<ClipReply> take_clip_replies(AnimationsRemote& remote) { return remote.take_results(); }

void accept_clip_reply(AnimationsWorkspace& animations, ClipReply reply) {
  if (auto* loaded = std::get_if<RigLoadedReply>(&reply)) {
    auto entry = animations.rig_models.find(loaded->source);
    if (entry == animations.rig_models.end()) return;  // its model or clip was closed
    if (loaded->outcome) entry->second = RigLoad{RigLoad::State::Loaded, *loaded->outcome};
    else entry->second = RigLoad{RigLoad::State::Failed, nullptr};
    return;
  }
  auto& optimized = std::get<OptimizedReply>(reply);
  ClipEntry* clip = find_clip(animations, optimized.clip_id);
  if (!clip) return;
  // The verdict is held rather than acted on at once, because the in-flight run below has to be
  // taken out for a stale reply too.
  const bool current = clip->job.answered(optimized.generation);
  // Moving from an optional leaves it engaged with a moved-from value, so the reset that follows
  // is what empties `in_flight`.
  std::optional<ClipRun> run = std::move(clip->in_flight);
  clip->in_flight.reset();
  if (!current) return;  // an edit came after it was sent
  if (!optimized.outcome) {
    animations.log_lines.push_back({clip->name + ": " + optimized.outcome.error(), core::LogLevel::Error});
    clip->last_error = optimized.outcome.error();  // the last good result stays
    return;
  }
  const std::shared_ptr<const OptimizedClip>& done = *optimized.outcome;
  ClipResult result;
  // The result keeps the settings and rig recorded at sending instead of resolving them again;
  // without a recorded run, the clip's current settings and no rig stand in.
  result.run = run.value_or(ClipRun{clip->settings, std::nullopt});
  // These pointers share ownership of the whole `OptimizedClip` while pointing at one member, so
  // nothing is copied and either one alone keeps the object alive.
  result.output = std::shared_ptr<const core::AnimationGlbResult>(done, &done->output);
  result.after_clips = SharedPreviewClips(done, &done->after_clips);
  animations.log_lines.push_back({clip_result_line(clip->name, done->output), core::LogLevel::Info});
  clip->result = std::move(result);
  clip->last_error.reset();
}

void send_due_clip_jobs(AnimationsWorkspace& animations) {
  for (ClipEntry& clip : animations.clips) {
    if (!clip.job.send_if_due(animations.now)) continue;
    // Resolved once and used for both the job's bytes and the in-flight record, so that the two
    // name the same rig. A clip without a rig is still sent.
    const std::optional<RigSource> rig = clip_rig(animations, &clip).rig;
    OptimizeClipJob job;
    job.clip = clip.bytes;
    job.settings = std::make_shared<const core::AnimationOptimizeSettings>(clip.settings);
    // The reply finds its clip by id, not by pointer, since the clip may be closed while the
    // worker runs.
    job.clip_id = clip.id;
    job.generation = clip.job.generation;
    if (rig) job.rig = rig_glb(animations, *rig);
    clip.in_flight = ClipRun{clip.settings, rig};
    animations.remote.send(std::move(job));
  }
}

void on_clip_save_reply(AnimationsWorkspace& animations, std::uint64_t id,
                        const std::optional<std::filesystem::path>& path, Host& host, core::MessageLog& log) {
  // The slot is emptied first, so a matching answer leaves it Idle whether the dialog was
  // cancelled, the write failed or the file was saved. Only an answer that matches nothing puts
  // the operation back.
  PendingClipOp pending = std::exchange(animations.pending, pending_op::Idle{});
  if (auto* save = std::get_if<pending_op::AwaitingSave>(&pending); save && save->request == id) {
    if (!path) return;
    const std::vector<std::uint8_t> none;
    // A missing buffer is written as an empty file. `none` is a named object so that both branches
    // are lvalues; a temporary there would make the conditional copy the whole buffer.
    const auto& bytes = save->bytes ? *save->bytes : none;
    if (auto written = host.write_file(*path, bytes); !written) {
      log.push(core::LogLevel::Error, written.error());
      return;
    }
    log.push(core::LogLevel::Info, "Saved " + save->clip_name + " → " + path->generic_string() + "  " +
                                       format_size_or_dash(save->size_as_opened) + " → " +
                                       format_size_or_dash(bytes.size()));
    return;
  }
  if (auto* bind = std::get_if<pending_op::AwaitingBindPoseSave>(&pending); bind && bind->request == id) {
    if (!path) return;
    const std::vector<std::uint8_t> none;
    const auto& bytes = bind->bytes ? *bind->bytes : none;
    if (auto written = host.write_file(*path, bytes); !written) {
      log.push(core::LogLevel::Error, written.error());
      return;
    }
    log.push(core::LogLevel::Info, "Saved a bind-pose clip of " + bind->rig_name + " → " + path->generic_string() +
                                       "  (" + format_size_or_dash(bytes.size()) + ")");
    return;
  }
  animations.pending = std::move(pending);  // not this operation's answer
}

std::vector<FileFilter> glb_file_filter() { return {FileFilter{"glTF binary", {"glb"}}}; }

// "walk.v2.glb" gives "walk.v2", and ".glb" gives an empty string. Callers add their own ending,
// so a rig "hero.glb" is offered as "hero_bind_pose.glb".
std::string find_extension_dot(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

namespace {

std::optional<RigSource> selected_rig(const AnimationsWorkspace& animations) {
  const ClipEntry* clip = animations.selected ? find_clip(animations, *animations.selected) : nullptr;
  return clip_rig(animations, clip).rig;
}

// Without a shared issuer the workspace's own counter is raised before it is returned: from 4, the
// next id is 5.
std::uint64_t next_request(AnimationsWorkspace& animations) {
  if (animations.requests) return animations.requests->issue(animations.next_request_id);
  return ++animations.next_request_id;
}

}  // namespace

void save_bind_pose_clip(AnimationsWorkspace& animations, Host& host) {
  // The slot holds one operation, and starting here while another waits would overwrite the bytes
  // it keeps for its answer.
  if (!std::holds_alternative<pending_op::Idle>(animations.pending)) return;
  const std::optional<RigSource> rig = selected_rig(animations);
  const std::optional<std::string> name = rig ? rig_name(animations, *rig) : std::nullopt;
  const SharedBytes glb = rig ? rig_glb(animations, *rig) : nullptr;
  if (!name || !glb) {
    animations.log_lines.push_back(
        {"no rig — open the character’s .glb, or a clip file that carries its mesh", core::LogLevel::Error});
    return;
  }
  // Built before the dialog opens, so a rig that yields no pose is reported without asking for a
  // path, and the answer only has to write.
  auto pose = core::make_bind_pose_glb(*glb, 30);
  if (!pose) {
    animations.log_lines.push_back({pose.error(), core::LogLevel::Error});
    return;
  }
  const std::uint64_t id = next_request(animations);
  host.show_dialog(dialog::SaveFile{"Export", find_extension_dot(*name) + "_bind_pose.glb", glb_file_filter(), id});
  animations.pending = pending_op::AwaitingBindPoseSave{
      *name, std::make_shared<const std::vector<std::uint8_t>>(std::move(pose).value()), id};
}

// An import is tracked in `import_request`, not in `pending`, so it can be asked for while a save
// is waiting.
void ask_import_clips(AnimationsWorkspace& animations, Host& host) {
  const std::uint64_t id = next_request(animations);
  animations.import_request = id;
  host.show_dialog(dialog::PickFiles{"Import clips", glb_file_filter(), id});
}

std::vector<std::string> rig_textures(const AnimationsWorkspace& animations) {
  const std::optional<RigSource> rig = selected_rig(animations);
  if (!rig) return {};
  auto load = animations.rig_models.find(*rig);
  // A load that was never entered, is unfinished or failed gives the same empty list as a rig
  // without textures; callers cannot tell these apart.
  if (load == animations.rig_models.end() || load->second.state != RigLoad::State::Loaded || !load->second.model)
    return {};
  return load->second.model->texture_slots;
}

std::string clip_result_line(const std::string& clip_name, const core::AnimationGlbResult& output) {
  std::string line = clip_name + ": " + std::to_string(output.clip_count) + " animation(s), tracks " +
                     std::to_string(output.tracks_before) + "→" + std::to_string(core::tracks_after(output)) +
                     ", keys " + core::format_thousands(output.keys_before) + "→" +
                     core::format_thousands(output.keys_after) + ", " + format_size_or_dash(output.file_bytes_before) +
                     "→" + format_size_or_dash(output.bytes.size()) + ", err " +
                     core::js_to_fixed(output.max_rotation_error, 2) + "°";
  if (output.root_name) line += ", root " + *output.root_name;
  return line;
}

std::string track_outcome_label(const core::TrackReport& track) {
  static constexpr std::string_view kWords[] = {"kept",
                                                "dropped — bind pose",
                                                "collapsed to one key",
                                                "decimated",
                                                "repeated keys removed",
                                                "dropped — not in the rig",
                                                "cubic spline, left alone",
                                                "kept — no rig size to budget against",
                                                "removed — scale"};
  // The status's numeric value indexes the table, so the words must stay in the order of
  // `TrackStatus`. A value past the end reads as "kept". Both suffixes may follow, as in
  // "decimated, quantized · fixed".
  const auto kind = static_cast<std::size_t>(track.status);
  std::string label(kind < std::size(kWords) ? kWords[kind] : kWords[0]);
  if (track.quantized) label += ", quantized";
  if (track.fixed) label += " · fixed";
  return label;
}

std::string track_error_text(const core::TrackReport& track) {
  using core::TrackStatus;
  if (track.status == TrackStatus::Dead || track.status == TrackStatus::Unassigned ||
      track.status == TrackStatus::Removed)
    return "";
  if (track.path.is<core::TargetPath::Rotation>()) return core::js_to_fixed(track.error, 3) + "°";
  return core::js_to_fixed(track.error, 4);
}

std::vector<core::TrackReport> changed_tracks(const std::vector<core::TrackReport>& tracks, bool only_changed) {
  std::vector<core::TrackReport> out;
  // With `only_changed`, a Kept track is still listed when `fixed` is set.
  for (const core::TrackReport& track : tracks)
    if (!only_changed || track.status != core::TrackStatus::Kept || track.fixed) out.push_back(track);
  // Largest original first, then largest result; full ties keep their file order. Before/after
  // sizes 400/100, 900/50, 400/300 come out as 900/50, 400/300, 400/100.
  std::stable_sort(out.begin(), out.end(), [](const core::TrackReport& a, const core::TrackReport& b) {
    if (a.bytes_before != b.bytes_before) return a.bytes_before > b.bytes_before;
    return a.bytes_after > b.bytes_after;
  });
  return out;
}

}  // namespace vantolin::ui
