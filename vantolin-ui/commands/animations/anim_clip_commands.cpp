// anim.list, anim.info, anim.select, anim.animation and anim.remove: which clip files are open,
// what one holds, and which clip and animation the viewer plays.
#include <cmath>
#include <string>
#include <vector>

#include "foundation/number_text.h"
#include "vantolin-ui/animations/rig_resolve.h"
#include "vantolin-ui/animations/workspace.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/animations/anim_commands.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {

namespace {

// Answers five console commands on the Animations workspace: two only read it, and three change
// what is selected, played or open. A target text becomes an id through resolve_clip, and the id
// is looked up again afterwards because it may have no clip behind it. Optimizer figures come from
// the clip's report, which is null until its result has an output; handlers then use the summary
// or say less. The report pointer is borrowed from the clip, so it must not be kept past the
// clip's life.
const core::AnimationGlbResult* report_of(const ClipEntry& clip) {
  return clip.result && clip.result->output ? clip.result->output.get() : nullptr;
}

// Gives 0 when the clip holds no bytes, so callers can print a size without a null check.
std::uint64_t opened_size(const ClipEntry& clip) { return clip.bytes ? clip.bytes->size() : 0; }

// Empty until clip_ready_size has a size, which leaves the opened size standing alone in the line.
std::string arrow_part(const AnimationsWorkspace& animations, const ClipEntry& clip) {
  const std::optional<std::uint64_t> ready = clip_ready_size(animations, clip);
  return ready ? " \xE2\x86\x92 " + core::format_byte_size(*ready) : "";
}

std::string fixed(double v, std::uint32_t decimals) { return core::js_to_fixed(v, decimals); }

// Falls back to the id text, so an answer can still be worded when no open clip has the id.
std::string clip_name_or_id(const AnimationsWorkspace& animations, std::uint64_t id) {
  const ClipEntry* clip = find_clip(animations, id);
  return clip ? clip->name : clip_id_text(id);
}

// One name per animation of the clip's report, in order; none without a report.
std::vector<std::string> report_names(const ClipEntry& clip) {
  // An unnamed animation keeps its place as an empty string. Skipping it would shift the positions
  // that anim_animation_command stores as animation_index.
  std::vector<std::string> names;
  if (const core::AnimationGlbResult* report = report_of(clip))
    for (const core::ClipReport& animation : report->clip_reports) names.push_back(animation.name);
  return names;
}

}  // namespace

CommandOutcome anim_list_command(App& app, Host&, const CommandArgs&) {
  const AnimationsWorkspace& animations = app.animations;
  if (animations.clips.empty()) return done("No clips open.");
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < animations.clips.size(); ++i) {
    const ClipEntry& clip = animations.clips[i];
    const core::AnimationGlbResult* report = report_of(clip);
    // The report's count wins once there is one. The duration below is read from the summary in
    // both cases.
    const std::uint64_t count = report ? report->clip_count : clip.summary.clips.size();
    // Starting at 0 makes a clip without animations show a longest duration of 0.
    double longest = 0;
    for (const core::ClipSummary& summary : clip.summary.clips)
      if (summary.duration > longest) longest = summary.duration;  // a NaN never compares larger
    // An empty selection equals no id, so no line gets the star. The second clip, when selected,
    // starts with "* 2. ", and that 2 is the index a target may give.
    lines.push_back(std::string(animations.selected == clip.id ? "*" : " ") + " " + std::to_string(i + 1) + ". " +
                    clip.name + " \xE2\x80\x94 " + std::to_string(count) + " animation" + (count == 1 ? "" : "s") +
                    ", " + fixed(longest, 2) + "s, " + core::format_byte_size(opened_size(clip)) +
                    arrow_part(animations, clip) + (clip.summary.has_meshes ? ", with its mesh" : ""));
  }
  lines.push_back("rig: " + rig_in_use_text(animations).value_or("none"));
  return done(join_texts(lines, "\n"));
}

