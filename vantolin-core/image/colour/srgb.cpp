// The sRGB transfer curves and the sRGB-to-linear table.
#include "vantolin-core/image/colour/srgb.h"

#include "vantolin-core/common/jsmath/jsmath.h"

namespace vantolin::core {

double srgb_decode(double x) {
  if (x <= 0.04045) return x / 12.92;
  return js_pow((x + 0.055) / 1.055, 2.4);
}

double srgb_encode(double v) {
  if (v <= 0) return 0;
  if (v >= 1) return 1;
  if (v <= 0.0031308) return v * 12.92;
  return js_pow(v, 1.0 / 2.4) * 1.055 - 0.055;
}

const std::array<float, 256>& srgb_to_linear_table() {
  // A function-local static: built by the first caller, others wait for it.
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<float>(srgb_decode(i / 255.0));
    return t;
  }();
  return table;
}

}  // namespace vantolin::core
