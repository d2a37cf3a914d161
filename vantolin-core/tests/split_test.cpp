// Tests of the box split and the k-means refinement.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vantolin-core/image/quantize/split.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Colour {
  std::uint8_t r, g, b, a;
  double weight;
};

// A histogram of the given colours in the given order (they need not be key-sorted here).
ColourHistogram histogram_of(const std::vector<Colour>& colours, PaletteSpace space) {
  ColourHistogram h;
  for (const Colour& c : colours) {
    h.colours.insert(h.colours.end(), {c.r, c.g, c.b, c.a});
    h.weights.push_back(c.weight);
    const MetricPoint p = encode_metric_point(c.r, c.g, c.b, c.a, space);
    h.points.insert(h.points.end(), p.begin(), p.end());
  }
  return h;
}

// Opaque reds of the given red values and weights, in sRGB fractions.
ColourHistogram reds(const std::vector<std::pair<int, double>>& values) {
  std::vector<Colour> colours;
  for (auto [r, w] : values) colours.push_back({std::uint8_t(r), 0, 0, 255, w});
  return histogram_of(colours, PaletteSpace::Srgb);
}

Bytes red_palette(const std::vector<int>& values) {
  Bytes out;
  for (int r : values) out.insert(out.end(), {std::uint8_t(r), 0, 0, 255});
  return out;
}

TEST(SplitBoxes, FewColoursComeBackExactlyInHistogramOrder) {
  const ColourHistogram h = histogram_of({{9, 8, 7, 255, 5}, {1, 2, 3, 40, 1}, {200, 0, 9, 255, 2}},
                                         PaletteSpace::Oklab);
  for (PaletteMethod method : {PaletteMethod::Variance, PaletteMethod::MedianCut}) {
    EXPECT_EQ(split_boxes(h, 3, method, PaletteSpace::Oklab, 0.5), h.colours);
    EXPECT_EQ(split_boxes(h, 256, method, PaletteSpace::Oklab, 0.5), h.colours);
  }
  EXPECT_TRUE(split_boxes(ColourHistogram{}, 4, PaletteMethod::Variance, PaletteSpace::Oklab, 0.5).empty());
}

TEST(SplitBoxes, ThreeColoursIntoTwoBoxesTakeTheWeightedMean) {
  const ColourHistogram h = reds({{0, 1}, {100, 1}, {110, 2}});
  // Variance separates the outlier; the pair gives (100 + 2 * 110) / 3 = 106.7.
  EXPECT_EQ(split_boxes(h, 2, PaletteMethod::Variance, PaletteSpace::Srgb, 0.5), red_palette({0, 107}));
  // MedianCut cuts where half the weight (2 of 4) is reached: after the second colour.
  EXPECT_EQ(split_boxes(h, 2, PaletteMethod::MedianCut, PaletteSpace::Srgb, 0.5), red_palette({50, 110}));
}

TEST(SplitBoxes, MedianCutGivesADominantColourItsOwnBox) {
  const ColourHistogram h = reds({{10, 10}, {100, 1}, {120, 1}, {140, 1}});
  EXPECT_EQ(split_boxes(h, 2, PaletteMethod::MedianCut, PaletteSpace::Srgb, 0.5), red_palette({10, 120}));
}

TEST(SplitBoxes, MedianCutSplitsTheHeaviestBoxVarianceTheWorstOne) {
  // A heavy, nearly uniform pair and a light, spread pair.
  const ColourHistogram h = reds({{0, 100}, {2, 100}, {200, 1}, {250, 1}});
  EXPECT_EQ(split_boxes(h, 3, PaletteMethod::MedianCut, PaletteSpace::Srgb, 0.5), red_palette({0, 2, 225}));
  EXPECT_EQ(split_boxes(h, 3, PaletteMethod::Variance, PaletteSpace::Srgb, 0.5), red_palette({1, 200, 250}));
}

