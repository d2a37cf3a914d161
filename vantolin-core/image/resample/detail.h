// Helpers shared by the resampler's source files (not part of its interface).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "vantolin-core/image/resample/plane.h"

namespace vantolin::core::detail {

// A broken size agreement between buffers is a fault in the caller, in every build.
[[noreturn]] inline void resample_fault(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::abort();
}

inline void check_plane(const RgbaPlane& plane, const char* message) {
  if (plane.width != 0 && plane.height > std::numeric_limits<std::uint64_t>::max() / 4 / plane.width) {
    resample_fault(message);
  }
  if (plane.values.size() != plane.width * plane.height * 4) resample_fault(message);
}

// Float to signed 64-bit, saturating; NaN gives 0.
inline std::int64_t to_i64(double v) {
  if (std::isnan(v)) return 0;
  if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  if (v >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(v);
}

// Float to unsigned 64-bit, saturating; NaN and negatives give 0.
inline std::uint64_t to_u64(double v) {
  if (!(v > 0)) return 0;
  if (v >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

// Four channels at once, held as two pairs so that plain SSE2 keeps them in registers. Each lane
// is ordinary IEEE double arithmetic, so results equal the channel-by-channel sums.
typedef double Pair __attribute__((vector_size(16)));
typedef float FloatPair __attribute__((vector_size(8)));

struct Lanes4 {
  Pair lo = {0, 0};  // R, G
  Pair hi = {0, 0};  // B, A

  static Lanes4 load(const float* p) {
    FloatPair a, b;
    __builtin_memcpy(&a, p, sizeof a);
    __builtin_memcpy(&b, p + 2, sizeof b);
    return {__builtin_convertvector(a, Pair), __builtin_convertvector(b, Pair)};
  }
  // this += w * p, per lane.
  void add_scaled(double w, const float* p) {
    const Lanes4 v = load(p);
    lo += w * v.lo;
    hi += w * v.hi;
  }
  void add(const float* p) {
    const Lanes4 v = load(p);
    lo += v.lo;
    hi += v.hi;
  }
  // Each lane rounded to a 32-bit float; or first times, or divided by, d.
  void store(float* p) const {
    const FloatPair a = __builtin_convertvector(lo, FloatPair), b = __builtin_convertvector(hi, FloatPair);
    __builtin_memcpy(p, &a, sizeof a);
    __builtin_memcpy(p + 2, &b, sizeof b);
  }
  void store_times(double d, float* p) const {
    const FloatPair a = __builtin_convertvector(lo * d, FloatPair), b = __builtin_convertvector(hi * d, FloatPair);
    __builtin_memcpy(p, &a, sizeof a);
    __builtin_memcpy(p + 2, &b, sizeof b);
  }
  void store_divided(double d, float* p) const {
    const FloatPair a = __builtin_convertvector(lo / d, FloatPair), b = __builtin_convertvector(hi / d, FloatPair);
    __builtin_memcpy(p, &a, sizeof a);
    __builtin_memcpy(p + 2, &b, sizeof b);
  }
};

// The same four lanes in one 256-bit register, for code built for AVX (gnu::target("avx")) and
// run only where the processor has it. The same IEEE operations per lane, so the same results.
typedef double Quad __attribute__((vector_size(32)));
typedef float FloatQuad __attribute__((vector_size(16)));

struct LanesAvx {
  Quad v = {0, 0, 0, 0};

  void add_scaled(double w, const float* p) {
    FloatQuad f;
    __builtin_memcpy(&f, p, sizeof f);
    v += w * __builtin_convertvector(f, Quad);
  }
  void store(float* p) const {
    const FloatQuad f = __builtin_convertvector(v, FloatQuad);
    __builtin_memcpy(p, &f, sizeof f);
  }
  void store_divided(double d, float* p) const {
    const FloatQuad f = __builtin_convertvector(v / d, FloatQuad);
    __builtin_memcpy(p, &f, sizeof f);
  }
};

// Whether this processor runs the AVX builds of the resizes' inner loops.
inline bool has_avx() {
  static const bool avx = __builtin_cpu_supports("avx");
  return avx;
}

}  // namespace vantolin::core::detail
