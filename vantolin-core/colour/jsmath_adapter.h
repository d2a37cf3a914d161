// The JavaScript-exact math functions the colour code calls, in one place.
#pragma once

namespace vantolin::core {

// Math.pow and Math.atan2 as a browser computes them.
double js_pow(double x, double y);
double js_atan2(double y, double x);

}  // namespace vantolin::core
