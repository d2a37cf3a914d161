// The fdlibm 5.3 sine and cosine kernels (the cosine with its qx correction).
#include "vantolin-core/common/jsmath/kernels.h"

#include "vantolin-core/common/jsmath/bits.h"

namespace vantolin::core::jsmath_detail {
namespace {

constexpr double S1 = -1.66666666666666324348e-01;  // 0xBFC55555, 0x55555549
constexpr double S2 = 8.33333333332248946124e-03;   // 0x3F811111, 0x1110F8A6
constexpr double S3 = -1.98412698298579493134e-04;  // 0xBF2A01A0, 0x19C161D5
constexpr double S4 = 2.75573137070700676789e-06;   // 0x3EC71DE3, 0x57B1FE7D
constexpr double S5 = -2.50507602534068634195e-08;  // 0xBE5AE5E6, 0x8A2B9CEB
constexpr double S6 = 1.58969099521155010221e-10;   // 0x3DE5D93A, 0x5ACFD57C

constexpr double C1 = 4.16666666666666019037e-02;   // 0x3FA55555, 0x5555554C
constexpr double C2 = -1.38888888888741095749e-03;  // 0xBF56C16C, 0x16C15177
constexpr double C3 = 2.48015872894767294178e-05;   // 0x3EFA01A0, 0x19CB1590
constexpr double C4 = -2.75573143513906633035e-07;  // 0xBE927E4F, 0x809C52AD
constexpr double C5 = 2.08757232129817482790e-09;   // 0x3E21EE9E, 0xBDB4B1C4
constexpr double C6 = -1.13596475577881948265e-11;  // 0xBDA8FAE9, 0xBE8838D4

}  // namespace

double kernel_sin(double x, double y, bool y_is_tail) {
  const std::int32_t ix = high_word(x) & 0x7fffffff;
  if (ix < 0x3e400000) return x;  // |x| < 2^-27
  const double z = x * x;
  const double v = z * x;
  const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
  if (!y_is_tail) return x + v * (S1 + z * r);
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

double kernel_cos(double x, double y) {
  const std::int32_t ix = high_word(x) & 0x7fffffff;
  if (ix < 0x3e400000) return 1.0;  // |x| < 2^-27
  const double z = x * x;
  const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
  if (ix < 0x3fd33333) return 1.0 - (0.5 * z - (z * r - x * y));  // |x| < 0.3
  // 1 - qx keeps the subtraction exact; qx is x/4 or 0.28125 beyond 0.78125.
  const double qx = ix > 0x3fe90000 ? 0.28125 : from_words(static_cast<std::uint32_t>(ix - 0x00200000), 0);
  const double hz = 0.5 * z - qx;
  const double a = 1.0 - qx;
  return a - (hz - (z * r - x * y));
}

}  // namespace vantolin::core::jsmath_detail
