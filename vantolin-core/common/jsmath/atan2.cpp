// JavaScript's Math.atan2: fdlibm's e_atan2, applying only y's sign when |y/x| exceeds 2^60.
#include <cmath>
#include <cstdint>

#include "vantolin-core/common/jsmath/bits.h"
#include "vantolin-core/common/jsmath/jsmath.h"

namespace vantolin::core {
namespace {

using namespace jsmath_detail;

// Too small to change any sum below; adding it to a rounded constant only makes the result
// inexact.
constexpr double tiny = 1.0e-300;
constexpr double pi_o_4 = 7.8539816339744827900E-01;  // 0x3FE921FB, 0x54442D18
constexpr double pi_o_2 = 1.5707963267948965580E+00;  // 0x3FF921FB, 0x54442D18
constexpr double pi = 3.1415926535897931160E+00;      // 0x400921FB, 0x54442D18
constexpr double pi_lo = 1.2246467991473531772E-16;   // 0x3CA1A626, 0x33145C07

// Needs ix with its sign bit cleared. lx | -lx has its top bit set exactly when lx is nonzero, so
// infinity gives 0x7ff00000 and passes, while a low word of 1 gives 0x7ff00001, a NaN.
bool is_nan_words(std::uint32_t ix, std::uint32_t lx) { return (ix | ((lx | (0u - lx)) >> 31)) > 0x7ff00000u; }

}  // namespace

double js_atan2(double y, double x) {
  const std::int32_t hx = high_word(x), hy = high_word(y);
  const std::uint32_t ix = static_cast<std::uint32_t>(hx) & 0x7fffffff, lx = low_word(x);
  const std::uint32_t iy = static_cast<std::uint32_t>(hy) & 0x7fffffff, ly = low_word(y);
  if (is_nan_words(ix, lx) || is_nan_words(iy, ly)) return x + y;
  if (((static_cast<std::uint32_t>(hx) - 0x3ff00000u) | lx) == 0) return js_atan(y);  // x = 1.0
  // 2 * sign(x) + sign(y)
  int m = ((hy >> 31) & 1) | ((hx >> 30) & 2);

  // Tested before x = +-0 because two zeros still depend on the sign of x: (+0, -0) has m = 2 and
  // gives pi.
  if ((iy | ly) == 0) {  // y = +-0
    switch (m) {
      case 0:
      case 1: return y;
      case 2: return pi + tiny;
      default: return -pi - tiny;
    }
  }
  if ((ix | lx) == 0) return hy < 0 ? -pi_o_2 - tiny : pi_o_2 + tiny;  // x = +-0

  if (ix == 0x7ff00000) {  // x infinite
    if (iy == 0x7ff00000) {
      switch (m) {
        case 0: return pi_o_4 + tiny;
        case 1: return -pi_o_4 - tiny;
        case 2: return 3.0 * pi_o_4 + tiny;
        default: return -3.0 * pi_o_4 - tiny;
      }
    }
    switch (m) {
      case 0: return 0.0;
      case 1: return -0.0;
      case 2: return pi + tiny;
      default: return -pi - tiny;
    }
  }
  if (iy == 0x7ff00000) return hy < 0 ? -pi_o_2 - tiny : pi_o_2 + tiny;  // y infinite

  // Exponent difference, within one of log2|y/x|: y = 8, x = 2 gives 2. Zeros, infinities and NaNs
  // have already returned.
  const std::int32_t k = (static_cast<std::int32_t>(iy) - static_cast<std::int32_t>(ix)) >> 20;
  double z;
  if (k > 60) {  // |y/x| > 2^60
    z = pi_o_2 + 0.5 * pi_lo;
    // Dropping the sign of x turns m = 3 into 1, so the switch returns -pi/2 instead of
    // subtracting from pi.
    m &= 1;
  } else if (hx < 0 && k < -60) {  // |y|/x < -2^60
    z = 0.0;
  } else {
    z = js_atan(std::fabs(y / x));
  }
  switch (m) {
    case 0: return z;
    case 1: return -z;
    // Moves the first-quadrant angle to the second: y = 1, x = -1 has z = pi/4 and gives 3pi/4.
    // pi_lo restores the part of pi lost in rounding.
    case 2: return pi - (z - pi_lo);
    default: return (z - pi_lo) - pi;
  }
}

}  // namespace vantolin::core
