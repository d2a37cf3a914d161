// Stand-in for the JavaScript-exact math until the shared module is merged.
#include "vantolin-core/colour/jsmath_adapter.h"

#include <cmath>

namespace vantolin::core {

double js_pow(double x, double y) { return y == 0 ? 1.0 : std::pow(x, y); }
double js_atan2(double y, double x) { return std::atan2(y, x); }

}  // namespace vantolin::core
