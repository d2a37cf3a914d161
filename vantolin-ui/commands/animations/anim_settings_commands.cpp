// anim.optimize, anim.fix and anim.tracks: a clip file's passes and fixes stored and scheduled, its
// settings in one line, and the tracks of one of its animations as the last run left them.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/number_text.h"
#include "vantolin-core/common/settings/animation_fields.h"
#include "vantolin-core/model/anim/decimate.h"
#include "vantolin-ui/animations/workspace.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/animations/anim_commands.h"
#include "vantolin-ui/commands/models/model_commands.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {

namespace {

// Edits the optimize settings of a clip and reports what the last run did to its tracks.
// anim_optimize_command and anim_fix_command follow one path: resolve_clip gives the id,
// clip_settings a copy, the read helpers overwrite just the fields that were given, and
// apply_clip_settings stores the copy and answers with clip_settings_summary. The two differ in
// the fields they touch, passes in one and fixes in the other. anim_tracks_command changes
// nothing; it reads the clip reports held in the stored result.
std::string on_off(bool on) { return on ? "on" : "off"; }

// Leaves the field alone when arg_bool gives no value, which is how an omitted argument keeps the
// stored setting.
void read_flag(const CommandArgs& args, std::string_view name, bool& field) {
  if (const std::optional<bool> value = arg_bool(args, name)) field = *value;
}

void read_number(const CommandArgs& args, const core::NumberField& field, double& value) {
  if (const std::optional<double> v = arg_clamped(args, field)) value = *v;
}

// An absent word and one that names no variant of E both leave the field as it was, without an
// error.
template <class E>
void read_word(const CommandArgs& args, std::string_view name, E& field) {
  if (const std::optional<std::string_view> word = arg_str(args, name))
    if (const std::optional<E> value = core::visit_variant_notation<E>(*word)) field = *value;
}

std::string fixes_text(const core::AnimationOptimizeSettings& s) {
  std::vector<std::string> items;
  if (s.start_at_zero) items.push_back("start at zero");
  // The blend share is shown for Blend alone: a loop_blend of 0.25 adds 25%, while other loop
  // fixes print just their name.
  if (s.loop_fix != core::LoopFix::Off)
    items.push_back("loop " + core::serial_name(s.loop_fix) +
                    (s.loop_fix == core::LoopFix::Blend ? " " + core::js_to_fixed(s.loop_blend * 100, 0) + "%" : ""));
  if (s.root_motion != core::RootMotion::Keep)
    items.push_back("root " + core::serial_name(s.root_motion) + (s.root_bone.empty() ? "" : " (" + s.root_bone + ")"));
  if (s.drop_scale) items.push_back("drop scale");
  if (s.add_bind_pose) items.push_back("add bind pose");
  if (s.strip_geometry) items.push_back("animation only");
  if (items.empty()) return "none";
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
  return out;
}

// Stores the settings, schedules the re-run, and with `all` gives every other clip the same.
CommandOutcome apply_clip_settings(App& app, std::uint64_t id, core::AnimationOptimizeSettings settings, bool all) {
  AnimationsWorkspace& animations = app.animations;
  const std::string summary = clip_settings_summary(settings);
  set_clip_settings(animations, id, settings);
  std::string applied;
  const ClipEntry* clip = find_clip(animations, id);
  if (all && clip) {
    // With all, the view also moves to the named clip: its first animation, from time zero,
    // playing.
    animations.selected = id;
    animations.animation_index = 0;
    animations.playhead = 0;
    animations.playing = true;
    std::uint64_t others = 0;
    for (ClipEntry& other : animations.clips) {
      // The named clip was served by set_clip_settings above, so it is neither scheduled again
      // here nor counted: with four clip files the reply says 3 other clip files.
      if (other.id == id) continue;
      other.settings = settings;
      schedule_rerun(animations, other);
      ++others;
    }
    applied = " Applied to " + std::to_string(others) + " other clip file" + (others == 1 ? "" : "s") + ".";
  }
  return done((clip ? clip->name : clip_id_text(id)) + ": " + summary + "." + applied);
}

// Builds one indented line with the track's keys and sizes before and after, its status and its
// marks. The interpolation appears in brackets only if it is not LINEAR.
std::string track_line(const core::TrackReport& t) {
  using core::TrackStatus;
  const std::string_view interpolation = t.interpolation.word();
  std::string line = "  " + t.node_name + "." + std::string(t.path.word()) +
                     (interpolation == "LINEAR" ? "" : " [" + std::string(interpolation) + "]") + ": keys " +
                     std::to_string(t.keys_before) + "\xE2\x86\x92" + std::to_string(t.keys_after) + ", " +
                     core::format_byte_size(t.bytes_before) + "\xE2\x86\x92" + core::format_byte_size(t.bytes_after) +
                     ", " + std::string(core::track_status_label(t.status)) + (t.quantized ? ", quantized" : "") +
                     (t.fixed ? ", fixed" : "");
  // These statuses end the line here, without an error figure.
  if (t.status == TrackStatus::Dead || t.status == TrackStatus::Unassigned || t.status == TrackStatus::Removed)
    return line;
  // Rotation error is printed in degrees with 3 decimals; the other paths get 4 decimals and no
  // unit.
  if (t.path.is<core::TargetPath::Rotation>()) return line + ", err " + core::js_to_fixed(t.error, 3) + "\xC2\xB0";
  return line + ", err " + core::js_to_fixed(t.error, 4);
}

}  // namespace

