// Tests of the box split and the k-means refinement.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "vantolin-core/image/quantize/histogram.h"
#include "vantolin-core/image/quantize/split.h"
#include "vantolin-core/image/quantize/weight.h"
#include "vantolin-core/tests/photo_image.h"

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
  const ColourHistogram h =
      histogram_of({{9, 8, 7, 255, 5}, {1, 2, 3, 40, 1}, {200, 0, 9, 255, 2}}, PaletteSpace::Oklab);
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
  const ColourHistogram three =
      histogram_of({{0, 0, 0, 50, 1}, {0, 0, 0, 150, 1}, {0, 0, 0, 250, 1}}, PaletteSpace::Srgb);
  EXPECT_EQ(split_boxes(three, 2, PaletteMethod::Variance, PaletteSpace::Srgb, 0.0).size(), 4u);
  EXPECT_EQ(split_boxes(three, 2, PaletteMethod::Variance, PaletteSpace::Srgb, 1.0).size(), 8u);
}

TEST(BoxStats, WeightMeanErrorAndWidestAxis) {
  const ColourHistogram h =
      histogram_of({{255, 0, 0, 255, 1}, {0, 0, 0, 255, 3}, {0, 51, 0, 255, 1}}, PaletteSpace::Srgb);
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

// The split as first written, kept as the reference: index lists sorted by a packed key, the cut
// found by gathering each colour from the histogram.
struct Cut {
  int axis = 0;
  std::size_t count = 0;  // colours in the low child
  bool found = false;
};

Cut median_cut(const ColourBox& box, const ColourHistogram& h) {
  const auto& order = box.orders[std::size_t(box.axis)];
  const std::size_t size = order.size();
  const double half = 0.5 * box.weight;
  double acc = 0;
  for (std::size_t l = 1; l < size; ++l) {
    acc += h.weights[order[l - 1]];
    if (acc >= half) return {box.axis, l, true};
  }
  return {box.axis, size / 2, true};
}

Cut variance_cut(const ColourBox& box, const ColourHistogram& h, double alpha_weight) {
  Cut best;
  double best_gain = -std::numeric_limits<double>::infinity();
  const std::size_t size = box.orders[0].size();
  for (int j = 0; j < 4; ++j) {
    const auto& order = box.orders[std::size_t(j)];
    double W = 0, S = 0, Q = 0;
    for (std::uint32_t c : order) {
      const double w = h.weights[c], p = h.point(c)[j];
      W += w;
      S += w * p;
      Q += w * (p * p);
    }
    const double base = W > 0 ? Q - S * S / W : 0;
    double Wl = 0, Sl = 0, Ql = 0;
    for (std::size_t l = 1; l < size; ++l) {
      const std::uint32_t c = order[l - 1];
      const double w = h.weights[c], p = h.point(c)[j];
      Wl += w;
      Sl += w * p;
      Ql += w * (p * p);
      if (!(Wl > 0 && W - Wl > 0)) continue;
      const double Sr = S - Sl;
      double gain = base - (Ql - Sl * Sl / Wl) - ((Q - Ql) - Sr * Sr / (W - Wl));
      if (j == 3) gain *= alpha_weight;
      if (gain > best_gain + 1e-12) {
        best_gain = gain;
        best = {j, l, true};
      }
    }
  }
  return best;
}

std::vector<std::uint8_t> reference_split(const ColourHistogram& h, std::size_t target, PaletteMethod method,
                                          PaletteSpace space, double alpha_weight) {
  const std::size_t n = h.size();
  if (n == 0) return {};
  if (n <= target) return h.colours;

  std::array<std::vector<std::uint32_t>, 4> orders;
  for (int j = 0; j < 4; ++j) {
    auto& order = orders[std::size_t(j)];
    order.resize(n);
    std::iota(order.begin(), order.end(), 0u);
    // Sort on (coordinate, index) packed into one 64-bit key: a total order.
    std::vector<std::uint64_t> keys(n);
    for (std::uint32_t i = 0; i < n; ++i) {
      std::uint32_t bits = std::bit_cast<std::uint32_t>(h.point(i)[j] + 0.0f);  // -0 sorts as +0
      bits = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;                 // monotone in the float
      keys[i] = std::uint64_t(bits) << 32 | i;
    }
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 0; i < n; ++i) order[i] = std::uint32_t(keys[i]);
  }
  std::vector<ColourBox> boxes;
  boxes.push_back(box_stats(std::move(orders), h, alpha_weight));
  std::vector<std::uint8_t> low_mark(n, 0);

  while (boxes.size() < target) {
    std::size_t chosen = boxes.size();
    double best_key = 0;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      if (boxes[b].orders[0].size() < 2) continue;
      const double key = method == PaletteMethod::Variance ? boxes[b].sse : boxes[b].weight;
      if (chosen == boxes.size() || key > best_key) {
        chosen = b;
        best_key = key;
      }
    }
    if (chosen == boxes.size() || !(best_key > 0)) break;
    ColourBox& box = boxes[chosen];

    const Cut cut = method == PaletteMethod::MedianCut ? median_cut(box, h) : variance_cut(box, h, alpha_weight);
    if (!cut.found) {
      std::array<std::vector<std::uint32_t>, 4> single;
      for (int j = 0; j < 4; ++j) single[std::size_t(j)] = {box.orders[std::size_t(j)][0]};
      box = box_stats(std::move(single), h, alpha_weight);
      continue;
    }

    const auto& split_order = box.orders[std::size_t(cut.axis)];
    for (std::size_t i = 0; i < cut.count; ++i) low_mark[split_order[i]] = 1;
    std::array<std::vector<std::uint32_t>, 4> low, high;
    for (int j = 0; j < 4; ++j) {
      const auto& order = box.orders[std::size_t(j)];
      auto& lo = low[std::size_t(j)];
      auto& hi = high[std::size_t(j)];
      lo.reserve(cut.count);
      hi.reserve(order.size() - cut.count);
      for (std::uint32_t c : order) (low_mark[c] ? lo : hi).push_back(c);
    }
    for (std::uint32_t c : low[0]) low_mark[c] = 0;
    ColourBox low_box = box_stats(std::move(low), h, alpha_weight);
    ColourBox high_box = box_stats(std::move(high), h, alpha_weight);
    boxes[chosen] = std::move(low_box);
    boxes.insert(boxes.begin() + std::ptrdiff_t(chosen) + 1, std::move(high_box));
  }

  std::vector<std::uint8_t> out(boxes.size() * 4);
  for (std::size_t b = 0; b < boxes.size(); ++b) {
    const auto& m = boxes[b].mean;
    const MetricPoint p{float(m[0]), float(m[1]), float(m[2]), float(m[3])};
    const std::uint32_t c = decode_metric_point(p, space);
    for (int k = 0; k < 4; ++k) out[b * 4 + std::size_t(k)] = std::uint8_t(c >> (8 * k));
  }
  return out;
}

