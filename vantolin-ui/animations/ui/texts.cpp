// The Animations screen's decisions and texts.
#include "vantolin-ui/animations/ui/texts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/number_text.h"
#include "vantolin-ui/animations/rig_resolve.h"
#include "vantolin-ui/text/number_texts.h"

namespace vantolin::ui {

// Turns the workspace's state into the decisions and strings its screen shows, with no drawing
// calls. Functions that need a result look for the selected or given clip's output and, without
// one, fall back to the file's own summary, an empty list or null. Those that change settings also
// schedule a re-run for each clip they touch, and the scrub alone moves the playhead. A rig's name
// takes two steps, the pick from clip_rig and then a search of the rig list, so a picked rig that
// is not listed is treated as none.
int step_decimals(double step) {
  const std::string text = core::js_number_to_string(step);
  const std::size_t dot = text.find('.');
  // A step such as 1e-7 has no point, so the digits after "e-" give its 7 decimals; a whole step
  // such as 5 has neither and gives 0.
  if (dot == std::string::npos) {
    const std::size_t e = text.find("e-");  // 1e-7
    return e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 2);
  }
  return int(text.size() - dot - 1);
}

// The trip through text removes what the multiplication leaves behind: 0.3 with step 0.1 rounds to
// 3 steps, 3 × 0.1 is 0.30000000000000004, and one decimal of that reads back as 0.3. A step that
// is zero, negative or NaN, or a value that is not finite, returns the value untouched.
double snap_to_step(double value, double step) {
  if (!(step > 0) || !std::isfinite(value)) return value;
  const double snapped = std::round(value / step) * step;
  return std::strtod(core::js_to_fixed(snapped, step_decimals(step)).c_str(), nullptr);
}

std::string conditional_label(std::string_view label, bool condition, bool value) {
  std::string text(label);
  if (!condition && value) text += " (inactive)";
  return text;
}

// 0.125 gives x = 12.5, a floor of 12 and a rest of 0.5, so 13. The negated test sends NaN to 0
// along with zero and negative fractions, which keeps the cast to unsigned in range from below.
std::uint64_t percent_half_up(double fraction) {
  const double x = fraction * 100;
  if (!(x > 0)) return 0;
  const double whole = std::floor(x);
  return std::uint64_t(whole) + (x - whole >= 0.5 ? 1 : 0);
}

// "10 → 8" becomes "10 ", "→" and " 8", spaces kept. Empty pieces are dropped, so a text that
// starts with an arrow has the arrow as its first run, and an empty text gives no runs.
std::vector<ArrowRun> arrow_runs(std::string_view text) {
  static constexpr std::string_view kArrow = "→";
  std::vector<ArrowRun> runs;
  for (;;) {
    const std::size_t at = text.find(kArrow);
    // With no arrow left, at is npos and substr takes the whole rest, so the last piece is stored
    // before the loop ends.
    const std::string_view piece = text.substr(0, at);
    if (!piece.empty()) runs.push_back({std::string(piece), false});
    if (at == std::string_view::npos) break;
    runs.push_back({std::string(kArrow), true});
    // The arrow is several bytes long in UTF-8, so the cut goes by its size and not by one
    // character.
    text.remove_prefix(at + kArrow.size());
  }
  return runs;
}

ClipEntry* selected_clip(AnimationsWorkspace& animations) {
  return animations.selected ? find_clip(animations, *animations.selected) : nullptr;
}
const ClipEntry* selected_clip(const AnimationsWorkspace& animations) {
  return animations.selected ? find_clip(animations, *animations.selected) : nullptr;
}

// Needs both a picked rig and a finished load for that same source. A rig with no entry in
// rig_models yet counts as not ready, just like one still loading or failed.
bool preview_rig_ready(const AnimationsWorkspace& animations) {
  const RigPick pick = clip_rig(animations, selected_clip(animations));
  if (!pick.rig) return false;
  const auto load = animations.rig_models.find(*pick.rig);
  return load != animations.rig_models.end() && load->second.state == RigLoad::State::Loaded;
}