// Passes are listed whether on or off, with the decimate tolerances even when decimate is off;
// fixes are listed only when set.
std::string clip_settings_summary(const core::AnimationOptimizeSettings& s) {
  return "passes: dead " + on_off(s.drop_dead_tracks) + ", collapse " + on_off(s.collapse_constant) + ", decimate " +
         on_off(s.decimate) + " (rot " + format_short_number(s.rot_deg) + "\xC2\xB0, pos " +
         format_short_number(s.pos_rel) + ", scl " + format_short_number(s.scl_eps) + "), quantize " +
         on_off(s.quantize_rotations) + ", dropUnassigned " + on_off(s.drop_unassigned_bones) +
         "; fixes: " + fixes_text(s);
}

CommandOutcome anim_optimize_command(App& app, Host&, const CommandArgs& args) {
  const core::Result<std::uint64_t> id = resolve_clip(app.animations, arg_str(args, "target"));
  if (!id) return failed(id.error());
  core::Result<core::AnimationOptimizeSettings> settings = clip_settings(app.animations.clips, *id);
  if (!settings) return failed(settings.error());
  // Starting from the stored settings rather than defaults lets a call that gives one argument
  // leave the other passes and the fixes alone.
  core::AnimationOptimizeSettings s = std::move(*settings);
  read_number(args, core::kRotDegField, s.rot_deg);
  read_number(args, core::kPosRelField, s.pos_rel);
  read_number(args, core::kSclEpsField, s.scl_eps);
  read_flag(args, "dropDead", s.drop_dead_tracks);
  read_flag(args, "collapse", s.collapse_constant);
  read_flag(args, "decimate", s.decimate);
  read_flag(args, "quantize", s.quantize_rotations);
  read_flag(args, "dropUnassigned", s.drop_unassigned_bones);
  return apply_clip_settings(app, *id, std::move(s), arg_bool(args, "all").value_or(false));
}

CommandOutcome anim_fix_command(App& app, Host&, const CommandArgs& args) {
  const core::Result<std::uint64_t> id = resolve_clip(app.animations, arg_str(args, "target"));
  if (!id) return failed(id.error());
  core::Result<core::AnimationOptimizeSettings> settings = clip_settings(app.animations.clips, *id);
  if (!settings) return failed(settings.error());
  core::AnimationOptimizeSettings s = std::move(*settings);
  read_flag(args, "startAtZero", s.start_at_zero);
  read_word(args, "loop", s.loop_fix);
  read_number(args, core::kLoopBlendField, s.loop_blend);
  read_word(args, "root", s.root_motion);
  // The word auto, in any case, clears the bone name, and fixes_text then leaves the bone out;
  // another name is kept as typed, case included.
  if (const std::optional<std::string_view> bone = arg_str(args, "rootBone"))
    s.root_bone = lower_case(*bone) == "auto" ? std::string() : std::string(*bone);
  read_flag(args, "dropScale", s.drop_scale);
  read_flag(args, "bindPose", s.add_bind_pose);
  read_flag(args, "animationOnly", s.strip_geometry);
  return apply_clip_settings(app, *id, std::move(s), arg_bool(args, "all").value_or(false));
}

