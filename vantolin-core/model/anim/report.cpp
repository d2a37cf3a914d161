// The figures of an animation optimisation run: per track, per clip and for the whole run.
#include "vantolin-core/model/anim/report.h"

#include <map>

#include "vantolin-core/model/anim/js_value.h"
#include "vantolin-core/model/anim/quat.h"

namespace vantolin::core {
namespace {

// Turns what the passes and the verification left behind into rows, clip sums and run totals.
// clip_report walks the input and working channels by one index and the per-kept-channel results
// by a second, then finds each row's output by its target. The clip's own sums come from the input
// and output channels directly, not from the rows. add_to_totals later counts the row statuses,
// and tracks_after derives the written track count from those counters. bind_pose_report fills the
// after side only and marks the clip as added, which add_to_totals checks.
double last_key_max(std::span<const AnimChannel> channels) {
  double d = 0;
  for (const AnimChannel& c : channels) {
    if (!c.times.empty()) d = js_max(d, c.times.back());
  }
  return d;
}

// Keys and bytes are added onto r, so it must be a fresh report whose sums are still 0.
void add_output_figures(ClipReport& r, std::span<const AnimChannel> outputs) {
  r.duration_after = last_key_max(outputs);
  r.tracks_after = outputs.size();
  for (const AnimChannel& c : outputs) {
    r.keys_after += c.times.size();
    r.bytes_after += encoded_size(c);
  }
}

}  // namespace

LoopGap loop_gap(std::span<const AnimChannel> channels) {
  LoopGap gap;
  for (const AnimChannel& c : channels) {
    const std::size_t n = c.times.size(), m = c.components;
    // The last key is read at (n - 1) * m, so a channel with fewer than n * m values is skipped
    // rather than read past its end. Cubic channels are left out because their values also hold
    // tangents.
    if (c.interpolation.is_cubic() || n < 2 || c.values.size() < n * m) continue;
    if (c.path.is<TargetPath::Translation>()) {
      std::vector<double> d(m);
      for (std::size_t i = 0; i < m; ++i) d[i] = c.values[(n - 1) * m + i] - c.values[i];
      // The largest gap of any one track counts, not a sum over tracks.
      gap.translation = js_max(gap.translation, js_hypot(d));
    } else if (c.path.is<TargetPath::Rotation>() && m == 4) {
      gap.rotation_deg = js_max(gap.rotation_deg, quat_angle_deg(c.values, 0, c.values, 4 * (n - 1)));
    }
  }
  return gap;
}

std::uint64_t tracks_after(const OptimizeTotals& totals) {
  const std::uint64_t removed = totals.dead_tracks + totals.unassigned_tracks + totals.removed_tracks;
  // The counters are unsigned, so a plain subtraction below 0 would wrap to a huge number. 10
  // tracks with 2 dead and 1 removed give 7.
  return totals.tracks_before > removed ? totals.tracks_before - removed : 0;
}

std::uint64_t encoded_size(const AnimChannel& channel) {
  // Ten rotation keys take 10 * 4 + 40 * 4 = 200 bytes, or 120 when quantised. Times are counted
  // for each channel, even if several channels have equal ones.
  return channel.times.size() * 4 + channel.values.size() * (channel.quantized ? 2 : 4);
}

ClipReport clip_report(const ClipTurn& turn, std::string name, std::uint64_t clip_index) {
  ClipReport r;
  r.name = std::move(name);
  r.clip_index = clip_index;
  const std::span<const AnimChannel> outputs = turn.passes.output;
  std::map<detail::TrackTarget, const AnimChannel*> by_target;
  for (const AnimChannel& o : outputs) by_target[detail::track_target(o)] = &o;  // the last one wins
  // Position in the per-kept-channel results, which have no entry for removed channels. It
  // advances only in the else branch below: with channel 1 of 0, 1, 2 removed, channel 2 reads
  // entry 1.
  std::size_t kept_at = 0;
  for (std::size_t i = 0; i < turn.input.size(); ++i) {
    const AnimChannel& input = turn.input[i];
    const AnimChannel& working = turn.working[i];
    TrackReport row;
    row.node_name = working.node_name;
    row.interpolation = working.interpolation;
    row.path = working.path;
    row.keys_before = input.times.size();
    row.bytes_before = input.source_bytes;
    row.fixed = working.changed_by_fix;
    if (turn.removed[i]) {
      row.status = TrackStatus::Removed;
    } else {
      row.status = turn.passes.status[kept_at].value_or(TrackStatus::Kept);
      row.error = turn.verification.track_errors[kept_at].value_or(0);
      ++kept_at;
    }
    // Tracks with these statuses keep 0 keys and bytes after. Without the test, one could pick up
    // the output of another channel that has the same target.
    if (row.status != TrackStatus::Dead && row.status != TrackStatus::Unassigned &&
        row.status != TrackStatus::Removed) {
      // Two input channels with one target both show the same output here, so the rows' keys can
      // add up to more than the clip's keys_after.
      auto found = by_target.find(detail::track_target(working));
      if (found != by_target.end()) {
        const AnimChannel* match = found->second;
        row.keys_after = match->times.size();
        row.bytes_after = encoded_size(*match);
        row.quantized = match->quantized;
      }
    }
    r.tracks.push_back(std::move(row));
  }
  r.duration_before = last_key_max(turn.input);
  r.tracks_before = turn.input.size();
  for (const AnimChannel& c : turn.input) {
    r.keys_before += c.times.size();
    r.bytes_before += c.source_bytes;
  }
  add_output_figures(r, outputs);
  r.max_rotation_error = turn.verification.max_rotation_error;
  r.max_translation_error = turn.verification.max_translation_error;
  // Measured on the clip as read, so the pair of gaps shows the effect of the fixes and the
  // reduction together.
  r.gap_before = loop_gap(turn.input);
  r.gap_after = loop_gap(outputs);
  r.start_shift = turn.start_shift;
  return r;
}

ClipReport bind_pose_report(std::span<const AnimChannel> channels, std::string name, std::uint64_t clip_index) {
  ClipReport r;
  r.name = std::move(name);
  r.clip_index = clip_index;
  r.added = true;
  for (const AnimChannel& c : channels) {
    TrackReport row;
    row.node_name = c.node_name;
    row.interpolation = c.interpolation;
    row.path = c.path;
    row.keys_after = c.times.size();
    row.bytes_after = encoded_size(c);
    r.tracks.push_back(std::move(row));
  }
  add_output_figures(r, channels);
  return r;
}

void add_to_totals(OptimizeTotals& totals, const ClipReport& clip) {
  totals.keys_after += clip.keys_after;
  // The added clip has no input side; its rows must not enter counters that are set against
  // tracks_before.
  if (clip.added) return;
  totals.tracks_before += clip.tracks_before;
  totals.keys_before += clip.keys_before;
  for (const TrackReport& row : clip.tracks) {
    // Each comparison adds 0 or 1, and a row has one status, so these counters never overlap.
    // quantized_tracks is separate and can count a row that a status counter also counted.
    totals.dead_tracks += row.status == TrackStatus::Dead;
    totals.collapsed_tracks += row.status == TrackStatus::Collapsed;
    totals.unassigned_tracks += row.status == TrackStatus::Unassigned;
    totals.removed_tracks += row.status == TrackStatus::Removed;
    totals.cubic_tracks += row.status == TrackStatus::Cubic;
    totals.undecimated_tracks += row.status == TrackStatus::Undecimated;
    totals.quantized_tracks += row.quantized;
  }
  totals.max_rotation_error = js_max(totals.max_rotation_error, clip.max_rotation_error);
  totals.max_translation_error = js_max(totals.max_translation_error, clip.max_translation_error);
}

}  // namespace vantolin::core