bool animations_badge_busy(const AnimationsWorkspace& animations) {
  // The same test as clip_optimizing: a clip counts from the moment its re-run is due, not only
  // once the job has started.
  const bool clip_busy = std::any_of(animations.clips.begin(), animations.clips.end(),
                                     [](const ClipEntry& c) { return c.job.due.has_value() || c.job.busy; });
  const bool rig_loading = std::any_of(animations.rig_models.begin(), animations.rig_models.end(),
                                       [](const auto& load) { return load.second.state == RigLoad::State::Loading; });
  return clip_busy || animations.remote.has_queued_jobs() || rig_loading;
}

// Export and save both wait for pending to be Idle, so neither is offered while another operation
// is pending. They differ in what they need: export takes any clip in the list, save takes the
// selected one.
bool export_all_enabled(const AnimationsWorkspace& animations) {
  return !animations.clips.empty() && std::holds_alternative<pending_op::Idle>(animations.pending);
}
bool save_clip_enabled(const AnimationsWorkspace& animations) {
  return selected_clip(animations) != nullptr && std::holds_alternative<pending_op::Idle>(animations.pending);
}

bool store_changed_settings(AnimationsWorkspace& animations, std::uint64_t id,
                            const core::AnimationOptimizeSettings& snapshot,
                            const core::AnimationOptimizeSettings& working) {
  // Exact comparison on purpose: a value typed in again unchanged stores nothing.
  if (working == snapshot) return false;
  // Found by id and not by a kept pointer, so a clip that has left the list simply stores nothing.
  ClipEntry* clip = find_clip(animations, id);
  if (!clip) return false;
  clip->settings = working;
  schedule_rerun(animations, *clip);
  return true;
}

// The selected clip is the source and is skipped, so its own re-run is left to the caller. With
// three clips in the list the result is 2; with no selection it is 0. The others are scheduled
// even where their settings were the same already.
std::uint64_t copy_clip_settings_to_all(AnimationsWorkspace& animations) {
  const ClipEntry* selected = selected_clip(animations);
  if (!selected) return 0;
  // Taken by value, so the loop does not read through the selected pointer while it writes to the
  // list's clips.
  const core::AnimationOptimizeSettings settings = selected->settings;
  const std::uint64_t from = selected->id;
  std::uint64_t n = 0;
  for (ClipEntry& clip : animations.clips) {
    if (clip.id == from) continue;
    clip.settings = settings;
    schedule_rerun(animations, clip);
    ++n;
  }
  return n;
}

std::string applied_to_others_line(std::uint64_t n) {
  return "Applied the settings to " + std::to_string(n) + " other clip file" + (n == 1 ? "" : "s") + ".";
}

// A choice whose rig is no longer in the list counts as no choice, so the texts do not call such a
// rig chosen.
bool rig_chosen(const AnimationsWorkspace& animations) {
  if (!animations.rig_choice) return false;
  return std::any_of(animations.rigs.begin(), animations.rigs.end(),
                     [&](const RigEntry& rig) { return rig.source == *animations.rig_choice; });
}

namespace {

// The pointer leads into animations.rigs and holds only until that list changes.
const RigEntry* listed_rig(const AnimationsWorkspace& animations, const std::optional<RigSource>& source) {
  if (!source) return nullptr;
  for (const RigEntry& rig : animations.rigs)
    if (rig.source == *source) return &rig;
  return nullptr;
}

}  // namespace

