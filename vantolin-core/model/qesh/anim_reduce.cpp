// QESH animation channels: sampling at a fractional frame, and keyframe reduction within a
// translation and a rotation tolerance (split at the worst key, checked every half frame).
#include "vantolin-core/model/qesh/anim_reduce.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "vantolin-core/common/jsmath/jsmath.h"
#include "vantolin-core/model/qesh/channel_sampler.h"

namespace vantolin::core {
namespace {

using Value = std::array<double, 4>;
using detail::dot4;
using detail::negated;
using detail::normalized;
using detail::ViewKeys;
constexpr double kDegreesPerRadian = 57.29577951308232;

// Millimetres between two translations, degrees between two rotations (q and −q are one).
double difference(const TrackView& view, const Value& a, const Value& b) {
  if (view.kind == 0) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz) * 1000;
  }
  const double d = std::fabs(dot4(normalized(a), normalized(b)));
  return 2 * js_acos(std::min(d, 1.0)) * kDegreesPerRadian;
}

// A measure that falls as the difference grows: the clamped cosine of normalised rotations, or
// minus the squared distance of translations. NaN where the difference is NaN.
double closeness(const TrackView& view, const Value& a, const Value& b) {
  if (view.kind != 0) return std::min(std::fabs(dot4(normalized(a), normalized(b))), 1.0);
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return -(dx * dx + dy * dy + dz * dz);
}

// The difference of that measure, exactly as `difference` gives it.
double from_closeness(const TrackView& view, double c) {
  return view.kind != 0 ? 2 * js_acos(c) * kDegreesPerRadian : std::sqrt(-c) * 1000;
}

// a + (b − a) × t, with b on a's side of the sphere and the result normalised for rotations.
Value straight(const TrackView& view, const Value& a, Value b, double t) {
  if (view.kind != 0 && dot4(a, b) < 0) b = negated(b);
  Value r;
  for (int c = 0; c < 4; ++c) r[c] = a[c] + (b[c] - a[c]) * t;
  return view.kind != 0 ? normalized(r) : r;
}

// normalized() of a value that already has unit length: mostly its length is exactly 1 and
// the divisions would change nothing.
Value normalized_again(Value q) {
  const double sq = dot4(q, q);
  if (sq != 0) {
    const double len = std::sqrt(sq);
    if (len != 1)
      for (double& c : q) c /= len;
  }
  return q;
}

inline void take_larger(double& best, double d) {
  if (d > best) best = d;  // NaN never wins
}

// Samples taken against the call's allowance; `reserve` is what the channel's check will need.
struct WorkBudget {
  std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t spent = 0;
  std::uint64_t reserve = 0;
  bool allows(std::uint64_t more) const { return more <= limit && spent + reserve <= limit - more; }
};

enum class ChannelOutcome { NotReduced, Reduced, OverBudget };

