// QESH animation channels: sampling at a fractional frame, and keyframe reduction within a
// translation and a rotation tolerance (split at the worst key, checked every half frame).
#include "vantolin-core/model/qesh/anim_reduce.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "foundation/avx_clones.h"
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

// Rotations are measured between quaternions normalised twice, four divisions and two square
// roots each. A screen first takes (a · r)² / (r · r) of the unnormalised r, within
// kScreenSlack of the square of the closeness, and only points that could be the closest are
// measured as the split and the check always did. That holds for finite quaternions of about
// unit length (channels of other values are measured exactly everywhere); translations are
// cheap and measured exactly in the screen itself.
constexpr double kScreenSlack = 1e-12;  // far above the few dozen rounding steps of either form
// Closeness further than this from the closest gives a strictly smaller angle, so such a key
// can neither be the worst nor tie with it.
constexpr double kRotationGap = 1e-12;

bool screenable(const TrackView& view) {
  for (const Value& v : view.values) {
    if (view.kind != 0) {
      const double sq = dot4(v, v);
      if (!(sq >= 0.5 && sq <= 2)) return false;
    } else if (!(std::fabs(v[0]) <= 1e150 && std::fabs(v[1]) <= 1e150 && std::fabs(v[2]) <= 1e150)) {
      return false;
    }
  }
  return true;
}

// The straight line of a split, from `start` at frame `from` over `width` frames.
struct Line {
  Value start;
  Value diff;  // end − start
  double from;
  double width;
};

// Points to measure against a line, component by component.
struct Points {
  std::vector<double> frame;
  std::array<std::vector<double>, 4> value;
  void resize(std::size_t n) {
    frame.resize(n);
    for (auto& v : value) v.resize(n);
  }
  void set(std::size_t i, double f, const Value& v) {
    frame[i] = f;
    for (int c = 0; c < 4; ++c) value[c][i] = v[c];
  }
};

typedef double Lanes __attribute__((vector_size(32)));

// The screen of points [from, to) against a line: minus the squared distance of translations
// (exactly as measured), or the approximate squared closeness of rotations (whose frames may
// be placed along the line by a reciprocal: that error too is far within the slack).
template <bool kRotation>
[[gnu::always_inline]] inline void screen_points(const Points& p, std::size_t from, std::size_t to, const Line& line,
                                                 double* out) {
  const double* f = p.frame.data();
  const double *v0 = p.value[0].data(), *v1 = p.value[1].data(), *v2 = p.value[2].data(), *v3 = p.value[3].data();
  const double s0 = line.start[0], s1 = line.start[1], s2 = line.start[2], s3 = line.start[3];
  const double d0 = line.diff[0], d1 = line.diff[1], d2 = line.diff[2], d3 = line.diff[3];
  const double inverse = 1 / line.width;
  std::size_t i = from;
  Lanes x0, x1, x2, x3, fl;  // four points' values and frames
  const auto load = [&](std::size_t at) {
    __builtin_memcpy(&fl, f + at, sizeof fl);
    __builtin_memcpy(&x0, v0 + at, sizeof x0);
    __builtin_memcpy(&x1, v1 + at, sizeof x1);
    __builtin_memcpy(&x2, v2 + at, sizeof x2);
    if (kRotation) __builtin_memcpy(&x3, v3 + at, sizeof x3);
  };
  if (kRotation) {
    for (; i + 4 <= to; i += 4) {
      load(i);
      const Lanes t = (fl - line.from) * inverse;
      const Lanes r0 = s0 + d0 * t, r1 = s1 + d1 * t, r2 = s2 + d2 * t, r3 = s3 + d3 * t;
      const Lanes dot = x0 * r0 + x1 * r1 + x2 * r2 + x3 * r3;
      const Lanes z = dot * dot / (r0 * r0 + r1 * r1 + r2 * r2 + r3 * r3);
      __builtin_memcpy(out + (i - from), &z, sizeof z);
    }
    for (; i < to; ++i) {
      const double t = (f[i] - line.from) * inverse;
      const double r0 = s0 + d0 * t, r1 = s1 + d1 * t, r2 = s2 + d2 * t, r3 = s3 + d3 * t;
      const double dot = v0[i] * r0 + v1[i] * r1 + v2[i] * r2 + v3[i] * r3;
      out[i - from] = dot * dot / (r0 * r0 + r1 * r1 + r2 * r2 + r3 * r3);
    }
    return;
  }
  for (; i + 4 <= to; i += 4) {
    load(i);
    const Lanes t = (fl - line.from) / line.width;
    const Lanes dx = x0 - (s0 + d0 * t), dy = x1 - (s1 + d1 * t), dz = x2 - (s2 + d2 * t);
    const Lanes c = -(dx * dx + dy * dy + dz * dz);
    __builtin_memcpy(out + (i - from), &c, sizeof c);
  }
  for (; i < to; ++i) {
    const double t = (f[i] - line.from) / line.width;
    const double dx = v0[i] - (s0 + d0 * t), dy = v1[i] - (s1 + d1 * t), dz = v2[i] - (s2 + d2 * t);
    out[i - from] = -(dx * dx + dy * dy + dz * dz);
  }
}

