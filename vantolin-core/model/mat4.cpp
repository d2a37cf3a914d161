// 4 x 4 matrix product and inverse by cofactors.
#include "vantolin-core/model/mat4.h"

#include <cmath>

namespace vantolin::core {

// Multiplies and inverts column-major matrices. The two functions share no state, and both build
// the result in a local array, so a caller may pass one matrix as both factors or assign the
// result over an input. In a product applied to a column vector, b acts first, then a.
Mat4 mat4_mul(const Mat4& a, const Mat4& b) {
  Mat4 out{};
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      // Row r of a is spread 4 apart, while column c of b is 4 neighbouring elements.
      out[4 * c + r] =
          ((a[r] * b[4 * c] + a[4 + r] * b[4 * c + 1]) + a[8 + r] * b[4 * c + 2]) + a[12 + r] * b[4 * c + 3];
    }
  }
  return out;
}

std::optional<Mat4> mat4_inverse(const Mat4& m) {
  // The 2 x 2 minors of the top two and bottom two rows.
  const double s0 = m[0] * m[5] - m[4] * m[1];
  const double s1 = m[0] * m[9] - m[8] * m[1];
  const double s2 = m[0] * m[13] - m[12] * m[1];
  const double s3 = m[4] * m[9] - m[8] * m[5];
  const double s4 = m[4] * m[13] - m[12] * m[5];
  const double s5 = m[8] * m[13] - m[12] * m[9];
  // Each c takes the two columns its partner s leaves out: s0 uses columns 0 and 1, c5 columns 2
  // and 3.
  const double c5 = m[10] * m[15] - m[14] * m[11];
  const double c4 = m[6] * m[15] - m[14] * m[7];
  const double c3 = m[6] * m[11] - m[10] * m[7];
  const double c2 = m[2] * m[15] - m[14] * m[3];
  const double c1 = m[2] * m[11] - m[10] * m[3];
  const double c0 = m[2] * m[7] - m[6] * m[3];
  const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // The finite test also catches NaN, which compares unequal to 0. For diag(2, 2, 2, 1), s0 = 4
  // and c5 = 2, so det = 8 and out[0] = 2 × 2 / 8 = 0.5.
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  const double k = 1 / det;
  Mat4 out;
  out[0] = (m[5] * c5 - m[9] * c4 + m[13] * c3) * k;
  out[4] = (-m[4] * c5 + m[8] * c4 - m[12] * c3) * k;
  out[8] = (m[7] * s5 - m[11] * s4 + m[15] * s3) * k;
  out[12] = (-m[6] * s5 + m[10] * s4 - m[14] * s3) * k;
  out[1] = (-m[1] * c5 + m[9] * c2 - m[13] * c1) * k;
  out[5] = (m[0] * c5 - m[8] * c2 + m[12] * c1) * k;
  out[9] = (-m[3] * s5 + m[11] * s2 - m[15] * s1) * k;
  out[13] = (m[2] * s5 - m[10] * s2 + m[14] * s1) * k;
  out[2] = (m[1] * c4 - m[5] * c2 + m[13] * c0) * k;
  out[6] = (-m[0] * c4 + m[4] * c2 - m[12] * c0) * k;
  out[10] = (m[3] * s4 - m[7] * s2 + m[15] * s0) * k;
  out[14] = (-m[2] * s4 + m[6] * s2 - m[14] * s0) * k;
  out[3] = (-m[1] * c3 + m[5] * c1 - m[9] * c0) * k;
  out[7] = (m[0] * c3 - m[4] * c1 + m[8] * c0) * k;
  out[11] = (-m[3] * s3 + m[7] * s1 - m[11] * s0) * k;
  out[15] = (m[2] * s3 - m[6] * s1 + m[10] * s0) * k;
  return out;
}

}  // namespace vantolin::core
