// Argument reduction by pi/2 for medium-size arguments (fdlibm's e_rem_pio2 without its large part).
#include <cmath>
#include <cstdint>

#include "vantolin-core/common/jsmath/bits.h"
#include "vantolin-core/common/jsmath/jsmath.h"

namespace vantolin::core {
namespace {

using namespace jsmath_detail;

// High words of n * pi/2 for n = 1 to 32.
constexpr std::int32_t npio2_hw[32] = {
    0x3FF921FB, 0x400921FB, 0x4012D97C, 0x401921FB, 0x401F6A7A, 0x4022D97C, 0x4025FDBB, 0x402921FB,
    0x402C463A, 0x402F6A7A, 0x4031475C, 0x4032D97C, 0x40346B9C, 0x4035FDBB, 0x40378FDB, 0x403921FB,
    0x403AB41B, 0x403C463A, 0x403DD85A, 0x403F6A7A, 0x40407E4C, 0x4041475C, 0x4042106C, 0x4042D97C,
    0x4043A28C, 0x40446B9C, 0x404534AC, 0x4045FDBB, 0x4046C6CB, 0x40478FDB, 0x404858EB, 0x404921FB,
};

constexpr double invpio2 = 6.36619772367581382433e-01;  // 0x3FE45F30, 0x6DC9C883
constexpr double pio2_1 = 1.57079632673412561417e+00;   // 0x3FF921FB, 0x54400000
constexpr double pio2_1t = 6.07710050650619224932e-11;  // 0x3DD0B461, 0x1A626331
constexpr double pio2_2 = 6.07710050630396597660e-11;   // 0x3DD0B461, 0x1A600000
constexpr double pio2_2t = 2.02226624879595063154e-21;  // 0x3BA3198A, 0x2E037073
constexpr double pio2_3 = 2.02226624871116645580e-21;   // 0x3BA3198A, 0x2E000000
constexpr double pio2_3t = 8.47842766036889956997e-32;  // 0x397B839A, 0x252049C1

std::int32_t exponent_of(double x) { return (high_word(x) >> 20) & 0x7ff; }

}  // namespace

RemPio2 js_rem_pio2(double x) {
  const std::int32_t hx = high_word(x);
  const std::int32_t ix = hx & 0x7fffffff;
  if (ix <= 0x3fe921fb) return {true, 0, x, 0.0};  // |x| <= pi/4

  if (ix < 0x4002d97c) {  // |x| < 3pi/4: n is 1 or -1
    RemPio2 r{true, hx > 0 ? 1 : -1, 0.0, 0.0};
    if (hx > 0) {
      double z = x - pio2_1;
      if (ix != 0x3ff921fb) {
        r.y0 = z - pio2_1t;
        r.y1 = (z - r.y0) - pio2_1t;
      } else {  // near pi/2: 33 more bits of pi
        z -= pio2_2;
        r.y0 = z - pio2_2t;
        r.y1 = (z - r.y0) - pio2_2t;
      }
    } else {
      double z = x + pio2_1;
      if (ix != 0x3ff921fb) {
        r.y0 = z + pio2_1t;
        r.y1 = (z - r.y0) + pio2_1t;
      } else {
        z += pio2_2;
        r.y0 = z + pio2_2t;
        r.y1 = (z - r.y0) + pio2_2t;
      }
    }
    return r;
  }

  if (ix > 0x413921fb) return {};  // beyond 2^20 * pi/2: declined

  const double t = std::fabs(x);
  const auto n = static_cast<std::int32_t>(t * invpio2 + 0.5);
  const double fn = n;
  double r = t - fn * pio2_1;
  double w = fn * pio2_1t;  // first step, good to 85 bits
  double y0;
  if (n < 32 && ix != npio2_hw[n - 1]) {
    y0 = r - w;  // no cancellation possible
  } else {
    const std::int32_t j = ix >> 20;
    y0 = r - w;
    if (j - exponent_of(y0) > 16) {  // second step, good to 118 bits
      double u = r;
      w = fn * pio2_2;
      r = u - w;
      w = fn * pio2_2t - ((u - r) - w);
      y0 = r - w;
      if (j - exponent_of(y0) > 49) {  // third step, 151 bits
        u = r;
        w = fn * pio2_3;
        r = u - w;
        w = fn * pio2_3t - ((u - r) - w);
        y0 = r - w;
      }
    }
  }
  const double y1 = (r - y0) - w;
  if (hx < 0) return {true, -n, -y0, -y1};
  return {true, n, y0, y1};
}

}  // namespace vantolin::core
