// The Animations screen's decisions and texts, kept apart from the drawing so they can be
// checked without a window: slider snapping, labels, percentages, result rows, track rows,
// the scrub and the empty-state message.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vantolin-core/common/settings/animation_settings.h"
#include "vantolin-core/model/anim/report.h"
#include "vantolin-ui/animations/workspace.h"

namespace vantolin::ui {

// How many decimals the shortest text of the step has after its point (0.01: 2, 0.0001: 4).
int step_decimals(double step);
// round(v / step) × step, then rounded to the step's decimals by text, so 0.3 is 0.3 exactly.
double snap_to_step(double value, double step);

// The checkbox label: " (inactive)" after it while it is on and its condition fails.
std::string conditional_label(std::string_view label, bool condition, bool value);

// x = fraction × 100; floor(x), plus 1 when what is left is at least one half.
std::uint64_t percent_half_up(double fraction);

// A text cut at each "→": the pieces, and the arrows between them in the monospace font.
struct ArrowRun {
  std::string text;
  bool mono = false;
};
std::vector<ArrowRun> arrow_runs(std::string_view text);

// The clip selected now, or none when there is no selection or it has gone.
ClipEntry* selected_clip(AnimationsWorkspace& animations);
const ClipEntry* selected_clip(const AnimationsWorkspace& animations);

// The selected clip's rig has loaded (with no clip selected, the chosen rig's).
bool preview_rig_ready(const AnimationsWorkspace& animations);
// Any clip due or running, jobs waiting, or a rig loading.
bool animations_badge_busy(const AnimationsWorkspace& animations);
bool export_all_enabled(const AnimationsWorkspace& animations);
bool save_clip_enabled(const AnimationsWorkspace& animations);

// Stores the working copy into the clip when it differs from the snapshot, and schedules its
// re-run; true when it stored.
bool store_changed_settings(AnimationsWorkspace& animations, std::uint64_t id,
                            const core::AnimationOptimizeSettings& snapshot,
                            const core::AnimationOptimizeSettings& working);

// The selected clip's settings to every other clip, each re-run scheduled; how many received them.
std::uint64_t copy_clip_settings_to_all(AnimationsWorkspace& animations);
std::string applied_to_others_line(std::uint64_t n);

// The figures of the Result section, in order.
struct ResultRow {
  std::string label;
  std::string value;
};
std::vector<ResultRow> result_rows(const AnimationsWorkspace& animations, const ClipEntry& clip);
struct ResultNote {
  std::string text;
  bool warning = false;
};
std::vector<ResultNote> result_notes(const ClipEntry& clip);

// "Found: {} ({}% of the bones)" or "Find one by its bones".
std::string rig_auto_text(const AnimationsWorkspace& animations);
// "{name}{kind}{ — no skin}".
std::string rig_text(const RigEntry& rig, std::optional<std::uint64_t> selected);
// The choice names a rig in the list.
bool rig_chosen(const AnimationsWorkspace& animations);

// Clip id → (ready, after size), for every clip.
std::map<std::uint64_t, std::pair<bool, std::uint64_t>> after_size_map(const AnimationsWorkspace& animations);
// "{} animation{} · {}", then " → {}" when ready and different, then " · mesh".
struct ClipLine {
  std::string count_and_size;
  std::optional<std::string> after;
  bool mesh = false;
};
ClipLine clip_line(const ClipEntry& clip, std::pair<bool, std::uint64_t> after);

struct AnimationRow {
  std::string name;
  std::string detail;
  bool added = false;
};
std::vector<AnimationRow> animation_rows(const ClipEntry& clip);

// The selected animation's report, when the selected clip has a result that holds it.
const core::ClipReport* selected_outcome(const AnimationsWorkspace& animations);
// A re-run due or a job in flight.
bool clip_optimizing(const ClipEntry& clip);
// "Tracks · {} — {} → {} tracks, …{}".
std::string tracks_summary(const core::ClipReport& outcome, bool optimizing);
// A track gone from the output.
bool track_dimmed(core::TrackStatus status);
// How much of the bar is filled, 0 to 1.
float key_bar_fraction(std::uint64_t before, std::uint64_t after);
// "T", "R", "S", "W" or "?".
std::string_view path_letter(const core::TargetPath& path);
// "0 B" for 0, else the size.
std::string track_bytes(std::uint64_t bytes);

// The timeline's length: the longer of the before and after clips, 0 without them.
double playback_length(const AnimationsWorkspace& animations);
std::string time_readout(double playhead, double length);
// One frame of the timeline slider: held down, and the value it moved to.
void scrub_step(AnimationsWorkspace& animations, bool held, std::optional<double> moved_to, double length);

// The message the view shows instead of the preview.
std::string preview_message(const AnimationsWorkspace& animations);

// The totals bar's lines.
struct TotalsTexts {
  std::string before;
  std::string after;
  std::string size;
  std::string keys;
};
TotalsTexts totals_texts(const ClipTotals& totals);

}  // namespace vantolin::ui
