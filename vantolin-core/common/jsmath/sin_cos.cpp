// JavaScript's Math.sin and Math.cos: fdlibm's s_sin and s_cos over the medium-size reduction.
#include <cmath>
#include <cstdint>

#include "vantolin-core/common/jsmath/bits.h"
#include "vantolin-core/common/jsmath/jsmath.h"
#include "vantolin-core/common/jsmath/kernels.h"

namespace vantolin::core {

using namespace jsmath_detail;

double js_cos(double x) {
  const std::int32_t ix = high_word(x) & 0x7fffffff;
  // The high word of pi/4: up to about 0.785 no reduction is needed, so the tail passed is 0.
  if (ix <= 0x3fe921fb) return kernel_cos(x, 0.0);
  // All exponent bits set means an infinity or a NaN, and both give NaN.
  if (ix >= 0x7ff00000) return quiet_nan();
  const RemPio2 r = js_rem_pio2(x);
  if (!r.reduced) return std::cos(x);  // large arguments: the platform's own
  // x is n quarter turns plus the rest y0 + y1, so the low two bits of n pick kernel and sign: for
  // n = 1, cos(r + pi/2) = -sin(r).
  switch (r.n & 3) {
    case 0: return kernel_cos(r.y0, r.y1);
    case 1: return -kernel_sin(r.y0, r.y1, true);
    case 2: return -kernel_cos(r.y0, r.y1);
    default: return kernel_sin(r.y0, r.y1, true);
  }
}

double js_sin(double x) {
  const std::int32_t ix = high_word(x) & 0x7fffffff;
  if (ix <= 0x3fe921fb) return kernel_sin(x, 0.0, false);
  if (ix >= 0x7ff00000) return quiet_nan();
  const RemPio2 r = js_rem_pio2(x);
  if (!r.reduced) return std::sin(x);  // large arguments: the platform's own
  // Sine runs a quarter turn behind cosine: for n = 3, sin(r + 3pi/2) = -cos(r).
  switch (r.n & 3) {
    case 0: return kernel_sin(r.y0, r.y1, true);
    case 1: return kernel_cos(r.y0, r.y1);
    case 2: return -kernel_sin(r.y0, r.y1, true);
    default: return -kernel_cos(r.y0, r.y1);
  }
}

}  // namespace vantolin::core