// Random histograms, opaque and translucent, with repeated coordinates (ties sort by index) and
// negative ones: every palette as the reference gives it, for both methods and several sizes.
TEST(SplitBoxes, AgreesWithTheReferenceOnRandomHistograms) {
  std::mt19937 rng(77);
  struct Case {
    std::size_t colours;
    PaletteSpace space;
    double alpha_weight;
    bool translucent;
  };
  const Case cases[] = {{5000, PaletteSpace::Oklab, 0.5, false},
                        {3000, PaletteSpace::Oklab, 0.5, true},
                        {2500, PaletteSpace::Srgb, 1.0, true},
                        {400, PaletteSpace::Srgb, 0.0, true},
                        {3000, PaletteSpace::Oklab, 4.0, true}};
  for (const Case& c : cases) {
    std::vector<Colour> colours;
    for (std::size_t i = 0; i < c.colours; ++i) {
      // Coarse steps in some colours repeat coordinates; weights from 1 to heavy.
      const bool coarse = rng() % 3 == 0;
      auto channel = [&] { return std::uint8_t(coarse ? rng() % 8 * 32 : rng() % 256); };
      const std::uint8_t r = channel(), g = channel(), b = channel();
      const std::uint8_t a = !c.translucent ? 255 : (rng() % 4 == 0 ? std::uint8_t(rng() % 256) : 255);
      colours.push_back({r, g, b, a, double(1 + rng() % (rng() % 10 == 0 ? 5000 : 20))});
    }
    const ColourHistogram h = histogram_of(colours, c.space);
    for (PaletteMethod method : {PaletteMethod::Variance, PaletteMethod::MedianCut}) {
      for (std::size_t target : {2u, 17u, 256u}) {
        ASSERT_EQ(split_boxes(h, target, method, c.space, c.alpha_weight),
                  reference_split(h, target, method, c.space, c.alpha_weight))
            << c.colours << " " << int(method) << " " << target;
      }
    }
  }
}