// Builds the figures from the latest output, but judges "the file as it is" by the clip's present
// settings. That row can therefore change as soon as a setting does, before the next run is done.
std::vector<ResultRow> result_rows(const AnimationsWorkspace& animations, const ClipEntry& clip) {
  std::vector<ResultRow> rows;
  if (!clip.result || !clip.result->output) return rows;
  const core::AnimationGlbResult& out = *clip.result->output;
  const RigPick pick = clip_rig(animations, &clip);
  const std::uint64_t before = out.file_bytes_before;
  const std::uint64_t after = out.bytes.size();
  if (settings_leave_unchanged(clip.settings, pick.rig.has_value(), clip.summary.has_meshes)) {
    rows.push_back({"Size", format_size_or_dash(before) + " — the file as it is"});
  } else {
    // A percentage of nothing cannot be worked out, so an earlier size of 0 shows a dash.
    const std::string change = before == 0 ? "—" : format_percent_change(double(before), double(after));
    rows.push_back({"Size", format_size_or_dash(before) + " → " + format_size_or_dash(after) + " (" + change + ")"});
  }
  rows.push_back({"Animations", std::to_string(out.clip_count)});
  rows.push_back({"Tracks", std::to_string(out.tracks_before) + " → " + std::to_string(core::tracks_after(out))});
  rows.push_back({"Keys", std::to_string(out.keys_before) + " → " + std::to_string(out.keys_after)});
  rows.push_back({"Rotation error", core::js_to_fixed(out.max_rotation_error, 3) + "°"});
  // The share is worked out only for a rig size above zero, as it divides by it: an error of
  // 0.0123 on a rig of 1.8 reads "0.0123 (0.68% of the rig)".
  if (out.rig_size > 0)
    rows.push_back({"Position error", core::js_to_fixed(out.max_translation_error, 4) + " (" +
                                          core::js_to_fixed(out.max_translation_error / out.rig_size * 100, 2) +
                                          "% of the rig)"});
  else rows.push_back({"Position error", core::js_to_fixed(out.max_translation_error, 4)});
  if (const RigEntry* rig = listed_rig(animations, pick.rig))
    rows.push_back({"Rig", rig->name + (rig_chosen(animations) ? " (chosen)" : "") + ", " +
                               std::to_string(percent_half_up(pick.coverage)) + "% of the bones"});
  else rows.push_back({"Rig", "none"});
  if (out.root_name) rows.push_back({"Root", *out.root_name});
  if (out.has_meshes) rows.push_back({"Mesh", out.geometry_stripped ? "stripped" : "kept, byte for byte"});
  return rows;
}

std::vector<ResultNote> result_notes(const ClipEntry& clip) {
  std::vector<ResultNote> notes;
  if (!clip.result || !clip.result->output) return notes;
  const core::AnimationGlbResult& out = *clip.result->output;
  if (out.cubic_tracks > 0) notes.push_back({std::to_string(out.cubic_tracks) + " cubic-spline track(s) left alone"});
  if (out.undecimated_tracks > 0)
    notes.push_back({std::to_string(out.undecimated_tracks) + " translation track(s) not decimated — no rig size"});
  // The settings the result was made with, not the clip's present ones, so moving the slider does
  // not raise or clear the warning before a new run.
  const core::AnimationOptimizeSettings& made = clip.result->run.settings;
  // A budget of 0.1° warns above 2 × 0.1 + 0.05 = 0.25°. The fixed 0.05 leaves some room when the
  // budget is zero or very small.
  if (made.decimate && out.max_rotation_error > 2 * made.rot_deg + 0.05)
    notes.push_back({"Rotation error is far past the budget — look before shipping.", true});
  return notes;
}

std::string rig_auto_text(const AnimationsWorkspace& animations) {
  // With a listed choice in force the pick is not described as found; the text only offers the
  // search.
  if (rig_chosen(animations)) return "Find one by its bones";
  const RigPick pick = clip_rig(animations, selected_clip(animations));
  const RigEntry* rig = listed_rig(animations, pick.rig);
  if (!rig) return "Find one by its bones";
  return "Found: " + rig->name + " (" + std::to_string(percent_half_up(pick.coverage)) + "% of the bones)";
}

std::string rig_text(const RigEntry& rig, std::optional<std::uint64_t> selected) {
  std::string text = rig.name;
  // The kind is tested before the id, because clip files and models are numbered apart: Model(3)
  // must not pass for clip file 3.
  if (rig.source.kind == RigSource::Kind::Model) text += " (Models)";
  else if (selected && rig.source.id == *selected) text += " (this clip file)";
  else text += " (clip file)";
  if (!rig.has_skin) text += " — no skin";
  return text;
}

std::map<std::uint64_t, std::pair<bool, std::uint64_t>> after_size_map(const AnimationsWorkspace& animations) {
  std::map<std::uint64_t, std::pair<bool, std::uint64_t>> sizes;
  for (const ClipEntry& clip : animations.clips) {
    const std::uint64_t size = clip.bytes ? clip.bytes->size() : 0;
    // Tested before the result: settings that change nothing make the clip ready at its own size,
    // even with no run or with an older output still in place.
    if (clip_settings_leave_unchanged(animations, clip)) sizes[clip.id] = {true, size};
    else if (clip.result && clip.result->output) sizes[clip.id] = {true, clip.result->output->bytes.size()};
    else sizes[clip.id] = {false, 0};
  }
  return sizes;
}

