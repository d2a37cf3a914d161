// Measuring an optimised clip against the fixed clip it replaces, track by track.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "vantolin-core/model/anim/clip.h"
#include "vantolin-core/model/anim/rig.h"

namespace vantolin::core {

struct ClipVerification {
  // One per reference track: none when it was not measured (cubic spline, nothing to compare
  // with), else its largest error: degrees for rotations, a distance in its units otherwise.
  std::vector<std::optional<double>> track_errors;
  double max_rotation_error = 0;     // degrees, over the measured rotation tracks
  double max_translation_error = 0;  // file units, over the measured translation tracks
};

// Each reference track at each of its key times against the output track of the same node and
// path (the last such), or, for a track dropped as dead, against the rig's rest value.
// `dead` has one flag per reference.
ClipVerification verify_clip(std::span<const AnimChannel* const> references, std::span<const AnimChannel> outputs,
                             const Rig* rig, const std::vector<bool>& dead);

// Where the last sample of one track fell, so that ascending sample times need not scan the
// track from its start; a cursor serves one track only.
struct SampleCursor {
  std::size_t segment = 0;
  double time = std::numeric_limits<double>::quiet_NaN();  // NaN: nothing sampled yet
};

// The track's value at `time` into `out` (min(out.size(), components) numbers; four for a
// rotation): held before the first and after the last key, held in a segment for STEP,
// spherically interpolated with `rotation`, linear otherwise. A track without keys writes
// nothing; values past the end of the track read as NaN.
void sample_channel(const AnimChannel& track, double time, bool rotation, std::span<double> out);
void sample_channel(const AnimChannel& track, double time, bool rotation, std::span<double> out, SampleCursor& cursor);

namespace detail {
// Orders tracks by node, then path (in the variant's order, `Other` by its text).
using TrackTarget = std::tuple<std::uint64_t, std::size_t, std::string>;
TrackTarget track_target(const AnimChannel& channel);
}  // namespace detail

}  // namespace vantolin::core
