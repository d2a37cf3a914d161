// x times 2 to the power n by its exponent bits: fdlibm's s_scalbn.
#include <cmath>
#include <cstdint>

#include "vantolin-core/common/jsmath/bits.h"
#include "vantolin-core/common/jsmath/jsmath.h"

namespace vantolin::core {
namespace {

using namespace jsmath_detail;

constexpr double two54 = 1.80143985094819840000e+16;   // 0x43500000, 0x00000000
constexpr double twom54 = 5.55111512312578270212e-17;  // 0x3C900000, 0x00000000
constexpr double huge = 1.0e+300;
constexpr double tiny = 1.0e-300;

}  // namespace

double js_scalbn(double x, std::int32_t n) {
  std::uint32_t hx = static_cast<std::uint32_t>(high_word(x));
  const std::uint32_t lx = low_word(x);
  std::int64_t k = (hx & 0x7ff00000) >> 20;
  if (k == 0) {  // zero or subnormal
    if ((lx | (hx & 0x7fffffff)) == 0) return x;
    x *= two54;
    hx = static_cast<std::uint32_t>(high_word(x));
    k = static_cast<std::int64_t>((hx & 0x7ff00000) >> 20) - 54;
    if (n < -50000) return tiny * x;  // underflow
  }
  if (k == 0x7ff) return x + x;  // NaN or infinity
  k += n;
  if (k > 0x7fe) return huge * std::copysign(huge, x);  // overflow
  if (k > 0) {                                          // normal result
    return with_high_word(x, (hx & 0x800fffff) | static_cast<std::uint32_t>(k << 20));
  }
  if (k <= -54) {
    if (n > 50000) return huge * std::copysign(huge, x);  // overflow
    return tiny * std::copysign(tiny, x);                 // underflow
  }
  k += 54;  // subnormal result
  return with_high_word(x, (hx & 0x800fffff) | static_cast<std::uint32_t>(k << 20)) * twom54;
}

}  // namespace vantolin::core
