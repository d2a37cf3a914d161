// Tests of palette weighting and the hue sectors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "vantolin-core/image/quantize/weight.h"

namespace vantolin::core {
namespace {

// Builds a histogram by hand. The three arrays stay parallel: colour i owns four bytes of colours,
// one weight and one run of metric coordinates in points. Duplicate colours are not merged.
ColourHistogram histogram_of(const std::vector<std::array<std::uint8_t, 3>>& colours, double weight) {
  ColourHistogram h;
  for (const auto& c : colours) {
    h.colours.insert(h.colours.end(), {c[0], c[1], c[2], 255});
    h.weights.push_back(weight);
    const MetricPoint p = encode_metric_point(c[0], c[1], c[2], 255, PaletteSpace::Oklab);
    h.points.insert(h.points.end(), p.begin(), p.end());
  }
  return h;
}

TEST(HueAnchors, AscendInSectorOrderAsTheBrowserComputesThem) {
  const auto& a = hue_anchors();
  // Doubles between 4 and 8 lie about 8.9e-16 apart, so a tolerance of 1e-15 leaves the last two
  // anchors one step of rounding at most.
  const double expected[6] = {0.51022754975639473, 1.9158345171210678, 2.4870128323373986,
                              3.3993594220581693,  4.6085771566780780, 5.7310227858663891};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(a[k], expected[k], 1e-15) << k;
}

TEST(HueWeightAt, AnchorsMidpointsAndTheWrappedSpan) {
  const auto& a = hue_anchors();
  const std::array<double, 6> values = {1, 2, 3, 4, 5, 6};
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(hue_weight_at(a[k], values), values[k]);
  // Smoothstep at the middle of a span is one half.
  EXPECT_DOUBLE_EQ(hue_weight_at((a[0] + a[1]) / 2, values), 1.5);
  // Below the red anchor the magenta-to-red span applies, across 2π.
  const double span = a[0] + 2 * std::numbers::pi - a[5];
  const double just_below_red = a[0] - span / 4;  // a quarter span before red
  // Going up from magenta, a quarter span before red is three quarters of the way: s = 0.5625 ×
  // 1.5 = 0.84375, so the weight is 0.84375 × 1 + 0.15625 × 6 = 1.78125.
  const double t = 0.75, s = t * t * (3 - 2 * t);
  EXPECT_NEAR(hue_weight_at(just_below_red, values), s * 1 + (1 - s) * 6, 1e-12);
  EXPECT_NEAR(hue_weight_at(a[5] + span / 4, values), 0.15625 * 1 + 0.84375 * 6, 1e-12);
}

TEST(WeightHistogram, NeutralWeightsLeaveTheHistogramUntouched) {
  // The weight 1e-9 lies below the 1e-6 floor that a hue weight of zero runs into, so a floor
  // applied here would show.
  ColourHistogram h = histogram_of({{10, 200, 30}, {128, 128, 128}}, 1e-9);
  const ColourHistogram out = weight_histogram(h, PaletteWeights{});
  EXPECT_EQ(out.weights, h.weights);  // not even floored
}

TEST(WeightHistogram, Evenness) {
  ColourHistogram h = histogram_of({{10, 200, 30}, {128, 128, 128}}, 1);
  h.weights = {100, 9};
  struct Case {
    double evenness;
    std::vector<double> expected;
  };
  // Each weight is raised to 1 − evenness: at 0.5, 100 becomes 10 and 9 becomes 3. Evenness 5 acts
  // as 1, and −2 acts as 0.
  const Case cases[] = {{1, {1, 1}}, {5, {1, 1}}, {0.5, {10, 3}}, {-2, {100, 9}}};
  for (const Case& c : cases) {
    PaletteWeights w;
    w.evenness = c.evenness;
    const ColourHistogram out = weight_histogram(h, w);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(out.weights[i], c.expected[i]) << c.evenness;
  }
}

TEST(WeightHistogram, ChromaBias) {
  // Pure red (chroma about 0.258), a mid grey and a colour of chroma near 0.08.
  ColourHistogram h = histogram_of({{255, 0, 0}, {128, 128, 128}, {160, 110, 100}}, 8);
  const double c = oklab_hue_chroma(160, 110, 100).chroma;
  PaletteWeights up;
  up.chroma_bias = 1;
  const ColourHistogram out = weight_histogram(h, up);
  // Red's chroma is past 0.16, where the exponent stops at 1, so 8 doubles to 16. Below that the
  // exponent is chroma / 0.16.
  EXPECT_DOUBLE_EQ(out.weights[0], 16);
  EXPECT_NEAR(out.weights[1], 8, 1e-6);
  EXPECT_NEAR(out.weights[2], 8 * std::pow(2, c / 0.16), 1e-12);
  PaletteWeights down;
  down.chroma_bias = -1;
  EXPECT_DOUBLE_EQ(weight_histogram(h, down).weights[0], 4);
}

TEST(WeightHistogram, HueWeightZeroFloorsGreenAndSparesGrey) {
  ColourHistogram h = histogram_of({{0, 255, 0}, {128, 128, 128}, {160, 255, 0}, {255, 0, 0}}, 50);
  PaletteWeights w;
  w.hue[2] = 0;
  const ColourHistogram out = weight_histogram(h, w);
  // Pure green sits on its anchor and takes the full zero, yet keeps a tiny positive weight.
  EXPECT_EQ(out.weights[0], 1e-6);
  EXPECT_EQ(out.weights[1], 50);
  // A yellow-green sits between the yellow and green anchors.
  const HueChroma yg = oklab_hue_chroma(160, 255, 0);
  const auto& a = hue_anchors();
  // Yellow keeps weight 1 and green has 0, so the blend at smoothstep s is 1 − s.
  const double t = (yg.hue - a[1]) / (a[2] - a[1]), s = t * t * (3 - 2 * t);
  EXPECT_NEAR(out.weights[2], 50 * (1 - s), 1e-9);
  EXPECT_EQ(out.weights[3], 50);
}

TEST(HueAnchorDistances, NamesTheNearestFamily) {
  const HueFamily red = hue_anchor_distances(255, 0, 0);
  EXPECT_EQ(red.name, "red");
  EXPECT_NEAR(red.chroma, 0.2576833077361567, 1e-15);
  EXPECT_EQ(hue_anchor_distances(0, 0, 255).name, "blue");
  EXPECT_EQ(hue_anchor_distances(0, 200, 200).name, "cyan");
  EXPECT_EQ(hue_anchor_distances(255, 120, 255).name, "magenta");
  // A grey's hue is only rounding noise, so its family name is not checked.
  EXPECT_LT(hue_anchor_distances(128, 128, 128).chroma, 1e-6);
}

}  // namespace
}  // namespace vantolin::core
