// Quaternion and matrix arithmetic of the animation code, equal to JavaScript's to the last bit.
#include "vantolin-core/model/anim/quat.h"

#include <cassert>
#include <cmath>
#include <limits>

#include "vantolin-core/model/anim/js_value.h"
#include "vantolin-core/common/jsmath/jsmath.h"

namespace vantolin::core {

// Bit equality with JavaScript rests on the exact order and grouping of the operations here, so an
// algebraically equal rewrite can change results. js_hypot divides by the largest magnitude before
// squaring, which keeps big inputs from overflowing: 3e200 and 4e200 become 0.75 and 1, sum to
// 1.5625 and give 1.25 * 4e200 = 5e200. The quaternion helpers take their lengths from it, and
// decompose_matrix its scales. SlerpArc prepares an arc once, blend weighs its two ends and at
// normalises the sum; quat_slerp is the one-off form of that path.
double js_hypot(std::span<const double> values) {
  double largest = 0;
  bool nan = false;
  for (double v : values) {
    if (std::isinf(v)) return std::numeric_limits<double>::infinity();
    // NaN is only noted here, because an infinity later in the list must still win: NaN with
    // infinity gives infinity. fmax ignores the NaN, so largest stays usable.
    if (v != v) nan = true;
    largest = std::fmax(largest, std::fabs(v));
  }
  if (nan) return std::numeric_limits<double>::quiet_NaN();
  if (largest == 0) return 0;
  double sum = 0, compensation = 0;
  for (double v : values) {
    const double n = std::fabs(v) / largest;
    const double summand = n * n - compensation;
    const double preliminary = sum + summand;
    // Recovers what rounding lost in the addition above; the next summand is corrected by it.
    // Simplified as algebra it would be 0, so the compiler must not reorder floating-point
    // arithmetic here.
    compensation = (preliminary - sum) - summand;
    sum = preliminary;
  }
  return std::sqrt(sum) * largest;
}

double quat_dot(std::span<const double> a, std::size_t ia, std::span<const double> b, std::size_t ib) {
  assert(ia + 4 <= a.size() && ib + 4 <= b.size());
  return ((a[ia] * b[ib] + a[ia + 1] * b[ib + 1]) + a[ia + 2] * b[ib + 2]) + a[ia + 3] * b[ib + 3];
}

void quat_normalize(std::span<double> q, std::size_t i) {
  assert(i + 4 <= q.size());
  const double n = js_hypot({q[i], q[i + 1], q[i + 2], q[i + 3]});
  if (n == 0 || n != n) return;
  for (std::size_t k = 0; k < 4; ++k) q[i + k] /= n;
}

// The absolute dot product makes q and -q equal, and the arc cosine is half the angle. Identity
// against (0, 0, 0.7071, 0.7071) has a cosine of 0.7071, so 45 is doubled to 90 degrees. An
// all-zero quaternion has a dot product of 0 and so reads as 180 degrees.
double quat_angle_deg(std::span<const double> a, std::size_t ia, std::span<const double> b, std::size_t ib) {
  double na = js_hypot(a.subspan(ia, 4));
  double nb = js_hypot(b.subspan(ib, 4));
  if (na == 0 || na != na) na = 1;
  if (nb == 0 || nb != nb) nb = 1;
  // Rounding can lift the quotient just above 1, where the arc cosine would be NaN.
  const double c = js_min(std::fabs(quat_dot(a, ia, b, ib)) / (na * nb), 1);
  return ((js_acos(c) + js_acos(c)) * 180) / 3.141592653589793;
}

SlerpArc::SlerpArc(std::span<const double> a, std::size_t ia, std::span<const double> b, std::size_t ib) {
  assert(ia + 4 <= a.size() && ib + 4 <= b.size());
  for (std::size_t k = 0; k < 4; ++k) a_[k] = a[ia + k], b_[k] = b[ib + k];
  double d = quat_dot(a_, 0, b_, 0);
  // A negative dot product means the long way round; negating b keeps the same rotation and takes
  // the shorter arc.
  if (d < 0) {
    for (double& v : b_) v = -v;
    d = -d;
  }
  // Near a cosine of 1 the sine of the angle nears 0 and blend would divide by it, so nearly equal
  // rotations are mixed linearly.
  linear_ = d > 0.9995;
  if (!linear_) {
    theta_ = js_acos(js_min(d, 1));
    sin_theta_ = js_sin(theta_);
  }
}

Quat SlerpArc::blend(double t) const {
  double wa, wb;
  if (linear_) {
    wa = 1 - t;
    wb = t;
  } else {
    wa = js_sin((1 - t) * theta_) / sin_theta_;
    wb = js_sin(t * theta_) / sin_theta_;
  }
  Quat out;
  for (std::size_t k = 0; k < 4; ++k) out[k] = a_[k] * wa + b_[k] * wb;
  return out;
}

Quat SlerpArc::at(double t) const {
  Quat out = blend(t);
  quat_normalize(out, 0);
  return out;
}

Quat quat_slerp(std::span<const double> a, std::size_t ia, std::span<const double> b, std::size_t ib, double t) {
  return SlerpArc(a, ia, b, ib).at(t);
}

Trs decompose_matrix(std::span<const double> matrix) {
  double m[16];
  for (std::size_t i = 0; i < 16; ++i) {
    m[i] = i < matrix.size() ? matrix[i] : std::numeric_limits<double>::quiet_NaN();
  }
  double sx = js_hypot({m[0], m[1], m[2]});
  const double sy = js_hypot({m[4], m[5], m[6]});
  const double sz = js_hypot({m[8], m[9], m[10]});
  const double det =
      m[0] * (m[5] * m[10] - m[6] * m[9]) - m[4] * (m[1] * m[10] - m[2] * m[9]) + m[8] * (m[1] * m[6] - m[2] * m[5]);
  // A quaternion cannot hold a mirroring, so a negative determinant is moved into the x scale.
  // Dividing the first column by the negative sx then leaves a proper rotation.
  if (det < 0) sx = -sx;
  const double r00 = m[0] / sx, r10 = m[1] / sx, r20 = m[2] / sx;
  const double r01 = m[4] / sy, r11 = m[5] / sy, r21 = m[6] / sy;
  const double r02 = m[8] / sz, r12 = m[9] / sz, r22 = m[10] / sz;
  const double trace = r00 + r11 + r22;
  Trs out;
  double& x = out.rotation[0];
  double& y = out.rotation[1];
  double& z = out.rotation[2];
  double& w = out.rotation[3];
  // Each branch divides by four times the component it takes from the diagonal, chosen so that
  // this is not near 0. Identity has trace 3, s = 4 and w = 1; a half turn about x has trace -1
  // and takes the next branch with s = 4 and x = 1. A zero-length column makes NaN, fails each
  // comparison and ends in the last branch.
  if (trace > 0) {
    const double s = 2 * std::sqrt(trace + 1);
    w = s / 4, x = (r21 - r12) / s, y = (r02 - r20) / s, z = (r10 - r01) / s;
  } else if (r00 > r11 && r00 > r22) {
    const double s = 2 * std::sqrt(1 + r00 - r11 - r22);
    x = s / 4, y = (r01 + r10) / s, z = (r02 + r20) / s, w = (r21 - r12) / s;
  } else if (r11 > r22) {
    const double s = 2 * std::sqrt(1 + r11 - r00 - r22);
    y = s / 4, x = (r01 + r10) / s, z = (r12 + r21) / s, w = (r02 - r20) / s;
  } else {
    const double s = 2 * std::sqrt(1 + r22 - r00 - r11);
    z = s / 4, x = (r02 + r20) / s, y = (r12 + r21) / s, w = (r10 - r01) / s;
  }
  out.translation = {m[12], m[13], m[14]};
  out.scale = {sx, sy, sz};
  return out;
}

}  // namespace vantolin::core