ChannelOutcome reduce_channel(const TrackView& view, std::span<const ClipRange> ranges, double tolerance,
                              WorkBudget* budget, std::vector<std::uint32_t>& kept) {
  const std::size_t n = view.frames.size();
  if (n < 2) return ChannelOutcome::NotReduced;
  const bool all_linear =
      std::all_of(view.modes.begin(), view.modes.end(), [](std::uint8_t m) { return m == detail::kLinearMode; });
  const double effective = all_linear ? tolerance : 1e-9;
  bool constant = true;
  for (std::size_t i = 1; i < n && constant; ++i) constant = difference(view, view.values[i], view.values[0]) <= effective;
  if (constant) {
    if (budget && !budget->allows(0)) return ChannelOutcome::OverBudget;
    kept.assign(1, 0);
    return ChannelOutcome::Reduced;
  }
  if (!all_linear) return ChannelOutcome::NotReduced;
  if (budget && !budget->allows(0)) return ChannelOutcome::OverBudget;

  std::vector<std::uint8_t> keep(n, 0);
  keep[0] = keep[n - 1] = 1;
  for (const ClipRange& range : ranges) {
    const auto [lo, hi] = detail::key_span(ViewKeys{view}, range);
    if (lo < hi) {
      keep[lo] = keep[hi - 1] = 1;
      if (loop_end_repeats_start(view, range.end, range.looping, lo, hi - lo)) keep[hi - 2] = 1;
    } else if (loop_end_repeats_start(view, range.end, range.looping, 0, n)) {
      keep[n - 2] = 1;
    }
  }
  const auto F = [&](std::size_t i) { return static_cast<double>(view.frames[i]); };
  const bool rotation = view.kind != 0;
  // The half-way point of every segment between neighbouring keys. A difference is measured
  // between normalised rotations, so those are normalised here once for every split.
  std::vector<Value> mid(n - 1), unit;
  for (std::size_t q = 0; q + 1 < n; ++q) mid[q] = straight(view, view.values[q], view.values[q + 1], 0.5);
  if (rotation) {
    unit.resize(n);
    for (std::size_t q = 0; q < n; ++q) unit[q] = normalized(view.values[q]);
    for (Value& m : mid) m = normalized(m);
  }
  const std::vector<Value>& at_key = rotation ? unit : view.values;
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

  std::vector<std::pair<std::size_t, std::size_t>> stack;
  std::size_t anchor = 0;
  for (std::size_t next = 1; next < n; ++next) {
    if (!keep[next]) continue;
    if (next - anchor >= 2) stack.emplace_back(anchor, next);
    while (!stack.empty()) {
      const auto [u, v] = stack.back();
      if (v - u < 2) {
        stack.pop_back();
        continue;
      }
      if (budget) {
        const std::uint64_t cost = 3 * static_cast<std::uint64_t>(v - u - 1);
        if (!budget->allows(cost)) return ChannelOutcome::OverBudget;
        budget->spent += cost;
      }
      const Value& start = view.values[u];
      Value end = view.values[v];
      if (rotation && dot4(start, end) < 0) end = negated(end);
      const double fu = F(u), width = F(v) - fu;
      // The straight interpolation at frame f, normalised as a difference sees it.
      const auto S = [&](double f) {
        const double t = (f - fu) / width;
        Value r;
        for (int c = 0; c < 4; ++c) r[c] = start[c] + (end[c] - start[c]) * t;
        return rotation ? normalized_again(normalized(r)) : r;
      };
      // A key's error is the largest of its three differences. Both measures grow
      // monotonically with a cheaper one (the squared distance; one minus the clamped cosine),
      // so each key gets that, and the angle or length only when it could be the new worst.
      const auto close = [&](const Value& a, const Value& b) {  // of values normalised above
        if (rotation) return std::min(std::fabs(dot4(a, b)), 1.0);
        const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
        return -(dx * dx + dy * dy + dz * dz);
      };
      double worst = -std::numeric_limits<double>::infinity(), worst_closeness = std::numeric_limits<double>::infinity();
      std::size_t worst_key = 0;
      // The half-way difference after key q is the one before key q + 1.
      double before = close(mid[u], S((F(u) + F(u + 1)) / 2));
      for (std::size_t q = u + 1; q < v; ++q) {
        const double after = close(mid[q], S((F(q) + F(q + 1)) / 2));
        double c = kNone;
        for (const double d : {close(at_key[q], S(F(q))), before, after})
          if (!(d >= c)) c = std::isnan(d) ? c : d;  // the smallest, NaN skipped
        before = after;
        if (!(c < worst_closeness)) continue;
        worst_closeness = c;
        const double e = from_closeness(view, c);
        if (e > worst) worst = e, worst_key = q;
      }
      if (!(worst > tolerance)) worst_key = 0;
      if (worst_key == 0) {
        stack.pop_back();
        continue;
      }
      keep[worst_key] = 1;
      stack.back() = {u, worst_key};
      stack.emplace_back(worst_key, v);
    }
    anchor = next;
  }
  kept.clear();
  for (std::size_t i = 0; i < n; ++i)
    if (keep[i]) kept.push_back(static_cast<std::uint32_t>(i));
  return ChannelOutcome::Reduced;
}

std::uint64_t check_samples(std::span<const ClipRange> ranges) {
  std::uint64_t total = 0;
  for (const ClipRange& r : ranges) total += 2 * (2 * (std::uint64_t{r.end} - r.start) + 2);
  return total;
}

template <class Key>
std::vector<Key> keys_at(const std::vector<Key>& keys, const std::vector<std::uint32_t>& kept) {
  std::vector<Key> out;
  out.reserve(kept.size());
  for (const std::uint32_t i : kept) out.push_back(keys[i]);
  return out;
}

struct ClipRangeHash {
  std::size_t operator()(const ClipRange& r) const {
    return std::hash<std::uint64_t>()((std::uint64_t{r.start} << 32 | r.end) * 2 + r.looping);
  }
};

}  // namespace

TrackView translation_track_view(std::span<const qesh::QeshTranslationKey> keys) {
  TrackView view;
  view.kind = 0;
  view.frames.reserve(keys.size()), view.values.reserve(keys.size()), view.modes.reserve(keys.size());
  for (const qesh::QeshTranslationKey& k : keys) {
    view.frames.push_back(k.frame);
    view.values.push_back({k.value[0], k.value[1], k.value[2], 0});
    view.modes.push_back(k.mode);
  }
  return view;
}

TrackView rotation_track_view(std::span<const qesh::QeshRotationKey> keys) {
  TrackView view;
  view.kind = 1;
  view.frames.reserve(keys.size()), view.values.reserve(keys.size()), view.modes.reserve(keys.size());
  for (const qesh::QeshRotationKey& k : keys) {
    view.frames.push_back(k.frame);
    view.values.push_back(k.value);
    view.modes.push_back(k.mode);
  }
  return view;
}

bool loop_end_repeats_start(const TrackView& view, std::uint32_t end, bool looping, std::size_t first,
                            std::size_t count) {
  return detail::loop_end_repeats(ViewKeys{view}, end, looping, first, count);
}

std::array<double, 4> sample_qesh_track(const TrackView& view, const ClipRange& range, double frame) {
  return detail::sample_channel(ViewKeys{view}, range, frame);
}

