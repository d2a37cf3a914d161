// Half-up rounding and saturating conversions of the pipeline's settings and pixel values.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vantolin::core::pipeline_detail {

// floor(v), plus 1 when the fraction is 0.5 or more; NaN and infinities pass through.
inline double round_half_up(double v) {
  const double f = std::floor(v);
  return v - f >= 0.5 ? f + 1 : f;
}

// Saturating; NaN and negatives give 0.
inline std::uint64_t to_u64(double v) {
  if (!(v > 0)) return 0;
  if (v >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

// v rounded half up into 0..255; NaN gives 0.
inline std::uint8_t round_byte(double v) {
  const double r = round_half_up(v);
  if (!(r > 0)) return 0;
  return r >= 255 ? 255 : static_cast<std::uint8_t>(r);
}

// v rounded, then kept in lo..hi; a NaN ends at hi (the upper bound is applied first).
inline double round_clamp(double v, double lo, double hi) {
  double r = round_half_up(v);
  if (!(r <= hi)) r = hi;
  return r < lo ? lo : r;
}

}  // namespace vantolin::core::pipeline_detail
