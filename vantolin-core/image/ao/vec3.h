// Small double-precision vector helpers shared by the AO bake's files.
#pragma once

#include <cmath>

#include "vantolin-core/image/ao/bvh.h"

namespace vantolin::core::ao_detail {

inline AoVec3 add(const AoVec3& a, const AoVec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline AoVec3 sub(const AoVec3& a, const AoVec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline AoVec3 scale(const AoVec3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline double dot(const AoVec3& a, const AoVec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline AoVec3 cross(const AoVec3& a, const AoVec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// sqrt(x² + y² + z²) scaled by the largest magnitude, so large components cannot overflow.
// 0 for the zero vector; NaN when a component is NaN.
inline double length(double x, double y, double z) {
  const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
  double m = ax > ay ? ax : ay;
  m = m > az ? m : az;
  if (std::isnan(x) || std::isnan(y) || std::isnan(z)) return NAN;
  if (m == 0) return 0;
  if (std::isinf(m)) return m;
  const double sx = x / m, sy = y / m, sz = z / m;
  return m * std::sqrt(sx * sx + sy * sy + sz * sz);
}
inline double length(const AoVec3& v) { return length(v[0], v[1], v[2]); }

}  // namespace vantolin::core::ao_detail