TEST(SplitBoxes, AlphaWeightZeroIgnoresOpacity) {
  // Black at two opacities: the premultiplied colour coordinates are all 0.
  const ColourHistogram h = histogram_of({{0, 0, 0, 50, 1}, {0, 0, 0, 250, 1}}, PaletteSpace::Srgb);
  std::array<std::vector<std::uint32_t>, 4> orders;
  for (auto& o : orders) o = {0, 1};
  EXPECT_EQ(box_stats(orders, h, 0.0).axis, 0);
  EXPECT_EQ(box_stats(orders, h, 0.0).sse, 0.0);
  EXPECT_EQ(box_stats(orders, h, 1.0).axis, 3);
  // Variance has no error to reduce without the alpha term, so one box remains.
  const ColourHistogram three = histogram_of({{0, 0, 0, 50, 1}, {0, 0, 0, 150, 1}, {0, 0, 0, 250, 1}},
                                             PaletteSpace::Srgb);
  EXPECT_EQ(split_boxes(three, 2, PaletteMethod::Variance, PaletteSpace::Srgb, 0.0).size(), 4u);
  EXPECT_EQ(split_boxes(three, 2, PaletteMethod::Variance, PaletteSpace::Srgb, 1.0).size(), 8u);
}

TEST(BoxStats, WeightMeanErrorAndWidestAxis) {
  const ColourHistogram h = histogram_of({{255, 0, 0, 255, 1}, {0, 0, 0, 255, 3}, {0, 51, 0, 255, 1}},
                                         PaletteSpace::Srgb);
  std::array<std::vector<std::uint32_t>, 4> orders;
  for (auto& o : orders) o = {0, 1, 2};
  const ColourBox box = box_stats(orders, h, 0.5);
  EXPECT_EQ(box.weight, 5);
  EXPECT_NEAR(box.mean[0], 0.2, 1e-7);
  EXPECT_NEAR(box.mean[1], 0.2 / 5, 1e-7);
  EXPECT_DOUBLE_EQ(box.mean[3], 1);
  EXPECT_EQ(box.axis, 0);
  const double sse = 1 * (0.8 * 0.8 + 0.04 * 0.04) + 3 * (0.2 * 0.2 + 0.04 * 0.04) + 1 * (0.2 * 0.2 + 0.16 * 0.16);
  EXPECT_NEAR(box.sse, sse, 1e-7);
}

TEST(RefinePalette, MovesFreeEntriesToTheirColoursCentres) {
  const ColourHistogram h = reds({{10, 1}, {20, 1}, {200, 1}});
  const Bytes start = red_palette({0, 255, 128});
  // Entry 2 attracts nothing and keeps its colour.
  EXPECT_EQ(refine_palette(start, h, PaletteSpace::Srgb, 0.5, 4, 0), red_palette({15, 200, 128}));
  // A fixed entry stays but still attracts its colours.
  EXPECT_EQ(refine_palette(start, h, PaletteSpace::Srgb, 0.5, 4, 1), red_palette({0, 200, 128}));
  EXPECT_EQ(refine_palette(start, h, PaletteSpace::Srgb, 0.5, 4, 3), start);
  EXPECT_EQ(refine_palette(start, ColourHistogram{}, PaletteSpace::Srgb, 0.5, 4, 0), start);
  EXPECT_TRUE(refine_palette({}, h, PaletteSpace::Srgb, 0.5, 4, 0).empty());
}

TEST(RefinePalette, EqualDistancesGoToTheLowerEntry) {
  // 100 lies halfway between 90 and 110: it joins entry 0, which moves to 95.
  const ColourHistogram h = reds({{90, 1}, {100, 1}, {110, 1}});
  EXPECT_EQ(refine_palette(red_palette({90, 110}), h, PaletteSpace::Srgb, 0.5, 1, 0), red_palette({95, 110}));
}

}  // namespace
}  // namespace vantolin::core