// Whole image histograms, the exact ones of small photos with a couple of hundred thousand colours
// among them, plus histograms where no cut can be found: every palette as the reference gives it.
TEST(SplitBoxes, AgreesWithTheReferenceOnImageHistograms) {
  struct Case {
    const char* name;
    ColourHistogram h;
    PaletteSpace space;
    double alpha_weight;
  };
  std::vector<Case> cases;
  auto image = [&](const char* name, const bench::RgbaImage& img, PaletteSpace space, double alpha_weight) {
    cases.push_back({name, build_histogram(img.pixels, img.width, img.height, space), space, alpha_weight});
  };
  image("photo 512", bench::photo_like(512, 512, 1), PaletteSpace::Oklab, 0.5);
  image("photo 300 srgb", bench::photo_like(300, 200, 3), PaletteSpace::Srgb, 1.0);
  image("sweep", bench::smooth_sweep(256, 256), PaletteSpace::Oklab, 0.5);
  image("flat art", bench::flat_art(256, 128, 2), PaletteSpace::Oklab, 0.0);
  {
    // Translucent: many alphas, and fully transparent colours that all share the zero point.
    bench::RgbaImage img = bench::photo_like(200, 200, 4);
    for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
      const std::size_t px = i / 4;
      img.pixels[i + 3] = px % 7 == 0 ? 0 : (px % 3 == 0 ? std::uint8_t(px * 37 % 256) : 255);
    }
    image("translucent", img, PaletteSpace::Oklab, 2.0);
  }
  {
    // Evenness and a hue weight reshape the weights, so they are no longer counts.
    Case c{"weighted", build_histogram(bench::photo_like(160, 160, 5).pixels, 160, 160, PaletteSpace::Oklab),
           PaletteSpace::Oklab, 0.5};
    PaletteWeights weights;
    weights.evenness = 0.6;
    weights.hue[2] = 0.0;
    c.h = weight_histogram(std::move(c.h), weights);
    cases.push_back(std::move(c));
  }
  // One colour heavier than the rest can add to: no place leaves weight on both sides, so a box
  // is left with its first colour alone.
  cases.push_back({"swamped", reds({{10, 1e20}, {20, 1}, {30, 1}, {40, 1}}), PaletteSpace::Srgb, 0.5});
  cases.push_back(
      {"swamped tail", reds({{10, 1}, {20, 1}, {30, 1e20}, {40, 1e-30}, {200, 3}}), PaletteSpace::Srgb, 0.5});
  for (const Case& c : cases) {
    ASSERT_GT(c.h.size(), 3u) << c.name;
    for (PaletteMethod method : {PaletteMethod::Variance, PaletteMethod::MedianCut}) {
      for (std::size_t target : {3u, 255u}) {
        ASSERT_EQ(split_boxes(c.h, target, method, c.space, c.alpha_weight),
                  reference_split(c.h, target, method, c.space, c.alpha_weight))
            << c.name << " " << int(method) << " " << target;
      }
    }
  }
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