// Scratch of a split's screen, kept from channel to channel.
struct SplitScratch {
  std::vector<double> mid, key;
  std::vector<std::uint32_t> candidates;
  double least = 0;  // the least screen
};

// The keys between u and v that could be the worst against a line, ascending: a key's screen
// is the least of its own and its two half-way points'. Those screened out are further from
// the least than either form's slack (and, for rotations, the gap that makes their difference
// smaller still), so they can neither be the worst nor tie with it. Translations' screens are
// their exact closeness, left in `s.key` (from u + 1). Built twice, the AVX build taking four
// points at a time with the same operations.
template <bool kRotation>
[[gnu::always_inline]] inline void screen_split_as(const Points& keys, const Points& mids, std::size_t u, std::size_t v,
                                                   const Line& line, SplitScratch& s) {
  screen_points<kRotation>(mids, u, v, line, s.mid.data());
  screen_points<kRotation>(keys, u + 1, v, line, s.key.data());
  const std::size_t count = v - u - 1;
  double* key = s.key.data();
  const double* mid = s.mid.data();
  Lanes least4 = {1, 1, 1, 1};
  least4 *= std::numeric_limits<double>::infinity();
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    Lanes k, a, b;
    __builtin_memcpy(&k, key + i, sizeof k);
    __builtin_memcpy(&a, mid + i, sizeof a);
    __builtin_memcpy(&b, mid + i + 1, sizeof b);
    a = b < a ? b : a;
    k = a < k ? a : k;
    least4 = k < least4 ? k : least4;
    __builtin_memcpy(key + i, &k, sizeof k);
  }
  double least = std::min(std::min(least4[0], least4[1]), std::min(least4[2], least4[3]));
  for (; i < count; ++i) {
    key[i] = std::min(key[i], std::min(mid[i], mid[i + 1]));
    least = std::min(least, key[i]);
  }
  s.least = least;
  const double bound = kRotation ? least + 2 * kScreenSlack + kRotationGap : least + std::fabs(least) * 1e-12 + 1e-300;
  s.candidates.clear();
  for (i = 0; i + 4 <= count; i += 4) {
    Lanes k;
    __builtin_memcpy(&k, key + i, sizeof k);
    const auto near = k <= bound;
    if (!(near[0] | near[1] | near[2] | near[3])) continue;
    for (std::size_t j = i; j < i + 4; ++j)
      if (key[j] <= bound) s.candidates.push_back(static_cast<std::uint32_t>(u + 1 + j));
  }
  for (; i < count; ++i)
    if (key[i] <= bound) s.candidates.push_back(static_cast<std::uint32_t>(u + 1 + i));
}

[[VANTOLIN_AVX_CLONES]] void screen_split(bool rotation, const Points& keys, const Points& mids, std::size_t u,
                                          std::size_t v, const Line& line, SplitScratch& s) {
  if (rotation) screen_split_as<true>(keys, mids, u, v, line, s);
  else screen_split_as<false>(keys, mids, u, v, line, s);
}

// The smallest of three, NaN skipped (NaN when all are).
inline double smallest_of(double a, double b, double c) {
  double m = std::numeric_limits<double>::quiet_NaN();
  for (const double d : {a, b, c})
    if (!(d >= m)) m = std::isnan(d) ? m : d;
  return m;
}

