// JavaScript's Math.pow as fdlibm's e_pow: log2 of |x| in head and tail, times y, then 2 to that power
// (without fdlibm's correction of the last step, as browsers compute it).
#include <cmath>
#include <cstdint>

#include "vantolin-core/common/jsmath/bits.h"
#include "vantolin-core/common/jsmath/jsmath.h"

namespace vantolin::core {
namespace {

using namespace jsmath_detail;

constexpr double bp[] = {1.0, 1.5};
constexpr double dp_h[] = {0.0, 5.84962487220764160156e-01};  // 0x3FE2B803, 0x40000000
constexpr double dp_l[] = {0.0, 1.35003920212974897128e-08};  // 0x3E4CFDEB, 0x43CFD006
constexpr double two53 = 9007199254740992.0;                  // 0x43400000, 0x00000000
constexpr double huge = 1.0e300;
constexpr double tiny = 1.0e-300;
// Coefficients of (3/2) * (log(x) - 2s - 2/3 s^3).
constexpr double L1 = 5.99999999999994648725e-01;       // 0x3FE33333, 0x33333303
constexpr double L2 = 4.28571428578550184252e-01;       // 0x3FDB6DB6, 0xDB6FABFF
constexpr double L3 = 3.33333329818377432918e-01;       // 0x3FD55555, 0x518F264D
constexpr double L4 = 2.72728123808534006489e-01;       // 0x3FD17460, 0xA91D4101
constexpr double L5 = 2.30660745775561754067e-01;       // 0x3FCD864A, 0x93C9DB65
constexpr double L6 = 2.06975017800338417784e-01;       // 0x3FCA7E28, 0x4A454EEF
constexpr double P1 = 1.66666666666666019037e-01;       // 0x3FC55555, 0x5555553E
constexpr double P2 = -2.77777777770155933842e-03;      // 0xBF66C16C, 0x16BEBD93
constexpr double P3 = 6.61375632143793436117e-05;       // 0x3F11566A, 0xAF25DE2C
constexpr double P4 = -1.65339022054652515390e-06;      // 0xBEBBBD41, 0xC5D26BF1
constexpr double P5 = 4.13813679705723846039e-08;       // 0x3E663769, 0x72BEA4D0
constexpr double lg2 = 6.93147180559945286227e-01;      // 0x3FE62E42, 0xFEFA39EF
constexpr double lg2_h = 6.93147182464599609375e-01;    // 0x3FE62E43, 0x00000000
constexpr double lg2_l = -1.90465429995776804525e-09;   // 0xBE205C61, 0x0CA86C39
constexpr double ovt = 8.0085662595372944372e-17;       // -(1024 - log2(overflow + 0.5 ulp))
constexpr double cp = 9.61796693925975554329e-01;       // 0x3FEEC709, 0xDC3A03FD = 2/(3 ln 2)
constexpr double cp_h = 9.61796700954437255859e-01;     // 0x3FEEC709, 0xE0000000
constexpr double cp_l = -7.02846165095275826516e-09;    // 0xBE3E2FE0, 0x145B01F5
constexpr double ivln2 = 1.44269504088896338700e+00;    // 0x3FF71547, 0x652B82FE = 1/ln 2
constexpr double ivln2_h = 1.44269502162933349609e+00;  // 0x3FF71547, 0x60000000
constexpr double ivln2_l = 1.92596299112661746887e-08;  // 0x3E54AE0B, 0xF85DDF44

enum YKind { kNotInteger = 0, kOdd = 1, kEven = 2 };

// For negative x: whether y is an odd integer, an even one, or not an integer.
YKind classify_y(std::int32_t iy, std::uint32_t ly) {
  if (iy >= 0x43400000) return kEven;  // |y| >= 2^53
  if (iy < 0x3ff00000) return kNotInteger;
  const int k = (iy >> 20) - 0x3ff;  // exponent
  if (k > 20) {
    const std::uint32_t j = ly >> (52 - k);
    if ((j << (52 - k)) == ly) return (j & 1) ? kOdd : kEven;
  } else if (ly == 0) {
    const std::uint32_t j = static_cast<std::uint32_t>(iy) >> (20 - k);
    if ((j << (20 - k)) == static_cast<std::uint32_t>(iy)) return (j & 1) ? kOdd : kEven;
  }
  return kNotInteger;
}

}  // namespace

double js_pow(double x, double y) {
  const std::int32_t hx = high_word(x), hy = high_word(y);
  const std::uint32_t lx = low_word(x), ly = low_word(y);
  std::int32_t ix = hx & 0x7fffffff;
  const std::int32_t iy = hy & 0x7fffffff;

  if ((static_cast<std::uint32_t>(iy) | ly) == 0) return 1.0;  // y = +-0, even for NaN x

  if (ix > 0x7ff00000 || (ix == 0x7ff00000 && lx != 0) || iy > 0x7ff00000 || (iy == 0x7ff00000 && ly != 0)) {
    return x + y;  // NaN
  }

  const YKind yisint = hx < 0 ? classify_y(iy, ly) : kNotInteger;

  if (ly == 0) {
    if (iy == 0x7ff00000) {                                                          // y = +-infinity
      if (((static_cast<std::uint32_t>(ix) - 0x3ff00000u) | lx) == 0) return y - y;  // |x| = 1: NaN
      if (ix >= 0x3ff00000) return hy >= 0 ? y : 0.0;                                // |x| > 1
      return hy < 0 ? -y : 0.0;                                                      // |x| < 1
    }
    if (iy == 0x3ff00000) return hy < 0 ? 1.0 / x : x;     // y = +-1
    if (hy == 0x40000000) return x * x;                    // y = 2
    if (hy == 0x3fe00000 && hx >= 0) return std::sqrt(x);  // y = 0.5, x >= +0
  }

  double ax = std::fabs(x);
  if (lx == 0 && (ix == 0x7ff00000 || ix == 0 || ix == 0x3ff00000)) {  // x = +-0, +-inf, +-1
    double z = ax;
    if (hy < 0) z = 1.0 / z;
    if (hx < 0) {
      if (((static_cast<std::uint32_t>(ix) - 0x3ff00000u) | yisint) == 0) {
        z = (z - z) / (z - z);  // (-1) to a non-integer power
      } else if (yisint == kOdd) {
        z = -z;
      }
    }
    return z;
  }

  // Negative x to a non-integer power.
  if (hx < 0 && yisint == kNotInteger) return (x - x) / (x - x);

  const double s = (hx < 0 && yisint == kOdd) ? -1.0 : 1.0;  // sign of the result

  double t1, t2;
  if (iy > 0x41e00000) {    // |y| > 2^31
    if (iy > 0x43f00000) {  // |y| > 2^64: overflows or underflows for any x but 1
      if (ix <= 0x3fefffff) return hy < 0 ? huge * huge : tiny * tiny;
      if (ix >= 0x3ff00000) return hy > 0 ? huge * huge : tiny * tiny;
    }
    if (ix < 0x3fefffff) return hy < 0 ? s * huge * huge : s * tiny * tiny;
    if (ix > 0x3ff00000) return hy > 0 ? s * huge * huge : s * tiny * tiny;
    // |1 - x| <= 2^-20: log(x) by x - x^2/2 + x^3/3 - x^4/4.
    const double t = ax - 1.0;
    const double w = (t * t) * (0.5 - t * (0.3333333333333333333333 - t * 0.25));
    const double u = ivln2_h * t;
    const double v = t * ivln2_l - w * ivln2;
    t1 = with_low_word(u + v, 0);
    t2 = v - (t1 - u);
  } else {
    int n = 0;
    if (ix < 0x00100000) {  // subnormal x
      ax *= two53;
      n -= 53;
      ix = high_word(ax);
    }
    n += (ix >> 20) - 0x3ff;
    const std::int32_t j = ix & 0x000fffff;
    // Normalise the mantissa into [sqrt(2)/2 ... sqrt(3)) and pick the interval.
    ix = j | 0x3ff00000;
    int k;
    if (j <= 0x3988E) {
      k = 0;  // |x| < sqrt(3/2)
    } else if (j < 0xBB67A) {
      k = 1;  // |x| < sqrt(3)
    } else {
      k = 0;
      n += 1;
      ix -= 0x00100000;
    }
    ax = with_high_word(ax, static_cast<std::uint32_t>(ix));

    // ss = s_h + s_l = (x - 1) / (x + 1) or (x - 1.5) / (x + 1.5)
    double u = ax - bp[k];
    double v = 1.0 / (ax + bp[k]);
    const double ss = u * v;
    const double s_h = with_low_word(ss, 0);
    // t_h = ax + bp[k], high part
    double t_h = from_words(static_cast<std::uint32_t>(((ix >> 1) | 0x20000000) + 0x00080000 + (k << 18)), 0);
    double t_l = ax - (t_h - bp[k]);
    const double s_l = v * ((u - s_h * t_h) - s_h * t_l);
    // log(ax)
    double s2 = ss * ss;
    double r = s2 * s2 * (L1 + s2 * (L2 + s2 * (L3 + s2 * (L4 + s2 * (L5 + s2 * L6)))));
    r += s_l * (s_h + ss);
    s2 = s_h * s_h;
    t_h = with_low_word(3.0 + s2 + r, 0);
    t_l = r - ((t_h - 3.0) - s2);
    // u + v = ss * (1 + ...)
    u = s_h * t_h;
    v = s_l * t_h + t_l * ss;
    // 2 / (3 log 2) * (ss + ...)
    const double p_h = with_low_word(u + v, 0);
    const double p_l = v - (p_h - u);
    const double z_h = cp_h * p_h;
    const double z_l = cp_l * p_h + p_l * cp + dp_l[k];
    // log2(ax) = (ss + ...) * 2 / (3 log 2) = n + dp_h + z_h + z_l
    const double t = n;
    t1 = with_low_word(((z_h + z_l) + dp_h[k]) + t, 0);
    t2 = z_l - (((t1 - t) - dp_h[k]) - z_h);
  }

  // (y1 + y2) * (t1 + t2) with y split into a head y1 and the rest.
  const double y1 = with_low_word(y, 0);
  const double p_l = (y - y1) * t1 + y * t2;
  double p_h = y1 * t1;
  double z = p_l + p_h;
  std::int32_t j = high_word(z);
  const std::uint32_t i = low_word(z);
  if (j >= 0x40900000) {  // z >= 1024
    if (((static_cast<std::uint32_t>(j) - 0x40900000u) | i) != 0) return s * huge * huge;
    if (p_l + ovt > z - p_h) return s * huge * huge;
  } else if ((j & 0x7fffffff) >= 0x4090cc00) {  // z <= -1075
    if (((static_cast<std::uint32_t>(j) - 0xc090cc00u) | i) != 0) return s * tiny * tiny;
    if (p_l <= z - p_h) return s * tiny * tiny;
  }

  // 2 to the power p_h + p_l, as 2^n times 2^(the rest), n the nearest integer when |z| > 0.5.
  const std::int32_t iz = j & 0x7fffffff;
  int k = (iz >> 20) - 0x3ff;
  std::int32_t n = 0;
  if (iz > 0x3fe00000) {
    n = j + (0x00100000 >> (k + 1));
    k = ((n & 0x7fffffff) >> 20) - 0x3ff;  // the exponent of n
    const double t = from_words(static_cast<std::uint32_t>(n & ~(0x000fffff >> k)), 0);
    n = ((n & 0x000fffff) | 0x00100000) >> (20 - k);
    if (j < 0) n = -n;
    p_h -= t;
  }
  const double t = with_low_word(p_l + p_h, 0);
  const double u = t * lg2_h;
  const double v = (p_l - (t - p_h)) * lg2 + t * lg2_l;
  z = u + v;
  // fdlibm carries the rounding error of z (v - (z - u)) into r; JavaScript engines leave it
  // out, and their results are the reference here.
  const double tt = z * z;
  const double t1b = z - tt * (P1 + tt * (P2 + tt * (P3 + tt * (P4 + tt * P5))));
  const double r = (z * t1b) / (t1b - 2.0);
  z = 1.0 - (r - z);
  j = high_word(z);
  j = static_cast<std::int32_t>(static_cast<std::uint32_t>(j) + (static_cast<std::uint32_t>(n) << 20));
  if ((j >> 20) <= 0) {
    z = js_scalbn(z, n);  // subnormal result
  } else {
    z = with_high_word(z, static_cast<std::uint32_t>(j));
  }
  return s * z;
}

}  // namespace vantolin::core
