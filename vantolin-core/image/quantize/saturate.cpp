// Grading palette entries by chroma, with a bisection back to the sRGB gamut.
#include "vantolin-core/image/quantize/saturate.h"

#include <cmath>
#include <numbers>

#include "vantolin-core/common/jsmath/jsmath.h"
#include "vantolin-core/image/colour/oklab.h"
#include "vantolin-core/image/quantize/weight.h"

namespace vantolin::core {

namespace {

// Scales the OKLab chroma of palette entries by a factor that depends on hue, and pulls the factor
// back when the colour would leave sRGB. in_gamut converts to linear sRGB and allows a tiny
// tolerance at both ends; saturate_palette uses it first as a check and then to steer a bisection.
// Entries keep their positions, so palette indices stay valid.
bool in_gamut(double L, double A, double B) {
  const double l_ = L + 0.3963377774 * A + 0.2158037573 * B;
  const double m_ = L - 0.1055613458 * A - 0.0638541728 * B;
  const double s_ = L - 0.0894841775 * A - 1.2914855480 * B;
  const double l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
  const double R = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
  const double G = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
  const double Bl = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;
  auto inside = [](double v) { return v >= -1e-6 && v <= 1.000001; };
  return inside(R) && inside(G) && inside(Bl);
}

}  // namespace

std::vector<std::uint8_t> saturate_palette(std::span<const std::uint8_t> palette, const SaturateParams& params,
                                           bool has_transparent, std::uint32_t transparent_index) {
  std::vector<std::uint8_t> out(palette.begin(), palette.end());
  bool neutral = params.saturate == 1;
  for (double f : params.factors) neutral = neutral && f == 1;
  // Neutral settings return the input bytes without a round trip through OKLab.
  if (neutral) return out;

  const std::size_t n = out.size() / 4;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t* c = out.data() + i * 4;
    if ((has_transparent && i == transparent_index) || c[3] == 0) continue;
    const Oklab lab = srgb8_to_oklab(c[0], c[1], c[2]);
    // With zero chroma there is no hue to look up and nothing to scale.
    if (lab.a * lab.a + lab.b * lab.b == 0) continue;
    double hue = js_atan2(lab.b, lab.a);
    // atan2 gives negative angles for half the circle; -pi/2 becomes 3pi/2.
    if (hue < 0) hue += 2 * std::numbers::pi;
    const double f = hue_weight_at(hue, params.factors);
    const double C = std::sqrt(lab.a * lab.a + lab.b * lab.b);
    // Near-grey hues are unstable, so the hue factor fades in between chroma 0.005 and 0.02.
    // Chroma 0.0125 gives ramp 0.5, and a factor of 2 then acts as 1.5. The global factor is not
    // faded.
    const double ramp = C <= 0.005 ? 0 : (C >= 0.02 ? 1 : (C - 0.005) / 0.015);
    double k = ((f - 1) * ramp + 1) * params.saturate;
    // A negative scale would flip the colour to the opposite hue.
    if (k < 0) k = 0;
    double scale = k;
    if (k > 1 && !in_gamut(lab.L, lab.a * k, lab.b * k)) {
      // lo is 0 or a factor that passed the test, and hi one that failed. After 24 halvings they
      // are k / 2^24 apart, and taking lo keeps the result on the passing side.
      double lo = 0, hi = k;
      for (int step = 0; step < 24; ++step) {
        const double mid = (lo + hi) * 0.5;
        if (in_gamut(lab.L, lab.a * mid, lab.b * mid)) lo = mid;
        else hi = mid;
      }
      scale = lo;
    }
    const std::uint32_t rgb = oklab_to_srgb8(lab.L, lab.a * scale, lab.b * scale);
    c[0] = std::uint8_t(rgb), c[1] = std::uint8_t(rgb >> 8), c[2] = std::uint8_t(rgb >> 16);
  }
  return out;
}

}  // namespace vantolin::core