CommandOutcome anim_info_command(App& app, Host&, const CommandArgs& args) {
  const AnimationsWorkspace& animations = app.animations;
  const core::Result<std::uint64_t> id = resolve_clip(animations, arg_str(args, "target"));
  // A target that cannot be resolved is a failure, while a resolved id without a clip is answered
  // as done, just below.
  if (!id) return failed(id.error());
  const ClipEntry* clip = find_clip(animations, *id);
  if (!clip) return done("Clip not found.");
  const RigPick pick = clip_rig(animations, clip);
  // Two cases read "none": no rig was picked, or the picked rig has no name to show.
  const std::string rig = pick.rig ? rig_name(animations, *pick.rig).value_or("none") : "none";
  std::vector<std::string> lines{clip->name + "  [" + clip_id_text(clip->id) + "]",
                                 "  " + core::format_byte_size(opened_size(*clip)) + arrow_part(animations, *clip) +
                                     ", rig " + rig + ", " + std::to_string(clip->summary.node_names.size()) +
                                     " bones" + (clip->summary.has_meshes ? ", carries its mesh" : ""),
                                 "  " + clip_settings_summary(clip->settings)};
  const core::AnimationGlbResult* report = report_of(*clip);
  // Without a report the three lines above are the whole answer, and the command still succeeds.
  if (!report) {
    lines.push_back("  not optimized yet \xE2\x80\x94 app.wait");
    return done(join_texts(lines, "\n"));
  }
  // Counts after the pass come from core::tracks_after, not from a stored field. Of the two
  // errors, only the rotation is printed in degrees; the translation gets a fourth decimal and no
  // unit.
  std::string totals =
      "  tracks " + std::to_string(report->tracks_before) + " \xE2\x86\x92 " +
      std::to_string(core::tracks_after(*report)) + " (" + std::to_string(report->dead_tracks) + " dead, " +
      std::to_string(report->collapsed_tracks) + " collapsed, " + std::to_string(report->unassigned_tracks) +
      " unassigned, " + std::to_string(report->removed_tracks) + " removed), keys " +
      std::to_string(report->keys_before) + " \xE2\x86\x92 " + std::to_string(report->keys_after) + ", err " +
      fixed(report->max_rotation_error, 3) + "\xC2\xB0 / " + fixed(report->max_translation_error, 4);
  if (report->root_name && !report->root_name->empty()) totals += ", root " + *report->root_name;
  if (report->has_meshes) totals += std::string(", mesh ") + (report->geometry_stripped ? "stripped" : "kept");
  lines.push_back(std::move(totals));
  for (const core::ClipReport& a : report->clip_reports) {
    // clip_index counts from 0, so index 0 prints as "1.". The loop figures are two
    // rotation/translation pairs, the gap before and the gap after.
    lines.push_back("    " + std::to_string(a.clip_index + 1) + ". " + (a.name.empty() ? "(unnamed)" : a.name) +
                    (a.added ? " [added]" : "") + " \xE2\x80\x94 " + fixed(a.duration_after, 2) + "s, tracks " +
                    std::to_string(a.tracks_before) + "\xE2\x86\x92" + std::to_string(a.tracks_after) + ", keys " +
                    std::to_string(a.keys_before) + "\xE2\x86\x92" + std::to_string(a.keys_after) + ", " +
                    core::format_byte_size(a.bytes_before) + "\xE2\x86\x92" + core::format_byte_size(a.bytes_after) +
                    ", err " + fixed(a.max_rotation_error, 3) + "\xC2\xB0/" + fixed(a.max_translation_error, 4) +
                    ", loop " + fixed(a.gap_before.rotation_deg, 1) + "\xC2\xB0/" + fixed(a.gap_before.translation, 3) +
                    " \xE2\x86\x92 " + fixed(a.gap_after.rotation_deg, 1) + "\xC2\xB0/" +
                    fixed(a.gap_after.translation, 3));
  }
  return done(join_texts(lines, "\n"));
}

CommandOutcome anim_select_command(App& app, Host&, const CommandArgs& args) {
  AnimationsWorkspace& animations = app.animations;
  const core::Result<std::uint64_t> id = resolve_clip(animations, arg_str(args, "target"));
  if (!id) return failed(id.error());
  // When no clip has the id, the selection is cleared and the playing flag stays as it was.
  if (find_clip(animations, *id)) {
    animations.selected = *id;
    animations.playing = true;
  } else {
    animations.selected.reset();
  }
  // Reset in both cases, since an index or time left from the previous clip could lie past the end
  // of the new one.
  animations.animation_index = 0;
  animations.playhead = 0;
  app.workspace = app.openers.clip_tab;
  return done("Selected " + clip_name_or_id(animations, *id) + ".");
}

CommandOutcome anim_animation_command(App& app, Host&, const CommandArgs& args) {
  AnimationsWorkspace& animations = app.animations;
  // One null pointer covers both an empty selection and a selected id whose clip is no longer
  // open.
  const ClipEntry* clip = animations.selected ? find_clip(animations, *animations.selected) : nullptr;
  if (!clip) return failed("no clip selected");
  const std::vector<std::string> names = report_names(*clip);
  // A missing argument and an empty one both become "", which asks what is playing and changes
  // nothing.
  const std::string which(arg_str(args, "which").value_or(""));
  if (!which.empty()) {
    const std::optional<std::size_t> found = find_animation(names, which);
    if (!found)
      return failed("no animation \"" + which + "\" in " + clip->name + " (1\xE2\x80\x93" +
                    std::to_string(names.size()) + ")");
    // The stored index counts from 0. Playback restarts from the beginning even if it was paused,
    // and an unnamed animation at index 2 is announced as "animation 3".
    animations.animation_index = *found;
    animations.playhead = 0;
    animations.playing = true;
    const std::string& name = names[*found];
    return done("Playing " + (name.empty() ? "animation " + std::to_string(*found + 1) : name) + ".");
  }
  const std::uint64_t i = animations.animation_index;
  // The bounds check matters because names is empty until the clip has a report, while
  // animation_index may already be 0.
  const std::string name = i < names.size() ? names[i] : "animation " + std::to_string(i + 1);
  return done("Playing " + name + " (" + std::to_string(i + 1) + " of " + std::to_string(names.size()) + ").");
}

CommandOutcome anim_remove_command(App& app, Host&, const CommandArgs& args) {
  AnimationsWorkspace& animations = app.animations;
  const core::Result<std::uint64_t> id = resolve_clip(animations, arg_str(args, "target"));
  if (!id) return failed(id.error());
  // The name is taken before the clip is closed; afterwards the lookup would find nothing and the
  // answer would show the id text.
  const std::string name = clip_name_or_id(animations, *id);
  close_clip(animations, *id);
  return done("Removed " + name + ".");
}

}  // namespace vantolin::ui
