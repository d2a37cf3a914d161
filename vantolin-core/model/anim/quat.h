// Quaternion and matrix arithmetic of the animation code, equal to JavaScript's to the last bit.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>

namespace vantolin::core {

// A quaternion x, y, z, w.
using Quat = std::array<double, 4>;

// Math.hypot as JavaScript engines compute it: scaled by the largest magnitude, compensated sum.
double js_hypot(std::span<const double> values);
inline double js_hypot(std::initializer_list<double> values) {
  return js_hypot(std::span<const double>(values.begin(), values.size()));
}

// The quaternion helpers address four values x, y, z, w at an index of a larger array, such
// as a rotation track's values; the four must lie inside it.
double quat_dot(std::span<const double> a, std::size_t ia, std::span<const double> b, std::size_t ib);
// Divides by the length unless it is 0 or NaN.
void quat_normalize(std::span<double> q, std::size_t i);
// The angle in degrees between two rotations (q and -q are the same); zero or NaN lengths count as 1.
double quat_angle_deg(std::span<const double> a, std::size_t ia, std::span<const double> b, std::size_t ib);
// Spherical interpolation along the shorter arc, linear above a cosine of 0.9995; normalised.
Quat quat_slerp(std::span<const double> a, std::size_t ia, std::span<const double> b, std::size_t ib, double t);

// quat_slerp between two fixed rotations, with what does not depend on the weight worked out
// once: at(t) equals quat_slerp(a, b, t) to the last bit.
class SlerpArc {
 public:
  SlerpArc(std::span<const double> a, std::size_t ia, std::span<const double> b, std::size_t ib);
  Quat at(double t) const;
  // The weighted sum before it is normalised.
  Quat blend(double t) const;

 private:
  Quat a_{}, b_{};  // b_ on a's side of the sphere
  bool linear_ = false;
  double theta_ = 0, sin_theta_ = 0;
};

struct Trs {
  std::array<double, 3> translation{};
  Quat rotation{};                // not normalised
  std::array<double, 3> scale{};  // x negative for a mirroring matrix
};

// Translation, rotation and scale of a column-major 4×4 matrix; missing entries count as NaN.
Trs decompose_matrix(std::span<const double> m);

}  // namespace vantolin::core