// Rotations normalised as `normalized` does, each quaternion's four divisions at once, and the
// half-way point of each pair of neighbours (on the shorter way) normalised twice, as the split
// measures them.
[[VANTOLIN_AVX_CLONES]] void unit_rotations(const Value* values, std::size_t n, Value* unit, Value* mid) {
  const auto normalise = [](Lanes& q) {
    const double sq = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    if (sq != 0) q /= std::sqrt(sq);
  };
  for (std::size_t i = 0; i < n; ++i) {
    Lanes a, b;
    __builtin_memcpy(&a, values + i, sizeof a);
    Lanes u = a;
    normalise(u);
    __builtin_memcpy(unit + i, &u, sizeof u);
    if (i + 1 == n) break;
    __builtin_memcpy(&b, values + i + 1, sizeof b);
    if (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3] < 0) b = -b;
    Lanes m = a + (b - a) * 0.5;
    normalise(m);
    normalise(m);
    __builtin_memcpy(mid + i, &m, sizeof m);
  }
}

enum class ChannelOutcome { NotReduced, Reduced, OverBudget };

// A channel's working memory, kept from channel to channel of an animation.
struct ChannelScratch {
  std::vector<std::uint8_t> keep;
  std::vector<Value> mid, unit;
  Points keys, mids;
  SplitScratch split;
  std::vector<std::pair<std::size_t, std::size_t>> stack;
};

