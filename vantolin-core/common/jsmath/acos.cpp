// JavaScript's Math.acos: fdlibm's e_acos with its three rational forms.
#include <cmath>
#include <cstdint>

#include "vantolin-core/common/jsmath/bits.h"
#include "vantolin-core/common/jsmath/jsmath.h"

namespace vantolin::core {
namespace {

using namespace jsmath_detail;

constexpr double pi = 3.14159265358979311600e+00;       // 0x400921FB, 0x54442D18
constexpr double pio2_hi = 1.57079632679489655800e+00;  // 0x3FF921FB, 0x54442D18
constexpr double pio2_lo = 6.12323399573676603587e-17;  // 0x3C91A626, 0x33145C07
constexpr double pS0 = 1.66666666666666657415e-01;      // 0x3FC55555, 0x55555555
constexpr double pS1 = -3.25565818622400915405e-01;     // 0xBFD4D612, 0x03EB6F7D
constexpr double pS2 = 2.01212532134862925881e-01;      // 0x3FC9C155, 0x0E884455
constexpr double pS3 = -4.00555345006794114027e-02;     // 0xBFA48228, 0xB5688F3B
constexpr double pS4 = 7.91534994289814532176e-04;      // 0x3F49EFE0, 0x7501B288
constexpr double pS5 = 3.47933107596021167570e-05;      // 0x3F023DE1, 0x0DFDF709
constexpr double qS1 = -2.40339491173441421878e+00;     // 0xC0033A27, 0x1C8A2D4B
constexpr double qS2 = 2.02094576023350569471e+00;      // 0x40002AE5, 0x9C598AC8
constexpr double qS3 = -6.88283971605453293030e-01;     // 0xBFE6066C, 0x1B8D0159
constexpr double qS4 = 7.70381505559019352791e-02;      // 0x3FB3B8C5, 0xB12E9282

// The rational approximation p(z)/q(z) of (asin(sqrt z) - sqrt z) / sqrt z.
double ratio(double z) {
  const double p = z * (pS0 + z * (pS1 + z * (pS2 + z * (pS3 + z * (pS4 + z * pS5)))));
  const double q = 1.0 + z * (qS1 + z * (qS2 + z * (qS3 + z * qS4)));
  return p / q;
}

}  // namespace

double js_acos(double x) {
  const std::int32_t hx = high_word(x);
  const std::int32_t ix = hx & 0x7fffffff;
  if (ix >= 0x3ff00000) {  // |x| >= 1
    if (((static_cast<std::uint32_t>(ix) - 0x3ff00000u) | low_word(x)) == 0) {
      return hx > 0 ? 0.0 : pi + 2.0 * pio2_lo;
    }
    return quiet_nan();  // |x| > 1 or NaN
  }
  if (ix < 0x3fe00000) {                             // |x| < 0.5
    if (ix <= 0x3c600000) return pio2_hi + pio2_lo;  // |x| <= 2^-57
    const double r = ratio(x * x);
    return pio2_hi - (x - (pio2_lo - x * r));
  }
  if (hx < 0) {  // x <= -0.5
    const double z = (1.0 + x) * 0.5;
    const double s = std::sqrt(z);
    const double w = ratio(z) * s - pio2_lo;
    return pi - 2.0 * (s + w);
  }
  // x >= 0.5: sqrt(z) as a head with a cleared low word and a correction.
  const double z = (1.0 - x) * 0.5;
  const double s = std::sqrt(z);
  const double df = with_low_word(s, 0);
  const double c = (z - df * df) / (s + df);
  const double w = ratio(z) * s + c;
  return 2.0 * (df + w);
}

}  // namespace vantolin::core
