// Math functions whose results equal JavaScript's Math bit for bit (the fdlibm algorithms).
#pragma once

#include <cstdint>

namespace vantolin::core {

double js_cos(double x);
double js_sin(double x);
double js_pow(double x, double y);
double js_acos(double x);
double js_atan2(double y, double x);

// The arc tangent used by js_atan2.
double js_atan(double x);

// x times 2 to the power n, exactly as fdlibm's scalbn.
double js_scalbn(double x, std::int32_t n);

// Argument reduction by pi/2 for |x| below 1647100: x = n * pi/2 + y0 + y1.
struct RemPio2 {
  bool reduced = false;  // false: |x| is too large (or not finite) for this reduction
  std::int32_t n = 0;
  double y0 = 0.0;  // head of the remainder
  double y1 = 0.0;  // tail of the remainder
};
RemPio2 js_rem_pio2(double x);

}  // namespace vantolin::core