ChannelOutcome reduce_channel(const TrackView& view, std::span<const ClipRange> ranges, double tolerance,
                              WorkBudget* budget, std::vector<std::uint32_t>& kept, ChannelScratch& scratch) {
  const std::size_t n = view.frames.size();
  if (n < 2) return ChannelOutcome::NotReduced;
  const bool all_linear =
      std::all_of(view.modes.begin(), view.modes.end(), [](std::uint8_t m) { return m == detail::kLinearMode; });
  const double effective = all_linear ? tolerance : 1e-9;
  bool constant = true;
  for (std::size_t i = 1; i < n && constant; ++i)
    constant = difference(view, view.values[i], view.values[0]) <= effective;
  if (constant) {
    if (budget && !budget->allows(0)) return ChannelOutcome::OverBudget;
    kept.assign(1, 0);
    return ChannelOutcome::Reduced;
  }
  if (!all_linear) return ChannelOutcome::NotReduced;
  if (budget && !budget->allows(0)) return ChannelOutcome::OverBudget;

  std::vector<std::uint8_t>& keep = scratch.keep;
  keep.assign(n, 0);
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
  std::vector<Value>& mid = scratch.mid;
  std::vector<Value>& unit = scratch.unit;
  mid.resize(n - 1);
  if (rotation) {
    unit.resize(n);
    unit_rotations(view.values.data(), n, unit.data(), mid.data());
  } else {
    for (std::size_t q = 0; q + 1 < n; ++q) mid[q] = straight(view, view.values[q], view.values[q + 1], 0.5);
  }
  const std::vector<Value>& at_key = rotation ? unit : view.values;
  const bool screened = screenable(view);
  Points& keys = scratch.keys;
  Points& mids = scratch.mids;
  if (screened) {
    keys.resize(n), mids.resize(n - 1), scratch.split.mid.resize(n), scratch.split.key.resize(n);
    for (std::size_t q = 0; q < n; ++q) keys.set(q, F(q), at_key[q]);
    for (std::size_t q = 0; q + 1 < n; ++q) mids.set(q, (F(q) + F(q + 1)) / 2, mid[q]);
  }

  auto& stack = scratch.stack;
  stack.clear();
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
      // The half-way difference after key q is the one before key q + 1.
      const auto key_closeness = [&](std::size_t q) {
        return smallest_of(close(at_key[q], S(F(q))), close(mid[q - 1], S((F(q - 1) + F(q)) / 2)),
                           close(mid[q], S((F(q) + F(q + 1)) / 2)));
      };
      double worst = -std::numeric_limits<double>::infinity(),
             worst_closeness = std::numeric_limits<double>::infinity();
      std::size_t worst_key = 0;
      const auto consider = [&](std::size_t q, double c) {
        if (!(c < worst_closeness)) return;
        worst_closeness = c;
        const double e = from_closeness(view, c);
        if (e > worst) worst = e, worst_key = q;
      };
      if (screened) {
        Line line{start, {}, fu, width};
        for (int c = 0; c < 4; ++c) line.diff[c] = end[c] - start[c];
        screen_split(rotation, keys, mids, u, v, line, scratch.split);
        // Every key's closeness is at least `lowest`: when even that is well within the
        // tolerance, no key is over it and the interval stays whole, as measuring would find.
        if (rotation) {
          const double lowest = std::sqrt(std::max(0.0, scratch.split.least - kScreenSlack)) * (1 - 1e-12);
          if (from_closeness(view, std::min(lowest, 1.0)) * (1 + 1e-9) < tolerance) {
            stack.pop_back();
            continue;
          }
        }
        for (const std::uint32_t q : scratch.split.candidates)
          consider(q, rotation ? key_closeness(q) : scratch.split.key[q - u - 1]);
      } else {
        for (std::size_t q = u + 1; q < v; ++q) consider(q, key_closeness(q));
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

namespace {

// Views filled in place, so that one view's memory serves channel after channel.
void fill_view(std::span<const qesh::QeshTranslationKey> keys, TrackView& view) {
  view.kind = 0;
  view.frames.resize(keys.size()), view.values.resize(keys.size()), view.modes.resize(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    view.frames[i] = keys[i].frame;
    view.values[i] = {keys[i].value[0], keys[i].value[1], keys[i].value[2], 0};
    view.modes[i] = keys[i].mode;
  }
}

void fill_view(std::span<const qesh::QeshRotationKey> keys, TrackView& view) {
  view.kind = 1;
  view.frames.resize(keys.size()), view.values.resize(keys.size()), view.modes.resize(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    view.frames[i] = keys[i].frame;
    view.values[i] = keys[i].value;
    view.modes[i] = keys[i].mode;
  }
}

}  // namespace

TrackView translation_track_view(std::span<const qesh::QeshTranslationKey> keys) {
  TrackView view;
  fill_view(keys, view);
  return view;
}

TrackView rotation_track_view(std::span<const qesh::QeshRotationKey> keys) {
  TrackView view;
  fill_view(keys, view);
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
  ChannelScratch scratch;
  if (reduce_channel(view, ranges, tolerance, nullptr, kept, scratch) != ChannelOutcome::Reduced) return std::nullopt;
  return kept;
}

namespace {

// Steps along the segments of a LINEAR view's range keys over rising frames, from x0 on, for
// frames at or after its first used key and before its last: the sampler's blend there, with
// each segment's ends read once.
class Walker {
 public:
  Walker(const TrackView& view, const detail::RangeKeys& rk, double x0) : view_(view), lo_(rk.lo) {
    enter(detail::first_frame_above(ViewKeys{view}, rk.lo, rk.lo + rk.k, x0) - rk.lo - 1);
  }
  Value at(double x) {
    while (x >= t1_) enter(i_ + 1);
    const double along = width_ == 1 ? x - t0_ : (x - t0_) / width_;
    const double s = std::min(std::max(along, 0.0), 1.0);
    Value r;
    for (int c = 0; c < 4; ++c) r[c] = a_[c] + d_[c] * s;
    return r;
  }

 private:
  void enter(std::size_t i) {
    i_ = i;
    t0_ = view_.frames[lo_ + i], t1_ = view_.frames[lo_ + i + 1], width_ = t1_ - t0_;
    a_ = view_.values[lo_ + i];
    Value b = view_.values[lo_ + i + 1];
    if (view_.kind != 0 && dot4(a_, b) < 0) b = negated(b);
    for (int c = 0; c < 4; ++c) d_[c] = b[c] - a_[c];
  }
  const TrackView& view_;
  std::size_t lo_;
  std::size_t i_ = 0;
  double t0_ = 0, t1_ = 0, width_ = 1;
  Value a_{}, d_{};  // d = b − a
};

// The first half-frame step (from `start`) at or after both views' first used keys, and the
// first at or after either's last; frames in between are inside both, when they have two keys.
std::uint64_t first_inside(const ViewKeys& in, const detail::RangeKeys& a, const ViewKeys& out,
                           const detail::RangeKeys& b, std::uint32_t start) {
  const double f0 = std::max<double>(in.frame(a.lo), out.frame(b.lo));
  return f0 <= start ? 0 : static_cast<std::uint64_t>(std::ceil((f0 - start) * 2));
}

std::uint64_t past_inside(const ViewKeys& in, const detail::RangeKeys& a, const ViewKeys& out,
                          const detail::RangeKeys& b, std::uint32_t start, std::uint64_t steps) {
  if (in.size() < 2 || out.size() < 2 || a.k < 2 || b.k < 2) return 0;
  const double fl = std::min<double>(in.frame(a.lo + a.k - 1), out.frame(b.lo + b.k - 1));
  return fl <= start ? 0 : std::min<std::uint64_t>(steps + 1, static_cast<std::uint64_t>(std::ceil((fl - start) * 2)));
}

double channel_error(const TrackView& input, const TrackView& reduced, std::span<const ClipRange> ranges,
                     std::vector<double>& screen) {
  const auto linear = [](const TrackView& v) {
    return std::all_of(v.modes.begin(), v.modes.end(), [](std::uint8_t m) { return m == detail::kLinearMode; });
  };
  // LINEAR channels of screenable values are sampled straight, without normalising, and
  // rotations measured exactly only where the screen says the closest could be.
  const bool screened = input.kind == reduced.kind && linear(input) && linear(reduced) && screenable(input) &&
                        screenable(reduced) && input.frames.size() >= 1 && reduced.frames.size() >= 1;
  const bool rotation = input.kind != 0;
  double worst = 0;
  for (const ClipRange& range : ranges) {
    const ViewKeys in{input}, out{reduced};
    const detail::RangeKeys a = detail::range_keys(in, range), b = detail::range_keys(out, range);
    const std::uint64_t steps = 2 * (std::uint64_t{range.end} - range.start) + 1;
    std::size_t at_in = 0, at_out = 0;
    // The largest difference is that of the closest pair by a cheaper measure that grows with
    // it (as in the split search), so the angle or length is taken once per range.
    double closest = std::numeric_limits<double>::infinity();
    const auto exact = [&](double x, std::size_t* cursor_in, std::size_t* cursor_out) {
      return closeness(input, detail::sample_keys(in, range, a, x, cursor_in),
                       detail::sample_keys(out, range, b, x, cursor_out));
    };
    if (!screened) {
      for (std::uint64_t c = 0; c <= steps; ++c) {
        const double d = exact(range.start + static_cast<double>(c) / 2, &at_in, &at_out);
        if (d < closest) closest = d;
      }
    } else {
      // The LINEAR blend before normalising, as the sampler makes it.
      const auto blend = [](const ViewKeys& keys, const ClipRange& r, const detail::RangeKeys& rk, double x,
                            std::size_t* cursor) -> Value {
        if (keys.size() == 1) return keys.value(0);
        if (rk.k <= 1) return keys.value(rk.lo);
        const detail::Segment seg = detail::segment_at(keys, r, rk, x, cursor);
        const Value& p = keys.value(rk.lo + seg.i);
        Value q = keys.value(rk.lo + seg.j);
        if (keys.rotation() && dot4(p, q) < 0) q = negated(q);
        Value m;
        for (int c = 0; c < 4; ++c) m[c] = p[c] + (q[c] - p[c]) * seg.s;
        return m;
      };
      if (rotation) screen.resize(steps + 1);
      double least = std::numeric_limits<double>::infinity();
      const auto measure = [&](std::uint64_t c, const Value& p, const Value& q) {
        if (!rotation) {
          const double d = closeness(input, p, q);
          if (d < closest) closest = d;
          return;
        }
        const double dot = dot4(p, q);
        const double z = dot * dot / (dot4(p, p) * dot4(q, q));
        screen[c] = z;
        least = std::min(least, z);
      };
      // Between both views' first and last used keys every frame lies on a segment inside
      // them, which the walkers step along; the frames either side take the sampler's way.
      const std::uint64_t inside = first_inside(in, a, out, b, range.start);
      const std::uint64_t outside = past_inside(in, a, out, b, range.start, steps);
      for (std::uint64_t c = 0; c < std::min(inside, steps + 1); ++c) {
        const double x = range.start + static_cast<double>(c) / 2;
        measure(c, blend(in, range, a, x, &at_in), blend(out, range, b, x, &at_out));
      }
      if (inside < outside) {
        const double x0 = range.start + static_cast<double>(inside) / 2;
        Walker wi(input, a, x0), wo(reduced, b, x0);
        for (std::uint64_t c = inside; c < outside; ++c) {
          const double x = range.start + static_cast<double>(c) / 2;
          measure(c, wi.at(x), wo.at(x));
        }
      }
      for (std::uint64_t c = std::max(inside, outside); c <= steps; ++c) {
        const double x = range.start + static_cast<double>(c) / 2;
        measure(c, blend(in, range, a, x, &at_in), blend(out, range, b, x, &at_out));
      }
      if (rotation) {
        const double bound = least + 2 * kScreenSlack;
        for (std::uint64_t c = 0; c <= steps; ++c) {
          if (!(screen[c] <= bound)) continue;
          const double d = exact(range.start + static_cast<double>(c) / 2, nullptr, nullptr);
          if (d < closest) closest = d;
        }
      }
    }
    if (closest != std::numeric_limits<double>::infinity()) take_larger(worst, from_closeness(input, closest));
  }
  return worst;
}

}  // namespace

double qesh_channel_error(const TrackView& input, const TrackView& reduced, std::span<const ClipRange> ranges) {
  std::vector<double> screen;
  return channel_error(input, reduced, ranges, screen);
}

std::uint64_t animation_size_estimate(const qesh::QeshAnimation& animation) {
  std::uint64_t total = 8;
  for (const qesh::QeshTrack& t : animation.tracks) {
    const std::uint64_t bytes =
        9 * std::uint64_t{t.translationKeys.size()} + 11 * std::uint64_t{t.rotationKeys.size()} + 8;
    total += (bytes + 3) / 4 * 4;
  }
  return total;
}

KeyReduction reduce_qesh_animation(const qesh::QeshAnimation& animation, std::span<const qesh::QeshClip> clips,
                                   QeshTolerances tolerances, std::uint64_t work_budget) {
  const std::vector<ClipRange> ranges = qesh_clip_ranges(animation, clips);
  // The result is the input but for its key lists, which each channel fills below (copying
  // them all first would copy every key of a long clip twice).
  KeyReduction out;
  out.animation.frameRate = animation.frameRate;
  out.animation.totalFrameCount = animation.totalFrameCount;
  out.animation.tracks.reserve(animation.tracks.size());
  for (const qesh::QeshTrack& in : animation.tracks)
    out.animation.tracks.push_back(
        {{}, {}, in.translationDefaultMode, in.rotationDefaultMode, in.translationReserved, in.rotationReserved});
  KeyReductionStats& st = out.stats;
  WorkBudget budget{work_budget, 0, check_samples(ranges)};
  std::vector<std::uint32_t> kept;
  ChannelScratch scratch;

  // One channel: reduce, check every half frame, undo when it strays.
  TrackView view, reduced_view;
  std::vector<double> screen;
  auto run = [&](const auto& input_keys, auto& result_keys, double tolerance, double& max_error, std::uint64_t& before,
                 std::uint64_t& after) {
    before += input_keys.size();
    switch (reduce_channel(view, ranges, tolerance, &budget, kept, scratch)) {
      case ChannelOutcome::NotReduced:
        result_keys = input_keys;
        if (input_keys.size() > 1) ++st.channelsLeftAlone;
        break;
      case ChannelOutcome::OverBudget:
        result_keys = input_keys;
        ++st.channelsKeptWhole;
        break;
      case ChannelOutcome::Reduced: {
        result_keys = keys_at(input_keys, kept);
        budget.spent += budget.reserve;
        fill_view(result_keys, reduced_view);
        const double e = channel_error(view, reduced_view, ranges, screen);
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
  for (std::size_t t = 0; t < animation.tracks.size(); ++t) {
    const qesh::QeshTrack& in = animation.tracks[t];
    qesh::QeshTrack& res = out.animation.tracks[t];
    fill_view(in.translationKeys, view);
    run(in.translationKeys, res.translationKeys, tolerances.translation, st.maxTranslationError,
        st.translationKeysBefore, st.translationKeysAfter);
    fill_view(in.rotationKeys, view);
    run(in.rotationKeys, res.rotationKeys, tolerances.rotation, st.maxRotationError, st.rotationKeysBefore,
        st.rotationKeysAfter);
  }
  st.bytesBefore = animation_size_estimate(animation);
  st.bytesAfter = animation_size_estimate(out.animation);
  return out;
}

}  // namespace vantolin::core
