// Reshaping histogram weights by evenness, chroma bias and hue family.
#include "vantolin-core/image/quantize/weight.h"

#include <cmath>
#include <numbers>

#include "vantolin-core/common/jsmath/jsmath.h"
#include "vantolin-core/image/colour/oklab.h"

namespace vantolin::core {

namespace {

// Reshapes each colour's histogram weight by a power, a chroma-dependent factor and a gain
// interpolated from six per-sector values by hue. The six anchors come from the same OKLab
// conversion as the colours, so their hues compare directly. The family lookup shares those
// anchors but picks the nearest one.
constexpr double kTwoPi = 2 * std::numbers::pi;

double hue_of(double a, double b) {
  const double h = js_atan2(b, a);
  return h < 0 ? h + kTwoPi : h;
}

}  // namespace

HueChroma oklab_hue_chroma(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const Oklab c = srgb8_to_oklab(r, g, b);
  return {hue_of(c.a, c.b), std::sqrt(c.a * c.a + c.b * c.b)};
}

const std::array<double, 6>& hue_anchors() {
  static const std::array<double, 6> anchors = [] {
    constexpr std::uint8_t kSectors[6][3] = {{255, 0, 0},   {255, 255, 0}, {0, 255, 0},
                                             {0, 255, 255}, {0, 0, 255},   {255, 0, 255}};
    std::array<double, 6> a{};
    for (int k = 0; k < 6; ++k) a[k] = oklab_hue_chroma(kSectors[k][0], kSectors[k][1], kSectors[k][2]).hue;
    return a;
  }();
  return anchors;
}

double hue_weight_at(double x, const std::array<double, 6>& values) {
  const auto& anchor = hue_anchors();
  // A hue below the first anchor leaves i at 5, so its segment runs from the last anchor across
  // the 2π seam to the first; the two kTwoPi additions below unroll that seam. The loop keeps the
  // last anchor not above x, which needs ascending anchors.
  int i = 5;
  for (int k = 0; k < 6; ++k) {
    if (anchor[k] <= x) i = k;
  }
  const int j = i == 5 ? 0 : i + 1;
  double span = anchor[j] - anchor[i];
  if (!(span > 0)) span += kTwoPi;
  double offset = x - anchor[i];
  if (offset < 0) offset += kTwoPi;
  double t = offset / span;
  if (t > 1) t = 1;
  const double s = t * t * (3 - 2 * t);
  return s * values[j] + (1 - s) * values[i];
}

ColourHistogram weight_histogram(ColourHistogram h, const PaletteWeights& w) {
  bool hue_neutral = true;
  for (double v : w.hue) hue_neutral = hue_neutral && v == 1;
  if (hue_neutral && w.evenness == 0 && w.chroma_bias == 0) return h;

  // fmin and fmax discard a NaN, so it is passed around them instead of turning into 0.
  const double evenness = std::isnan(w.evenness) ? w.evenness : std::fmin(std::fmax(w.evenness, 0.0), 1.0);
  const double e = 1 - evenness;
  const bool need_colour = w.chroma_bias != 0 || !hue_neutral;
  for (std::size_t i = 0; i < h.size(); ++i) {
    double weight = h.weights[i];
    if (e != 1) weight = js_pow(weight, e);
    if (need_colour) {
      const std::uint8_t* c = h.colours.data() + i * 4;
      const HueChroma hc = oklab_hue_chroma(c[0], c[1], c[2]);
      if (w.chroma_bias != 0) weight = weight * js_pow(2, std::fmin(hc.chroma / 0.16, 1) * w.chroma_bias);
      if (!hue_neutral) {
        const double hw = hue_weight_at(hc.hue, w.hue);
        const double C = hc.chroma;
        // Hue is unstable near grey, so its gain fades in with chroma: at C = 0.04 the ramp is 0.5
        // and a gain of 3 acts as 2.
        const double ramp = C <= 0.02 ? 0 : (C >= 0.06 ? 1 : (C - 0.02) / 0.039999999999999994);
        weight = weight * ((hw - 1) * ramp + 1);
      }
    }
    // The comparison is false for a NaN, which therefore also becomes 1e-6.
    h.weights[i] = weight > 1e-6 ? weight : 1e-6;
  }
  return h;
}

HueFamily hue_anchor_distances(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const HueChroma hc = oklab_hue_chroma(r, g, b);
  const auto& anchor = hue_anchors();
  int best = 0;
  double best_d = 0;
  for (int k = 0; k < 6; ++k) {
    // fmod keeps its dividend's sign, hence the second one. Hue 6.2 against anchor 0.5 wraps to
    // 2.56, and |2.56 - π| = 0.58 is the short way round, not 5.7.
    const double d = std::fabs(std::fmod(std::fmod(hc.hue - anchor[k] + std::numbers::pi, kTwoPi) + kTwoPi, kTwoPi) -
                               std::numbers::pi);
    if (k == 0 || d < best_d) {
      best = k;
      best_d = d;
    }
  }
  return {kHueSectorNames[best], hc.chroma};
}

}  // namespace vantolin::core