CommandOutcome anim_tracks_command(App& app, Host&, const CommandArgs& args) {
  const AnimationsWorkspace& animations = app.animations;
  const core::Result<std::uint64_t> id = resolve_clip(animations, arg_str(args, "target"));
  if (!id) return failed(id.error());
  const ClipEntry* clip = find_clip(animations, *id);
  if (!clip) return done("Clip not found.");
  const core::AnimationGlbResult* report = clip->result && clip->result->output ? clip->result->output.get() : nullptr;
  if (!report || report->clip_reports.empty()) return done(clip->name + ": not optimized yet \xE2\x80\x94 app.wait.");
  const std::vector<core::ClipReport>& reports = report->clip_reports;

  std::size_t index = 0;
  const std::string wanted(arg_str(args, "animation").value_or(""));
  if (!wanted.empty()) {
    // Names are gathered in report order, so the position find_animation returns is also the index
    // into reports. Digits work as a 1-based index here: 2 gives reports[1].
    std::vector<std::string> names;
    for (const core::ClipReport& r : reports) names.push_back(r.name);
    const std::optional<std::size_t> found = find_animation(names, wanted);
    if (!found) return failed("no animation \"" + wanted + "\" in " + clip->name);
    index = *found;
  } else {
    // The viewer's index may lie past the end of this clip's reports, for instance when another
    // clip was named; index 2 with two reports answers no animation 3.
    if (animations.animation_index >= reports.size())
      return done(clip->name + ": no animation " + std::to_string(animations.animation_index + 1) + ".");
    index = animations.animation_index;
  }
  std::uint64_t limit = 40;
  // Fractions are cut off after the clamp: 7.9 shows 7 tracks.
  if (const std::optional<double> n = arg_clamped(args, "limit", 1, 10000)) limit = std::uint64_t(std::trunc(*n));

  const core::ClipReport& a = reports[index];
  // A copy, because the sort and the filter below must not alter the stored report.
  std::vector<core::TrackReport> tracks = a.tracks;
  // The largest tracks by their size before the run come first, so the limit cuts the small ones;
  // the stable sort keeps report order between equals.
  std::stable_sort(tracks.begin(), tracks.end(), [](const core::TrackReport& x, const core::TrackReport& y) {
    return x.bytes_before > y.bytes_before;
  });
  // Drops tracks that were kept and not fixed; a kept track that a fix touched stays. The totals
  // in the heading come from the report itself, so they still cover the dropped ones.
  if (arg_bool(args, "changed") == true)
    std::erase_if(tracks, [](const core::TrackReport& t) { return t.status == core::TrackStatus::Kept && !t.fixed; });

  std::string out = clip->name + " \xC2\xB7 " + (a.name.empty() ? "animation " + std::to_string(index + 1) : a.name) +
                    ": " + std::to_string(a.tracks_before) + " \xE2\x86\x92 " + std::to_string(a.tracks_after) +
                    " tracks, keys " + std::to_string(a.keys_before) + " \xE2\x86\x92 " + std::to_string(a.keys_after) +
                    ", " + core::format_byte_size(a.bytes_before) + " \xE2\x86\x92 " +
                    core::format_byte_size(a.bytes_after);
  // Counted after the filter: 55 remaining tracks at the default limit print 40 lines and then 15
  // more.
  const std::size_t shown = std::min<std::size_t>(tracks.size(), limit);
  for (std::size_t i = 0; i < shown; ++i) out += "\n" + track_line(tracks[i]);
  if (tracks.size() > shown) out += "\n  \xE2\x80\xA6 " + std::to_string(tracks.size() - shown) + " more (--limit)";
  return done(std::move(out));
}

}  // namespace vantolin::ui