std::vector<ClipRange> qesh_clip_ranges(const qesh::QeshAnimation& animation, std::span<const qesh::QeshClip> clips) {
  const std::uint32_t last = animation.totalFrameCount == 0 ? 0 : animation.totalFrameCount - 1;
  std::vector<ClipRange> out{{0, last, true}};
  std::unordered_set<ClipRange, ClipRangeHash> seen{out[0]};
  for (const qesh::QeshClip& clip : clips) {
    const std::uint32_t s = std::min(clip.startFrame, last), e = std::min(clip.endFrame, last);
    if (clip.endFrame < s) continue;
    const ClipRange range{s, e, (clip.flags & 1) != 0};
    if (seen.insert(range).second) out.push_back(range);
  }
  return out;
}

std::optional<std::vector<std::uint32_t>> reduce_qesh_channel(const TrackView& view, std::span<const ClipRange> ranges,
                                                              double tolerance) {
  std::vector<std::uint32_t> kept;
  if (reduce_channel(view, ranges, tolerance, nullptr, kept) != ChannelOutcome::Reduced) return std::nullopt;
  return kept;
}

double qesh_channel_error(const TrackView& input, const TrackView& reduced, std::span<const ClipRange> ranges) {
  double worst = 0;
  for (const ClipRange& range : ranges) {
    const ViewKeys in{input}, out{reduced};
    const detail::RangeKeys a = detail::range_keys(in, range), b = detail::range_keys(out, range);
    const std::uint64_t steps = 2 * (std::uint64_t{range.end} - range.start) + 1;
    std::size_t at_in = 0, at_out = 0;
    // The largest difference is that of the closest pair by a cheaper measure that grows with
    // it (as in the split search), so the angle or length is taken once per range.
    double closest = std::numeric_limits<double>::infinity();
    for (std::uint64_t c = 0; c <= steps; ++c) {
      const double x = range.start + static_cast<double>(c) / 2;
      const double d = closeness(input, detail::sample_keys(in, range, a, x, &at_in),
                                 detail::sample_keys(out, range, b, x, &at_out));
      if (d < closest) closest = d;
    }
    if (closest != std::numeric_limits<double>::infinity()) take_larger(worst, from_closeness(input, closest));
  }
  return worst;
}

std::uint64_t animation_size_estimate(const qesh::QeshAnimation& animation) {
  std::uint64_t total = 8;
  for (const qesh::QeshTrack& t : animation.tracks) {
    const std::uint64_t bytes = 9 * std::uint64_t{t.translationKeys.size()} + 11 * std::uint64_t{t.rotationKeys.size()} + 8;
    total += (bytes + 3) / 4 * 4;
  }
  return total;
}

KeyReduction reduce_qesh_animation(const qesh::QeshAnimation& animation, std::span<const qesh::QeshClip> clips,
                                   QeshTolerances tolerances, std::uint64_t work_budget) {
  const std::vector<ClipRange> ranges = qesh_clip_ranges(animation, clips);
  KeyReduction out{animation, {}};
  KeyReductionStats& st = out.stats;
  WorkBudget budget{work_budget, 0, check_samples(ranges)};
  std::vector<std::uint32_t> kept;

  // One channel: reduce, check every half frame, undo when it strays.
  auto run = [&](const auto& input_keys, auto& result_keys, const TrackView& view, const auto& make_view,
                 double tolerance, double& max_error, std::uint64_t& before, std::uint64_t& after) {
    before += input_keys.size();
    switch (reduce_channel(view, ranges, tolerance, &budget, kept)) {
      case ChannelOutcome::NotReduced:
        if (input_keys.size() > 1) ++st.channelsLeftAlone;
        break;
      case ChannelOutcome::OverBudget:
        ++st.channelsKeptWhole;
        break;
      case ChannelOutcome::Reduced: {
        result_keys = keys_at(input_keys, kept);
        budget.spent += budget.reserve;
        const double e = qesh_channel_error(view, make_view(result_keys), ranges);
        if (e > tolerance * 1.000000001) {
          result_keys = input_keys;
          ++st.channelsKeptWhole;
        } else {
          max_error = std::max(max_error, e);
        }
        break;
      }
    }
    after += result_keys.size();
  };
  const auto make_translation = [](const auto& keys) { return translation_track_view(keys); };
  const auto make_rotation = [](const auto& keys) { return rotation_track_view(keys); };
  for (std::size_t t = 0; t < animation.tracks.size(); ++t) {
    const qesh::QeshTrack& in = animation.tracks[t];
    qesh::QeshTrack& res = out.animation.tracks[t];
    run(in.translationKeys, res.translationKeys, translation_track_view(in.translationKeys), make_translation,
        tolerances.translation, st.maxTranslationError, st.translationKeysBefore, st.translationKeysAfter);
    run(in.rotationKeys, res.rotationKeys, rotation_track_view(in.rotationKeys), make_rotation, tolerances.rotation,
        st.maxRotationError, st.rotationKeysBefore, st.rotationKeysAfter);
  }
  st.bytesBefore = animation_size_estimate(animation);
  st.bytesAfter = animation_size_estimate(out.animation);
  return out;
}

}  // namespace vantolin::core
