// The key reduction passes of the animation optimiser: track statuses, dropping, collapsing,
// reducing keys within tolerances, and quantising rotations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "vantolin-core/model/anim/clip.h"
#include "vantolin-core/model/anim/rig.h"
#include "vantolin-core/common/settings/animation_settings.h"

namespace vantolin::core {

// What the passes did to one track.
enum class TrackStatus : std::uint8_t {
  Kept = 0,         // all its keys (possibly changed by a fix)
  Dead = 1,         // constant and equal to the rig's rest pose: dropped
  Collapsed = 2,    // constant, shortened to its first key
  Decimated = 3,    // keys removed within the tolerance
  Deduped = 4,      // repeated keys removed from a step track
  Unassigned = 5,   // its node is not in the rig: dropped
  Cubic = 6,        // cubic spline, left alone
  Undecimated = 7,  // a translation not reduced for want of a rig size
  Removed = 8,      // removed by dropping scale, before the passes
};

// "kept", "dropped", "collapsed", "decimated", "deduped", "unassigned", "cubic",
// "undecimated", "removed".
std::string_view track_status_label(TrackStatus status);

// The keys of a step track that differ from the key before them (by more than 1e-6 in some
// component); key 0 always stays.
std::vector<std::size_t> decimate_step_track(std::size_t key_count, std::size_t components,
                                             std::span<const double> values);

// The channel with only its first key (a NaN time when it has none).
AnimChannel collapse_to_first_key(const AnimChannel& channel);

enum class ReductionMeasure : std::uint8_t { Linear, Rotation };

// Ramer–Douglas–Peucker over key indices (Ramer 1972; Douglas and Peucker 1973), iterative: the
// keys that must stay so that every dropped key lies within `tolerance` of the interpolation
// between the kept ones (linearly, or by slerp in degrees). Ascending; the ends always stay.
std::vector<std::size_t> reduce_keys(const AnimChannel& channel, double tolerance, ReductionMeasure measure);

// Normalises each key, keeps the track in one hemisphere and rounds every value to a multiple
// of 1 / 32767 (halves up), the values a normalised 16-bit store reads back; marks it quantised.
void quantize_rotation(AnimChannel& channel);

// The passes over one clip's kept channels (after the fixes), with keep-one, the duration
// restore and rotation quantisation.
struct TrackPasses {
  std::vector<std::optional<TrackStatus>> status;  // per kept channel; none: never given one
  std::vector<bool> dead;                          // per kept channel
  std::vector<AnimChannel> output;                 // the channels the clip is written with
};

// `duration` is the clip's duration just before the loop fix.
TrackPasses run_track_passes(std::span<const AnimChannel* const> kept, const Rig* rig,
                             const AnimationOptimizeSettings& settings, double duration);

}  // namespace vantolin::core