ClipLine clip_line(const ClipEntry& clip, std::pair<bool, std::uint64_t> after) {
  const std::size_t n = clip.summary.clips.size();
  const std::uint64_t size = clip.bytes ? clip.bytes->size() : 0;
  ClipLine line;
  line.count_and_size = std::to_string(n) + " animation" + (n == 1 ? "" : "s") + " · " + format_size_or_dash(size);
  // Equal sizes leave after empty, so a clip whose settings change nothing shows its size once.
  if (after.first && after.second != size) line.after = format_size_or_dash(after.second);
  line.mesh = clip.summary.has_meshes;
  return line;
}

std::vector<AnimationRow> animation_rows(const ClipEntry& clip) {
  std::vector<AnimationRow> rows;
  // The number is the row's position, as rows.size() is read before the push: an unnamed second
  // animation becomes "animation 2" even if the first has a name.
  auto name_of = [&](const std::string& name) {
    return name.empty() ? "animation " + std::to_string(rows.size() + 1) : name;
  };
  // Until there is an output the rows show the file as it was read, with one key count in place of
  // before and after.
  if (!clip.result || !clip.result->output) {
    for (const core::ClipSummary& summary : clip.summary.clips)
      rows.push_back({name_of(summary.name),
                      core::js_to_fixed(summary.duration, 2) + "s · " + std::to_string(summary.key_count) + " keys",
                      false});
    return rows;
  }
  for (const core::ClipReport& outcome : clip.result->output->clip_reports)
    rows.push_back({name_of(outcome.name),
                    core::js_to_fixed(outcome.duration_after, 2) + "s · " + std::to_string(outcome.keys_before) +
                        " → " + std::to_string(outcome.keys_after) + " keys · " +
                        format_size_or_dash(outcome.bytes_before) + " → " + format_size_or_dash(outcome.bytes_after),
                    outcome.added});
  return rows;
}

// The pointer leads into the clip's stored result, so use it within the frame and do not keep it
// past a new result. An index beyond the reports gives null, which callers must test for.
const core::ClipReport* selected_outcome(const AnimationsWorkspace& animations) {
  const ClipEntry* clip = selected_clip(animations);
  if (!clip || !clip->result || !clip->result->output) return nullptr;
  const auto& outcomes = clip->result->output->clip_reports;
  return animations.animation_index < outcomes.size() ? &outcomes[animations.animation_index] : nullptr;
}

bool clip_optimizing(const ClipEntry& clip) { return clip.job.due.has_value() || clip.job.busy; }

std::string track_bytes(std::uint64_t bytes) { return bytes == 0 ? "0 B" : format_size_or_dash(bytes); }

std::string tracks_summary(const core::ClipReport& outcome, bool optimizing) {
  std::string change = "—";
  // Three cases: bytes before give a percentage, bytes only after give "new", and none on either
  // side keeps the dash. The first test also keeps a zero out of the division.
  if (outcome.bytes_before != 0)
    change = format_percent_change(double(outcome.bytes_before), double(outcome.bytes_after));
  else if (outcome.bytes_after != 0) change = "new";
  return "Tracks · " + (outcome.name.empty() ? std::string("unnamed") : outcome.name) + " — " +
         std::to_string(outcome.tracks_before) + " → " + std::to_string(outcome.tracks_after) + " tracks, " +
         core::format_thousands(outcome.keys_before) + " → " + core::format_thousands(outcome.keys_after) + " keys, " +
         track_bytes(outcome.bytes_before) + " → " + track_bytes(outcome.bytes_after) + " (" + change + ")" +
         (optimizing ? " · optimizing…" : "");
}

bool track_dimmed(core::TrackStatus status) {
  return status == core::TrackStatus::Dead || status == core::TrackStatus::Unassigned ||
         status == core::TrackStatus::Removed;
}

// 32 keys cut to 8 give 0.25. Growth from 10 to 12 is held at 1, so the bar cannot run past its
// frame, and keys where there were none fill it.
float key_bar_fraction(std::uint64_t before, std::uint64_t after) {
  if (before == 0) return after > 0 ? 1.0f : 0.0f;
  return float(std::min(double(after) / double(before), 1.0));
}

