// The sampler of a QESH animation channel at a fractional frame, over any list of keys: a
// `TrackView`, or a track's keys read in place (so that posing copies nothing per frame).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "qesh/model.h"
#include "vantolin-core/model/qesh/anim_reduce.h"

namespace vantolin::core::detail {

using ChannelValue = std::array<double, 4>;
inline constexpr std::uint8_t kLinearMode = 0, kBezierMode = 1, kConstantMode = 2;

inline double dot4(const ChannelValue& a, const ChannelValue& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

// Divided by its length unless its squared length is 0.
inline ChannelValue normalized(ChannelValue q) {
  const double sq = dot4(q, q);
  if (sq != 0) {
    const double len = std::sqrt(sq);
    for (double& c : q) c /= len;
  }
  return q;
}

inline ChannelValue negated(ChannelValue q) {
  for (double& c : q) c = -c;
  return q;
}

// Keys of a TrackView.
struct ViewKeys {
  const TrackView& view;
  bool rotation() const { return view.kind != 0; }
  std::size_t size() const { return view.frames.size(); }
  std::uint16_t frame(std::size_t i) const { return view.frames[i]; }
  const ChannelValue& value(std::size_t i) const { return view.values[i]; }
  std::uint8_t mode(std::size_t i) const { return view.modes[i]; }
};

// A track's translation keys in place.
struct TranslationKeys {
  std::span<const qesh::QeshTranslationKey> keys;
  bool rotation() const { return false; }
  std::size_t size() const { return keys.size(); }
  std::uint16_t frame(std::size_t i) const { return keys[i].frame; }
  ChannelValue value(std::size_t i) const { return {keys[i].value[0], keys[i].value[1], keys[i].value[2], 0}; }
  std::uint8_t mode(std::size_t i) const { return keys[i].mode; }
};

// A track's rotation keys in place.
struct RotationKeys {
  std::span<const qesh::QeshRotationKey> keys;
  bool rotation() const { return true; }
  std::size_t size() const { return keys.size(); }
  std::uint16_t frame(std::size_t i) const { return keys[i].frame; }
  const ChannelValue& value(std::size_t i) const { return keys[i].value; }
  std::uint8_t mode(std::size_t i) const { return keys[i].mode; }
};

// First index in [from, to) whose frame is above x (a u32 or a double).
template <class Keys, class X>
std::size_t first_frame_above(const Keys& keys, std::size_t from, std::size_t to, X x) {
  while (from < to) {
    const std::size_t mid = from + (to - from) / 2;
    if (x < static_cast<X>(keys.frame(mid))) to = mid;
    else from = mid + 1;
  }
  return from;
}

// lo = first key at or after the range's start, hi = one past the last key at or before its end.
template <class Keys>
std::pair<std::size_t, std::size_t> key_span(const Keys& keys, const ClipRange& range) {
  std::size_t lo = 0, to = keys.size();
  while (lo < to) {
    const std::size_t mid = lo + (to - lo) / 2;
    if (keys.frame(mid) < range.start) lo = mid + 1;
    else to = mid;
  }
  return {lo, first_frame_above(keys, 0, keys.size(), range.end)};
}

template <class Keys>
bool loop_end_repeats(const Keys& keys, std::uint32_t end, bool looping, std::size_t first, std::size_t count) {
  if (!looping || count < 2 || first + count > keys.size()) return false;
  const std::size_t last = first + count - 1;
  if (keys.frame(last) != end) return false;
  const double limit = keys.rotation() ? 0.001 : 1e-4;
  const ChannelValue a = keys.value(last), b = keys.value(first);
  for (int c = 0; c < (keys.rotation() ? 4 : 3); ++c)
    if (!(std::fabs(a[c] - b[c]) <= limit)) return false;
  return true;
}

// The keys of a range that the sampler uses: k keys from lo.
struct RangeKeys {
  std::size_t lo = 0;
  std::size_t k = 0;
};

template <class Keys>
RangeKeys range_keys(const Keys& keys, const ClipRange& range) {
  if (keys.size() < 2) return {0, keys.size()};
  auto [lo, hi] = key_span(keys, range);
  std::size_t m = hi - lo;
  if (lo >= hi) lo = 0, m = keys.size();
  return {lo, loop_end_repeats(keys, range.end, range.looping, lo, m) ? m - 1 : m};
}

template <class Keys>
double bezier_component(const Keys& keys, const RangeKeys& rk, std::size_t i, std::size_t j, int c, double s,
                        double end_value) {
  const auto V = [&](std::size_t x) { return keys.value(rk.lo + x)[c]; };
  const auto F = [&](std::size_t x) { return static_cast<double>(keys.frame(rk.lo + x)); };
  const double p0 = V(i), p3 = V(j), delta = p3 - p0, span = F(j) - F(i);
  const double low = std::min(p0, p3), high = std::max(p0, p3);
  const auto clamp = [&](double v) { return std::min(std::max(v, low), high); };
  double c1 = p0;
  if (i == 0) {
    c1 = p0 + delta / 3;
  } else if (keys.mode(rk.lo + i - 1) != kConstantMode && (p0 - V(i - 1)) * delta > 0) {
    const double den = (F(i) - F(i - 1)) + span;
    const double slope = den != 0 ? (p3 - V(i - 1)) / den : 0;
    c1 = clamp(p0 + (span / 3) * slope);
  }
  double c2 = p3;
  if (j + 1 >= rk.k) {
    c2 = p3 - delta / 3;
  } else if ((V(j + 1) - p3) * delta > 0) {
    const double den = (F(j + 1) - F(j)) + span;
    const double slope = den != 0 ? (V(j + 1) - p0) / den : 0;
    c2 = clamp(p3 - (span / 3) * slope);
  }
  const double u = 1 - s;
  return u * u * u * p0 + 3 * u * u * s * c1 + 3 * u * s * s * c2 + s * s * s * end_value;
}

// The segment a frame of the range falls in: keys i and j (relative to the range's first key),
// how far along it is, and whether it wraps from the last key to the first. Needs k >= 2.
struct Segment {
  std::size_t i = 0;
  std::size_t j = 0;
  double s = 0;
  bool wrap = false;
};

// A caller that samples rising frames may pass a cursor: the segment is then found by stepping
// from the last one.
template <class Keys>
[[gnu::always_inline]] inline Segment segment_at(const Keys& keys, const ClipRange& range, const RangeKeys& rk,
                                                 double x, std::size_t* cursor = nullptr) {
  const auto F = [&](std::size_t i) { return static_cast<double>(keys.frame(rk.lo + i)); };
  const std::size_t k = rk.k;
  const double f0 = F(0), fl = F(k - 1);
  std::size_t i;
  if (x <= f0) i = 0;
  else if (x >= fl) i = k - 1;
  else if (cursor && *cursor < k && F(*cursor) <= x) {
    i = *cursor;
    while (i + 1 < k && F(i + 1) <= x) ++i;
  } else {
    i = first_frame_above(keys, rk.lo, rk.lo + k, x) - rk.lo - 1;
  }
  if (cursor) *cursor = i;
  std::size_t j = std::min(i + 1, k - 1);
  double t0 = F(i), t1 = F(j);
  bool wrap = false;
  if (range.looping) {
    const double period = static_cast<double>(range.end) - static_cast<double>(range.start) + 1;
    if (x > fl) i = k - 1, j = 0, t0 = fl, t1 = f0 + period, wrap = true;
    else if (x < f0) i = k - 1, j = 0, t0 = fl - period, t1 = f0, wrap = true;
  }
  // Keys a frame apart need no division: over a width of 1 the quotient is x − t0 exactly.
  const double width = t1 - t0, along = width == 1 ? x - t0 : (x - t0) / width;
  const double s = t0 < t1 ? std::min(std::max(along, 0.0), 1.0) : 0.0;
  return {i, j, s, wrap};
}

// The channel at frame x of the range, with the range's keys found beforehand (and a cursor as
// for `segment_at`).
template <class Keys>
ChannelValue sample_keys(const Keys& keys, const ClipRange& range, const RangeKeys& rk, double x,
                         std::size_t* cursor = nullptr) {
  const std::size_t n = keys.size();
  if (n == 0) return keys.rotation() ? ChannelValue{1, 0, 0, 0} : ChannelValue{0, 0, 0, 0};
  if (n == 1) return keys.value(0);
  if (rk.k <= 1) return keys.value(rk.lo);
  // A NaN frame would search before the first key.
  if (std::isnan(x)) x = range.start;
  const auto [i, j, s, wrap] = segment_at(keys, range, rk, x, cursor);
  const ChannelValue a = keys.value(rk.lo + i);
  ChannelValue b = keys.value(rk.lo + j);
  std::uint8_t mode = keys.mode(rk.lo + i);
  if (wrap && mode == kBezierMode) mode = kLinearMode;
  if (keys.rotation() && mode != kConstantMode && dot4(a, b) < 0) b = negated(b);
  if (mode == kConstantMode) return a;
  ChannelValue r{0, 0, 0, 0};
  if (mode == kBezierMode) {
    for (int c = 0; c < (keys.rotation() ? 4 : 3); ++c) r[c] = bezier_component(keys, rk, i, j, c, s, b[c]);
  } else {
    // LINEAR, and mode bytes outside the three, which a model built in memory may hold.
    for (int c = 0; c < 4; ++c) r[c] = a[c] + (b[c] - a[c]) * s;
  }
  return keys.rotation() ? normalized(r) : r;
}

template <class Keys>
ChannelValue sample_channel(const Keys& keys, const ClipRange& range, double x) {
  return sample_keys(keys, range, range_keys(keys, range), x);
}

}  // namespace vantolin::core::detail
