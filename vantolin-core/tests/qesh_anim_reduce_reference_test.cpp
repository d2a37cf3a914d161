// Keyframe reduction against its first, plain implementation (kept here as it was written):
// the same kept keys, errors, counts and budget outcomes on random channels of every shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <unordered_set>

#include "vantolin-core/common/jsmath/jsmath.h"
#include "vantolin-core/model/qesh/anim_reduce.h"
#include "vantolin-core/model/qesh/channel_sampler.h"

namespace vantolin::core {
namespace {

// ---- The first implementation, unchanged but for its namespace. ----
namespace first_written {

using Value = std::array<double, 4>;
using detail::dot4;
using detail::negated;
using detail::normalized;
using detail::ViewKeys;
constexpr double kDegreesPerRadian = 57.29577951308232;

// The error in the unit of the tolerances: distance times 1000 for a translation, degrees for a
// rotation. A quaternion and its negative are the same rotation, hence the absolute value. The dot
// product gives half the angle: 0.5 is acos 60°, so 120° apart. The cap at 1 keeps a rounding
// excess from turning `js_acos` into NaN.
double difference(const TrackView& view, const Value& a, const Value& b) {
  if (view.kind == 0) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz) * 1000;
  }
  const double d = std::fabs(dot4(normalized(a), normalized(b)));
  return 2 * js_acos(std::min(d, 1.0)) * kDegreesPerRadian;
}

// Orders pairs as `difference` does, but without the root or arc cosine: larger means closer, with
// 1 the best for a rotation and 0 for a translation. An offset of (3, 4, 0) gives -25.
double closeness(const TrackView& view, const Value& a, const Value& b) {
  if (view.kind != 0) return std::min(std::fabs(dot4(normalized(a), normalized(b))), 1.0);
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return -(dx * dx + dy * dy + dz * dz);
}

// Turns a closeness back into an error and must match `closeness` for the same kind: -25 becomes
// sqrt(25) * 1000 = 5000.
double from_closeness(const TrackView& view, double c) {
  return view.kind != 0 ? 2 * js_acos(c) * kDegreesPerRadian : std::sqrt(-c) * 1000;
}

// Takes `b` by value because it may be negated: with a negative dot product the blend would go the
// long way round. Rotations are blended linearly and then normalised.
Value straight(const TrackView& view, const Value& a, Value b, double t) {
  if (view.kind != 0 && dot4(a, b) < 0) b = negated(b);
  Value r;
  for (int c = 0; c < 4; ++c) r[c] = a[c] + (b[c] - a[c]) * t;
  return view.kind != 0 ? normalized(r) : r;
}

// One normalisation can leave the length a rounding step off 1. Results are compared bit for bit,
// so this second pass matters. A zero quaternion is returned as it is, which avoids 0/0.
Value normalized_again(Value q) {
  const double sq = dot4(q, q);
  if (sq != 0) {
    const double len = std::sqrt(sq);
    if (len != 1)
      for (double& c : q) c /= len;
  }
  return q;
}

// A NaN in `d` compares false and leaves `best` alone.
inline void take_larger(double& best, double d) {
  if (d > best) best = d;
}

// Counts the work of a whole animation. `reserve` is the price of the final error check of one
// channel, held back so that a channel which gets reduced can still be checked.
struct WorkBudget {
  std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t spent = 0;
  std::uint64_t reserve = 0;
  // Subtracts from the limit rather than adding `more`, which could wrap around when it is large.
  // With limit 100, spent 40 and reserve 30, a step of 30 is allowed and one of 31 is not.
  bool allows(std::uint64_t more) const { return more <= limit && spent + reserve <= limit - more; }
};

// `kept` holds an answer only after Reduced. With the other two outcomes it still has what it held
// before the call.
enum class ChannelOutcome { NotReduced, Reduced, OverBudget };

// Keeps the end keys and those the clips need, then splits every gap between kept keys at its
// worst key until the straight line fits within the tolerance. `kept` receives ascending key
// indexes. A null budget means no limit.
ChannelOutcome reduce_channel(const TrackView& view, std::span<const ClipRange> ranges, double tolerance,
                              WorkBudget* budget, std::vector<std::uint32_t>& kept) {
  const std::size_t n = view.frames.size();
  if (n < 2) return ChannelOutcome::NotReduced;
  const bool all_linear =
      std::all_of(view.modes.begin(), view.modes.end(), [](std::uint8_t m) { return m == detail::kLinearMode; });
  // With a mode other than linear the keys may go only if the channel is constant, and then to a
  // far tighter bound than the tolerance.
  const double effective = all_linear ? tolerance : 1e-9;
  bool constant = true;
  // Every key is compared with the first, not with its neighbour, so a slow drift cannot pass as
  // constant. A NaN difference also ends the run.
  for (std::size_t i = 1; i < n && constant; ++i)
    constant = difference(view, view.values[i], view.values[0]) <= effective;
  if (constant) {
    // No split work is needed here, but the reserve for the error check must still fit.
    if (budget && !budget->allows(0)) return ChannelOutcome::OverBudget;
    kept.assign(1, 0);
    return ChannelOutcome::Reduced;
  }
  if (!all_linear) return ChannelOutcome::NotReduced;
  if (budget && !budget->allows(0)) return ChannelOutcome::OverBudget;

  std::vector<std::uint8_t> keep(n, 0);
  keep[0] = keep[n - 1] = 1;
  for (const ClipRange& range : ranges) {
    // The span is half open: `hi` is one past the last key of the clip. The clip's first and last
    // keys stay, so a split cannot reach across its ends.
    const auto [lo, hi] = detail::key_span(ViewKeys{view}, range);
    if (lo < hi) {
      keep[lo] = keep[hi - 1] = 1;
      if (loop_end_repeats_start(view, range.end, range.looping, lo, hi - lo)) keep[hi - 2] = 1;
    } else if (loop_end_repeats_start(view, range.end, range.looping, 0, n)) {
      // Reached when the clip has no key of its own, so the test looks at the whole channel. With
      // n at least 2 the index cannot go below zero.
      keep[n - 2] = 1;
    }
  }
  const auto F = [&](std::size_t i) { return static_cast<double>(view.frames[i]); };
  const bool rotation = view.kind != 0;
  std::vector<Value> mid(n - 1), unit;
  // The input's value half-way between each pair of neighbouring keys. It does not depend on the
  // split, so it is worked out once for all gaps.
  for (std::size_t q = 0; q + 1 < n; ++q) mid[q] = straight(view, view.values[q], view.values[q + 1], 0.5);
  // Bringing keys and middles to unit length here lets `close` below use a bare dot product.
  if (rotation) {
    unit.resize(n);
    for (std::size_t q = 0; q < n; ++q) unit[q] = normalized(view.values[q]);
    for (Value& m : mid) m = normalized(m);
  }
  const std::vector<Value>& at_key = rotation ? unit : view.values;
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

  // Gaps still to be tested, as pairs of key indexes. An explicit stack stands in for recursion,
  // whose depth could grow with the number of keys.
  std::vector<std::pair<std::size_t, std::size_t>> stack;
  std::size_t anchor = 0;
  for (std::size_t next = 1; next < n; ++next) {
    // Walks from one forced key to the next, and each stretch is split to the end before `anchor`
    // moves on.
    if (!keep[next]) continue;
    if (next - anchor >= 2) stack.emplace_back(anchor, next);
    while (!stack.empty()) {
      const auto [u, v] = stack.back();
      if (v - u < 2) {
        stack.pop_back();
        continue;
      }
      if (budget) {
        // Three comparisons for each inner key: the key and the half steps on both sides. A gap
        // from 0 to 5 has four inner keys and costs 12. It is charged before the work, so the
        // limit is not overrun.
        const std::uint64_t cost = 3 * static_cast<std::uint64_t>(v - u - 1);
        if (!budget->allows(cost)) return ChannelOutcome::OverBudget;
        budget->spent += cost;
      }
      const Value& start = view.values[u];
      // A copy, as its sign may be flipped. Doing that once for the gap keeps all samples on the
      // same side.
      Value end = view.values[v];
      if (rotation && dot4(start, end) < 0) end = negated(end);
      // Frames must rise from key to key, or the width is zero and `S` divides by it.
      const double fu = F(u), width = F(v) - fu;
      // The line from u to v at frame `f`. Between frames 10 and 20, frame 15 gives t = 0.5.
      const auto S = [&](double f) {
        const double t = (f - fu) / width;
        Value r;
        for (int c = 0; c < 4; ++c) r[c] = start[c] + (end[c] - start[c]) * t;
        return rotation ? normalized_again(normalized(r)) : r;
      };
      // The same measure as `closeness`, without normalising again: both sides already have unit
      // length.
      const auto close = [&](const Value& a, const Value& b) {
        if (rotation) return std::min(std::fabs(dot4(a, b)), 1.0);
        const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
        return -(dx * dx + dy * dy + dz * dz);
      };
      double worst = -std::numeric_limits<double>::infinity(),
             worst_closeness = std::numeric_limits<double>::infinity();
      std::size_t worst_key = 0;
      // The middle between u and the first inner key. Afterwards the `after` of one key becomes
      // the `before` of the next, so no middle is measured twice.
      double before = close(mid[u], S((F(u) + F(u + 1)) / 2));
      for (std::size_t q = u + 1; q < v; ++q) {
        const double after = close(mid[q], S((F(q) + F(q + 1)) / 2));
        double c = kNone;
        // Takes the worst, that is the smallest, of the three. `!(d >= c)` also holds while `c` is
        // NaN, so the first real number replaces it. A NaN in `d` leaves `c` alone, and `c` stays
        // NaN only if all three are.
        for (const double d : {close(at_key[q], S(F(q))), before, after})
          if (!(d >= c)) c = std::isnan(d) ? c : d;
        before = after;
        // A tie or a NaN is passed over, so the earliest of equally bad keys wins. It also limits
        // the costly root or arc cosine to new worst values.
        if (!(c < worst_closeness)) continue;
        worst_closeness = c;
        const double e = from_closeness(view, c);
        if (e > worst) worst = e, worst_key = q;
      }
      // Index 0 can stand for "no split" because inner keys start at u + 1. An error equal to the
      // tolerance still fits.
      if (!(worst > tolerance)) worst_key = 0;
      if (worst_key == 0) {
        stack.pop_back();
        continue;
      }
      keep[worst_key] = 1;
      // The left part replaces the current gap and the right part goes on top, so the right one is
      // tested first.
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

// The samples that `qesh_channel_error` takes over all ranges: 2 * length + 2 positions, each in
// both channels. A clip from 0 to 10 has 22 positions and counts 44. The sum is widened to 64 bits
// before it is doubled.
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

std::optional<std::vector<std::uint32_t>> reduce_qesh_channel(const TrackView& view, std::span<const ClipRange> ranges,
                                                              double tolerance) {
  std::vector<std::uint32_t> kept;
  // Without a budget the sole other outcome is NotReduced, so an empty result means the channel is
  // to be left as it is.
  if (reduce_channel(view, ranges, tolerance, nullptr, kept) != ChannelOutcome::Reduced) return std::nullopt;
  return kept;
}

double qesh_channel_error(const TrackView& input, const TrackView& reduced, std::span<const ClipRange> ranges) {
  double worst = 0;
  for (const ClipRange& range : ranges) {
    const ViewKeys in{input}, out{reduced};
    const detail::RangeKeys a = detail::range_keys(in, range), b = detail::range_keys(out, range);
    // Samples lie half a frame apart and run to half a frame past the end: a range from 0 to 2 is
    // sampled at 0, 0.5 and so on up to 2.5.
    const std::uint64_t steps = 2 * (std::uint64_t{range.end} - range.start) + 1;
    // Positions in the two key lists, handed from sample to sample. They start anew with each
    // range, since ranges may overlap or step back.
    std::size_t at_in = 0, at_out = 0;
    double closest = std::numeric_limits<double>::infinity();
    for (std::uint64_t c = 0; c <= steps; ++c) {
      const double x = range.start + static_cast<double>(c) / 2;
      const double d = closeness(input, detail::sample_keys(in, range, a, x, &at_in),
                                 detail::sample_keys(out, range, b, x, &at_out));
      if (d < closest) closest = d;
    }
    // Still infinite if every comparison was NaN, in which case the range adds no error.
    if (closest != std::numeric_limits<double>::infinity()) take_larger(worst, from_closeness(input, closest));
  }
  return worst;
}

KeyReduction reduce_qesh_animation(const qesh::QeshAnimation& animation, std::span<const qesh::QeshClip> clips,
                                   QeshTolerances tolerances, std::uint64_t work_budget) {
  const std::vector<ClipRange> ranges = qesh_clip_ranges(animation, clips);
  // Starts as a full copy, so a channel that is not reduced needs no further step to keep its
  // keys.
  KeyReduction out{animation, {}};
  KeyReductionStats& st = out.stats;
  // One budget serves all channels, translation before rotation within each track, so earlier
  // channels can use up what later ones need.
  WorkBudget budget{work_budget, 0, check_samples(ranges)};
  std::vector<std::uint32_t> kept;
  auto run = [&](const auto& input_keys, auto& result_keys, const TrackView& view, const auto& make_view,
                 double tolerance, double& max_error, std::uint64_t& before, std::uint64_t& after) {
    before += input_keys.size();
    switch (first_written::reduce_channel(view, ranges, tolerance, &budget, kept)) {
      case ChannelOutcome::NotReduced:
        // A channel with one key or none had nothing to reduce and is not counted.
        if (input_keys.size() > 1) ++st.channelsLeftAlone;
        break;
      case ChannelOutcome::OverBudget: ++st.channelsKeptWhole; break;
      case ChannelOutcome::Reduced: {
        result_keys = keys_at(input_keys, kept);
        // The check below is charged only now. `allows` held this amount back, so it fits within
        // the limit.
        budget.spent += budget.reserve;
        const double e = first_written::qesh_channel_error(view, make_view(result_keys), ranges);
        // The split tests keys and middles between them, while this check samples the clips as
        // they play, so the outcome may differ. The factor leaves room for rounding, and over it
        // all input keys come back.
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

// The worst error of the keys between u and v against the line from u to v, as the split sees it.
double worst_between(const TrackView& view, std::size_t u, std::size_t v) {
  double worst = 0;
  for (std::size_t q = u + 1; q < v; ++q) {
    const double t = (double(view.frames[q]) - view.frames[u]) / (double(view.frames[v]) - view.frames[u]);
    const Value s = straight(view, view.values[u], view.values[v], t);
    // Normalises the line's value twice, as the split does, because the tolerances built from this
    // error are meant to sit exactly on the split's decision.
    take_larger(worst, difference(view, view.values[q], view.kind ? normalized_again(s) : s));
  }
  return worst;
}

}  // namespace first_written

// ---- Random channels. ----

using qesh::QeshAnimation;
using qesh::QeshClip;
using qesh::QeshRotationKey;
using qesh::QeshTrack;
using qesh::QeshTranslationKey;

// `kCount` must stay last: it is the divisor when a shape is drawn. The shapes without a case of
// their own in `random_channel` begin as a noisy sine and are altered afterwards.
enum class Shape { Constant, Line, Noisy, Steps, Smooth, SignFlips, MixedModes, Awkward, kCount };

// Under this comparison 0.0 and -0.0 differ, and a NaN equals another with the same bits, neither
// of which `==` would give.
std::uint64_t bits(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

struct Channels {
  // The three lists run in parallel, one entry per key, and must keep the same length.
  std::vector<std::uint16_t> frames;
  std::vector<std::array<double, 4>> values;  // translation x, y, z or rotation w, x, y, z
  std::vector<std::uint8_t> modes;
};

// Every draw comes from the one generator, so adding, removing or reordering a draw changes this
// channel and all later cases of the seed.
Channels random_channel(std::mt19937& rng, Shape shape, bool rotation, std::uint32_t total) {
  std::uniform_real_distribution<double> unit(-1, 1);
  const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  Channels ch;
  // Every frame, or gaps of up to a few frames; sometimes a lone key or two.
  const std::uint32_t gap = rng() % 3 == 0 ? 1 + rng() % 5 : 1;
  std::uint32_t count = rng() % 10 == 0 ? 1 + rng() % 3 : total;
  // Frames rise by at least 1. The first may be as late as 3, so with a `total` of 2 the channel
  // can end up without keys, which is why later steps test `n`.
  for (std::uint32_t f = rng() % 3 == 0 ? rng() % 4 : 0; f < total && ch.frames.size() < count;
       f += 1 + (gap > 1 ? rng() % gap : 0))
    ch.frames.push_back(static_cast<std::uint16_t>(f));
  const std::size_t n = ch.frames.size();
  const double scale = rotation ? 1.0 : std::pow(10.0, uniform(-4, 0));
  const std::array<double, 4> base{unit(rng), unit(rng), unit(rng), unit(rng)};
  const std::array<double, 4> slope{unit(rng), unit(rng), unit(rng), unit(rng)};
  const double freq = uniform(0.002, 0.2), noise = std::pow(10.0, uniform(-7, -2));
  for (std::size_t i = 0; i < n; ++i) {
    const double f = ch.frames[i];
    std::array<double, 4> v{};
    for (int c = 0; c < 4; ++c) {
      switch (shape) {
        // The jitter is at most a thousandth of `noise`, so between 1e-10 and 1e-5. Some channels
        // are therefore constant under one tolerance and not under another.
        case Shape::Constant: v[c] = base[c] + (rng() % 2 ? noise * 1e-3 * unit(rng) : 0); break;
        case Shape::Line: v[c] = base[c] + slope[c] * f * 0.01; break;
        case Shape::Noisy: v[c] = unit(rng); break;
        // The components jump every 5, 6, 7 and 8 frames, so their steps seldom fall together.
        case Shape::Steps: v[c] = base[c] + std::floor(f / (5 + c)) * slope[c] * 0.1; break;
        default: v[c] = base[c] + slope[c] * std::sin(freq * f + c) + noise * unit(rng); break;
      }
      if (!rotation) v[c] *= scale;
    }
    if (!rotation) v[3] = 0;
    ch.values.push_back(v);
  }
  if (rotation) {
    for (auto& v : ch.values) {
      const double len = std::sqrt(detail::dot4(v, v));
      // Mostly unit quaternions; sometimes left unnormalised, as a model built in memory may hold.
      if (len > 0 && shape != Shape::Awkward)
        for (double& c : v) c /= len;
    }
  }
  // For a rotation this changes the numbers but not the pose, which exercises the sign handling.
  // For a translation it is a real jump.
  if (shape == Shape::SignFlips)
    for (auto& v : ch.values)
      if (rng() % 3 == 0)
        for (double& c : v) c = -c;
  ch.modes.assign(n, 0);
  // One key of another mode is enough to stop a channel that is not constant from being reduced.
  if (shape == Shape::MixedModes && n > 1) ch.modes[rng() % n] = 1 + rng() % 2;
  if (shape == Shape::Awkward && n > 0) {
    // Values a file cannot hold but memory can: NaN, infinities, huge, tiny and zero.
    const double odd[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          1e200,
                          1e-200,
                          0.0,
                          -0.0,
                          1e-310};
    for (int k = 0, m = 1 + int(rng() % 3); k < m; ++k) {
      auto& v = ch.values[rng() % n];
      const double o = odd[rng() % std::size(odd)];
      // Either a single component or the whole value turns odd, and the latter includes an
      // all-zero quaternion.
      if (rng() % 2) v[rng() % (rotation ? 4 : 3)] = o;
      else
        for (int c = 0; c < (rotation ? 4 : 3); ++c) v[c] = o;
    }
  }
  // A loop that closes: the last key on the last frame with the first key's value.
  if (n > 2 && rng() % 4 == 0 && ch.frames.back() + 1u < total) {
    // The test above leaves room for a new frame. With `total` 10 a last frame of 8 passes and 9
    // does not, so no frame appears twice.
    ch.frames.push_back(static_cast<std::uint16_t>(total - 1));
    ch.values.push_back(ch.values.front());
    ch.modes.push_back(0);
  }
  return ch;
}

QeshAnimation random_animation(std::mt19937& rng, std::uint32_t total, int tracks) {
  QeshAnimation a;
  a.frameRate = 30;
  // The animation may run up to two frames past the frames its keys are drawn from.
  a.totalFrameCount = total + rng() % 3;
  for (int t = 0; t < tracks; ++t) {
    QeshTrack track;
    const Channels tc = random_channel(rng, Shape(rng() % int(Shape::kCount)), false, total);
    for (std::size_t i = 0; i < tc.frames.size(); ++i)
      track.translationKeys.push_back(
          {tc.frames[i], {tc.values[i][0], tc.values[i][1], tc.values[i][2]}, tc.modes[i], {}});
    const Channels rc = random_channel(rng, Shape(rng() % int(Shape::kCount)), true, total);
    for (std::size_t i = 0; i < rc.frames.size(); ++i)
      track.rotationKeys.push_back({rc.frames[i], rc.values[i], rc.modes[i], {}, {}});
    a.tracks.push_back(std::move(track));
  }
  return a;
}

std::vector<QeshClip> random_clips(std::mt19937& rng, std::uint32_t total) {
  std::vector<QeshClip> clips;
  for (int c = 0, m = int(rng() % 4); c < m; ++c) {
    // The end may lie past the frames: with `total` 10 and a start of 4 it falls between 4 and 12.
    // Start and end can be equal, and clips may overlap.
    const std::uint32_t s = rng() % total, e = s + rng() % (total - s + 3);
    clips.push_back({"c" + std::to_string(c), s, e, std::uint8_t(rng() % 2), {}, {}, {}});
  }
  return clips;
}

// Compared bit for bit, so that NaN errors and values count as equal only when they are the same.
template <class Key>
void expect_same_keys(const std::vector<Key>& a, const std::vector<Key>& b, const std::string& where) {
  // Comes first because the loop indexes `b` by the size of `a`.
  ASSERT_EQ(a.size(), b.size()) << where;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].frame, b[i].frame) << where << " key " << i;
    for (std::size_t c = 0; c < a[i].value.size(); ++c) ASSERT_EQ(bits(a[i].value[c]), bits(b[i].value[c])) << where;
    ASSERT_EQ(a[i].mode, b[i].mode) << where;
  }
}

void expect_same_reduction(const KeyReduction& got, const KeyReduction& want, const std::string& where) {
  ASSERT_EQ(got.animation.tracks.size(), want.animation.tracks.size());
  for (std::size_t t = 0; t < got.animation.tracks.size(); ++t) {
    expect_same_keys(got.animation.tracks[t].translationKeys, want.animation.tracks[t].translationKeys,
                     where + " translation track " + std::to_string(t));
    expect_same_keys(got.animation.tracks[t].rotationKeys, want.animation.tracks[t].rotationKeys,
                     where + " rotation track " + std::to_string(t));
  }
  const KeyReductionStats &g = got.stats, &w = want.stats;
  // These continue after a mismatch, so one round shows every figure that differs.
  EXPECT_EQ(g.translationKeysAfter, w.translationKeysAfter) << where;
  EXPECT_EQ(g.rotationKeysAfter, w.rotationKeysAfter) << where;
  EXPECT_EQ(g.translationKeysBefore, w.translationKeysBefore) << where;
  EXPECT_EQ(g.rotationKeysBefore, w.rotationKeysBefore) << where;
  EXPECT_EQ(g.bytesBefore, w.bytesBefore) << where;
  EXPECT_EQ(g.bytesAfter, w.bytesAfter) << where;
  EXPECT_EQ(bits(g.maxTranslationError), bits(w.maxTranslationError)) << where << " " << g.maxTranslationError;
  EXPECT_EQ(bits(g.maxRotationError), bits(w.maxRotationError)) << where << " " << g.maxRotationError;
  EXPECT_EQ(g.channelsLeftAlone, w.channelsLeftAlone) << where;
  EXPECT_EQ(g.channelsKeptWhole, w.channelsKeptWhole) << where;
}

QeshTolerances random_tolerances(std::mt19937& rng) {
  // From 0, where any deviation counts, to 1e3, which is beyond the 180 degrees a rotation error
  // can reach.
  const double choices[] = {0, 1e-9, 1e-4, 0.0115, 0.1, 0.5, 3, 1e3};
  return {choices[rng() % std::size(choices)], choices[rng() % std::size(choices)]};
}

TEST(QeshAnimReduceReference, RandomAnimationsReduceAsFirstWritten) {
  std::mt19937 rng(77);
  for (int round = 0; round < 300; ++round) {
    // Every twentieth round may have up to 1501 frames, the others at most 161, which keeps the
    // running time down while long channels still occur.
    const std::uint32_t total = 2 + rng() % (round % 20 == 0 ? 1500 : 160);
    const QeshAnimation a = random_animation(rng, total, 1 + int(rng() % 4));
    const std::vector<QeshClip> clips = random_clips(rng, total);
    const QeshTolerances tol = random_tolerances(rng);
    // Mostly the default allowance; sometimes one that runs out part-way.
    const std::uint64_t budget = rng() % 5 == 0 ? rng() % 20000 : kDefaultReductionBudget;
    const std::string where = "round " + std::to_string(round);
    expect_same_reduction(reduce_qesh_animation(a, clips, tol, budget),
                          first_written::reduce_qesh_animation(a, clips, tol, budget), where);
    // A failed ASSERT in a helper returns from that helper alone, so the loop has to stop itself.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(QeshAnimReduceReference, ChannelsAndErrorsAsFirstWritten) {
  std::mt19937 rng(7701);
  for (int round = 0; round < 600; ++round) {
    const std::uint32_t total = 2 + rng() % 200;
    const bool rotation = rng() % 2;
    const Channels ch = random_channel(rng, Shape(rng() % int(Shape::kCount)), rotation, total);
    TrackView view;
    view.kind = rotation;
    view.frames = ch.frames, view.values = ch.values, view.modes = ch.modes;
    QeshAnimation a;
    // The ranges are made from an animation without tracks, with just its frame count set.
    a.totalFrameCount = total;
    const std::vector<ClipRange> ranges = qesh_clip_ranges(a, random_clips(rng, total));
    const std::string where = "round " + std::to_string(round);
    // Tolerances right at the worst error of the first split, and a step either side of it.
    std::vector<double> tolerances{0, random_tolerances(rng).rotation};
    if (view.frames.size() > 2) {
      // The split asks `worst > tolerance`, so these three values put the decision on a single
      // rounding step.
      const double w = first_written::worst_between(view, 0, view.frames.size() - 1);
      tolerances.insert(tolerances.end(), {w, std::nextafter(w, 0.0), std::nextafter(w, 1e300)});
    }
    // Any other keys of the channel as the reduced side, not only what a reduction keeps:
    // first and last keys that differ from the input's, and a lone key.
    if (!view.frames.empty()) {
      TrackView some = view;
      some.frames.clear(), some.values.clear(), some.modes.clear();
      for (std::size_t i = 0; i < view.frames.size(); ++i)
        if (rng() % 3 == 0)
          some.frames.push_back(view.frames[i]), some.values.push_back(view.values[i]),
              some.modes.push_back(view.modes[i]);
      // The reduced side must hold at least one key, so the last one is used when the draw kept
      // none.
      if (some.frames.empty())
        some.frames.push_back(view.frames.back()), some.values.push_back(view.values.back()), some.modes.push_back(0);
      ASSERT_EQ(bits(qesh_channel_error(view, some, ranges)),
                bits(first_written::qesh_channel_error(view, some, ranges)))
          << where << " against " << some.frames.size() << " keys";
    }
    for (const double tol : tolerances) {
      const auto got = reduce_qesh_channel(view, ranges, tol);
      const auto want = first_written::reduce_qesh_channel(view, ranges, tol);
      ASSERT_EQ(got, want) << where << " tolerance " << tol;
      // Both sides declined to reduce, so there are no reduced keys to measure.
      if (!want) continue;
      // Built from `want`, which by now equals `got`, so both error functions measure the very
      // same keys.
      TrackView reduced = view;
      reduced.frames.clear(), reduced.values.clear(), reduced.modes.clear();
      for (const std::uint32_t i : *want)
        reduced.frames.push_back(view.frames[i]), reduced.values.push_back(view.values[i]),
            reduced.modes.push_back(view.modes[i]);
      ASSERT_EQ(bits(qesh_channel_error(view, reduced, ranges)),
                bits(first_written::qesh_channel_error(view, reduced, ranges)))
          << where << " tolerance " << tol;
    }
  }
}

}  // namespace
}  // namespace vantolin::core