std::string_view path_letter(const core::TargetPath& path) {
  if (path.is<core::TargetPath::Translation>()) return "T";
  if (path.is<core::TargetPath::Rotation>()) return "R";
  if (path.is<core::TargetPath::Scale>()) return "S";
  if (path.is<core::TargetPath::Weights>()) return "W";
  return "?";
}

double playback_length(const AnimationsWorkspace& animations) {
  const SelectedClips sides = selected_clip_results(animations);
  // With seamless on, a 2 s clip loses min(0.4, 0.5) and plays 1.6 s; a 4 s clip loses min(0.8,
  // 0.5) and plays 3.5 s. A missing clip, or a duration that is zero, negative or NaN, counts as
  // 0.
  auto length = [&](const std::shared_ptr<const PreviewClip>& clip) {
    if (!clip || !(clip->duration > 0)) return 0.0;
    // The loop variant is shorter by its blend.
    return animations.seamless ? clip->duration - std::min(0.2 * clip->duration, 0.5) : clip->duration;
  };
  return std::max(length(sides.before), length(sides.after));
}

std::string time_readout(double playhead, double length) {
  return core::js_to_fixed(playhead, 2) + " / " + core::js_to_fixed(length, 2) + " s";
}

// scrub_resume holds whether playback ran before the drag, and its being set marks a drag in
// progress. Call this on each frame, the release included, or playback stays paused.
void scrub_step(AnimationsWorkspace& animations, bool held, std::optional<double> moved_to, double length) {
  // Only the first held frame records the state; a later one would record the false set here, and
  // playback would not resume.
  if (held && !animations.scrub_resume) {
    animations.scrub_resume = animations.playing;
    animations.playing = false;
  }
  // The length is raised to at least 0 as well, so with no clip the playhead lands on 0 and not
  // below it.
  if (moved_to) animations.playhead = std::min(std::max(*moved_to, 0.0), std::max(length, 0.0));
  // Runs after the move, so a value that arrives with the release still counts. The reset lets the
  // next drag record afresh.
  if (!held && animations.scrub_resume) {
    animations.playing = *animations.scrub_resume;
    animations.scrub_resume.reset();
  }
}

std::string preview_message(const AnimationsWorkspace& animations) {
  if (animations.clips.empty()) return "Drop a .glb with animation in it here, or click “Open…”";
  const ClipEntry* clip = selected_clip(animations);
  const RigPick pick = clip_rig(animations, clip);
  // With no clip selected a rig may still be picked, and then the load messages below apply.
  if (!clip && !pick.rig) return "Select a clip to play it.";
  if (pick.rig) {
    const auto load = animations.rig_models.find(*pick.rig);
    if (load != animations.rig_models.end() && load->second.state == RigLoad::State::Failed)
      return "The rig could not be drawn — the console says why.";
    // Stands for each state but Failed, including a rig whose load has no entry yet.
    return "Reading the rig…";
  }
  if (!animations.rigs.empty())
    return "No rig has this clip’s bones (the closest has " + std::to_string(percent_half_up(pick.coverage)) +
           "%) — open the character’s .glb, or choose one anyway on the right.";
  return "No rig to play the clip on — open the character’s .glb (it lands in Models), or a clip file that carries "
         "its mesh.";
}

TotalsTexts totals_texts(const ClipTotals& totals) {
  TotalsTexts texts;
  texts.before =
      format_size_or_dash(totals.bytes_before) + " · " + core::format_thousands(totals.keys_before) + " keys";
  texts.after = format_size_or_dash(totals.bytes_after) + " · " + core::format_thousands(totals.keys_after) + " keys";
  // The dash depends on the after total: with nothing produced yet, a percentage would read as if
  // everything had been removed.
  texts.size = "Size " + (totals.bytes_after == 0
                              ? std::string("—")
                              : format_percent_change(double(totals.bytes_before), double(totals.bytes_after)));
  texts.keys = "Keys " +
               (totals.keys_after == 0 ? std::string("—")
                                       : format_percent_change(double(totals.keys_before), double(totals.keys_after))) +
               " · " + std::to_string(totals.clips) + " file" + (totals.clips == 1 ? "" : "s") + ", " +
               std::to_string(totals.animations) + " animation" + (totals.animations == 1 ? "" : "s");
  return texts;
}

}  // namespace vantolin::ui
