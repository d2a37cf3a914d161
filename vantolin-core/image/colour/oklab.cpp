// Linear sRGB to OKLab and OKLab back to packed 8-bit sRGB.
#include "vantolin-core/image/colour/oklab.h"

#include <cmath>

#include "vantolin-core/image/colour/srgb.h"

namespace vantolin::core {

// Each row of the first matrix sums to about 1, so a grey has equal l, m and s: linear 0.125 gives
// L near 0.5 with a and b near 0. oklab_of_four repeats these formulas and must stay identical to
// them.
Oklab linear_srgb_to_oklab(double r, double g, double b) {
  const double l = 0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b;
  const double m = 0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b;
  const double s = 0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b;
  const double l_ = js_cbrt(l);
  const double m_ = js_cbrt(m);
  const double s_ = js_cbrt(s);
  return {0.2104542553 * l_ + 0.7936177850 * m_ - 0.0040720468 * s_,
          1.9779984951 * l_ - 2.4285922050 * m_ + 0.4505937099 * s_,
          0.0259040371 * l_ + 0.7827717662 * m_ - 0.8086757660 * s_};
}

Oklab srgb8_to_oklab(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const auto& t = srgb_to_linear_table();
  return linear_srgb_to_oklab(t[r], t[g], t[b]);
}

namespace {

std::uint32_t to_byte(double v) {
  const double y = srgb_encode(v) * 255;
  double f = std::floor(y);
  // Rounds halves up: v = 0.5 encodes to about 187.52 and gives 188. NaN fails the next test and
  // becomes 0.
  if (y - f >= 0.5) f += 1;
  if (!(f > 0)) return 0;
  if (f > 255) return 255;
  return static_cast<std::uint32_t>(f);
}

}  // namespace

// Cubing undoes js_cbrt. Colours outside sRGB are clipped channel by channel in srgb_encode, which
// can shift their hue. L = 1 with a = b = 0 gives 0xFFFFFF; bits 24-31 stay 0.
std::uint32_t oklab_to_srgb8(double L, double a, double b) {
  const double l_ = L + 0.3963377774 * a + 0.2158037573 * b;
  const double m_ = L - 0.1055613458 * a - 0.0638541728 * b;
  const double s_ = L - 0.0894841775 * a - 1.2914855480 * b;
  const double l = l_ * l_ * l_;
  const double m = m_ * m_ * m_;
  const double s = s_ * s_ * s_;
  const double R = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
  const double G = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
  const double B = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;
  return to_byte(R) | to_byte(G) << 8 | to_byte(B) << 16;
}

}  // namespace vantolin::core
