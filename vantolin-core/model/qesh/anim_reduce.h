// QESH animation channels: sampling at a fractional frame, and keyframe reduction within a
// translation and a rotation tolerance, with its counts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "qesh/model.h"

namespace vantolin::core {

// One channel laid out for sampling: translations x, y, z, 0 (kind 0) or rotations w, x, y, z
// (kind 1); frames strictly increase.
struct TrackView {
  std::vector<std::uint16_t> frames;
  std::vector<std::array<double, 4>> values;
  std::vector<std::uint8_t> modes;  // effective KeyMode per key
  std::uint8_t kind = 0;
};

// A frame range of the timeline, both ends included.
struct ClipRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  bool looping = false;
  bool operator==(const ClipRange&) const = default;
};

// Millimetres for translations (which are metres), degrees for rotations.
struct QeshTolerances {
  double translation = 0;
  double rotation = 0;
};

struct KeyReductionStats {
  std::uint64_t translationKeysBefore = 0;
  std::uint64_t translationKeysAfter = 0;
  std::uint64_t rotationKeysBefore = 0;
  std::uint64_t rotationKeysAfter = 0;
  std::uint64_t bytesBefore = 0;
  std::uint64_t bytesAfter = 0;
  double maxTranslationError = 0;       // millimetres, over the reduced channels kept
  double maxRotationError = 0;          // degrees
  std::uint64_t channelsLeftAlone = 0;  // BEZIER or CONSTANT keys, not reduced
  std::uint64_t channelsKeptWhole = 0;  // reduction undone: it strayed, or the work ran out
  bool operator==(const KeyReductionStats&) const = default;
};

struct KeyReduction {
  qesh::QeshAnimation animation;
  KeyReductionStats stats;
};

TrackView translation_track_view(std::span<const qesh::QeshTranslationKey> keys);
TrackView rotation_track_view(std::span<const qesh::QeshRotationKey> keys);

// Whether a looping range's last used key (on its end frame) repeats its first one.
bool loop_end_repeats_start(const TrackView& view, std::uint32_t end, bool looping, std::size_t first,
                            std::size_t count);

// The channel at a frame of the range (translation x, y, z, 0 or rotation w, x, y, z); a NaN
// frame samples the range's start.
std::array<double, 4> sample_qesh_track(const TrackView& view, const ClipRange& range, double frame);

// The whole timeline (looping), then each clip's clamped range, each distinct range once.
std::vector<ClipRange> qesh_clip_ranges(const qesh::QeshAnimation& animation, std::span<const qesh::QeshClip> clips);

// The key indices a LINEAR channel keeps within the tolerance (ascending), [0] for a constant
// channel, none when it is not reduced (fewer than two keys, or BEZIER or CONSTANT keys).
std::optional<std::vector<std::uint32_t>> reduce_qesh_channel(const TrackView& view, std::span<const ClipRange> ranges,
                                                              double tolerance);

// The largest difference between two channels at every half frame of every range.
double qesh_channel_error(const TrackView& input, const TrackView& reduced, std::span<const ClipRange> ranges);

// 8 plus, per track, 9 bytes a translation key, 11 a rotation key and 8, rounded up to 4.
std::uint64_t animation_size_estimate(const qesh::QeshAnimation& animation);

// Every channel reduced; one that strays over its tolerance between keys is kept whole. The
// samples taken (split searches and checks) are limited to `work_budget`: a channel that would
// pass it is kept whole, so that many clips over a long timeline cannot stall the caller.
inline constexpr std::uint64_t kDefaultReductionBudget = std::uint64_t{1} << 28;
KeyReduction reduce_qesh_animation(const qesh::QeshAnimation& animation, std::span<const qesh::QeshClip> clips,
                                   QeshTolerances tolerances, std::uint64_t work_budget = kDefaultReductionBudget);

}  // namespace vantolin::core
