// Tests of metric points and the nearest-colour matcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "vantolin-core/image/colour/oklab.h"
#include "vantolin-core/image/quantize/matcher.h"
#include "vantolin-core/image/quantize/metric.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t packed(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return r | g << 8 | b << 16 | std::uint32_t(a) << 24;
}

// The definition of the nearest entry: every entry in index order, strictly smaller wins.
std::uint32_t brute_nearest(const PaletteMatcher& m, const MetricPoint& q, double alpha_weight) {
  std::uint32_t best = 0;
  double best_d = std::numeric_limits<double>::infinity();
  for (std::uint32_t i = 0; i < m.count(); ++i) {
    const double d = metric_distance(q.data(), m.point(i), alpha_weight);
    if (d < best_d) best_d = d, best = i;
  }
  return best;
}

// The early-exit walk exactly as defined: outwards from q0, one step to the side with the
// smaller gap, stopping once the best distance is at most the squared gap.
std::uint32_t literal_walk(const PaletteMatcher& m, const MetricPoint& q, double alpha_weight) {
  std::vector<std::uint32_t> order(m.count());
  for (std::uint32_t i = 0; i < m.count(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return m.point(a)[0] < m.point(b)[0] || (m.point(a)[0] == m.point(b)[0] && a < b);
  });
  const auto n = std::ptrdiff_t(order.size());
  std::ptrdiff_t up = 0;
  while (up < n && m.point(order[std::size_t(up)])[0] < q[0]) ++up;
  std::ptrdiff_t down = up - 1;
  const double inf = std::numeric_limits<double>::infinity();
  double best = inf;
  std::uint32_t best_index = 0;
  while (down >= 0 || up < n) {
    const double gd = down >= 0 ? double(q[0]) - m.point(order[std::size_t(down)])[0] : inf;
    const double gu = up < n ? double(m.point(order[std::size_t(up)])[0]) - q[0] : inf;
    const double g = gd <= gu ? gd : gu;
    if (best <= g * g) break;
    const std::uint32_t i = gd <= gu ? order[std::size_t(down--)] : order[std::size_t(up++)];
    const double d = metric_distance(q.data(), m.point(i), alpha_weight);
    if (d < best || (d == best && i < best_index)) best = d, best_index = i;
  }
  return best_index;
}

TEST(MetricPoint, EncodesPremultipliedCoordinates) {
  const MetricPoint s = encode_metric_point(255, 51, 0, 102, PaletteSpace::Srgb);
  EXPECT_EQ(s[0], float(1.0 * (102 / 255.0)));
  EXPECT_EQ(s[1], float(0.2 * (102 / 255.0)));
  EXPECT_EQ(s[2], 0.0f);
  EXPECT_EQ(s[3], float(102 / 255.0));
  const MetricPoint o = encode_metric_point(255, 0, 0, 255, PaletteSpace::Oklab);
  const Oklab red = srgb8_to_oklab(255, 0, 0);
  EXPECT_EQ(o[0], float(red.L));
  EXPECT_EQ(o[1], float(red.a));
  EXPECT_EQ(o[3], 1.0f);
  for (PaletteSpace space : {PaletteSpace::Srgb, PaletteSpace::Oklab}) {
    EXPECT_EQ(encode_metric_point(200, 100, 50, 0, space), (MetricPoint{0, 0, 0, 0}));
  }
}

// Many colours at once, every alpha among them (0 included) and a part group at the end, in
// both spaces: the same floats as one at a time.
TEST(MetricPoint, ManyAtOnceEqualOneAtATime) {
  std::mt19937 rng(41);
  std::vector<std::uint8_t> colours;
  for (int i = 0; i < 5003; ++i) {
    for (int k = 0; k < 3; ++k) colours.push_back(std::uint8_t(i % 5 == 0 ? rng() % 2 * 255 : rng()));
    colours.push_back(std::uint8_t(i % 256));
  }
  const std::size_t n = colours.size() / 4;
  for (PaletteSpace space : {PaletteSpace::Oklab, PaletteSpace::Srgb}) {
    std::vector<float> many(n * 4);
    encode_metric_points(colours.data(), n, space, many.data());
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t* c = &colours[i * 4];
      const MetricPoint one = encode_metric_point(c[0], c[1], c[2], c[3], space);
      for (std::size_t k = 0; k < 4; ++k)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(one[k]), std::bit_cast<std::uint32_t>(many[i * 4 + k])) << i << " " << k;
    }
  }
}

TEST(MetricPoint, OpaqueBytesRoundTripInBothSpaces) {
  for (PaletteSpace space : {PaletteSpace::Srgb, PaletteSpace::Oklab}) {
    for (int r = 0; r < 256; r += 15)
      for (int g = 0; g < 256; g += 17)
        for (int b = 0; b < 256; b += 5) {
          const MetricPoint p = encode_metric_point(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 255, space);
          ASSERT_EQ(decode_metric_point(p, space), packed(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 255));
        }
  }
}

TEST(MetricPoint, DecodeEdges) {
  for (PaletteSpace space : {PaletteSpace::Srgb, PaletteSpace::Oklab}) {
    EXPECT_EQ(decode_metric_point({0.5f, 0.5f, 0.5f, 0.0f}, space), 0u);
    EXPECT_EQ(decode_metric_point({0.5f, 0.5f, 0.5f, -1.0f}, space), 0u);
  }
  // Alpha above 1: alpha 255, colours divided by the unclamped alpha.
  EXPECT_EQ(decode_metric_point({1.0f, 0.5f, 0.0f, 2.0f}, PaletteSpace::Srgb), packed(128, 64, 0, 255));
  // Half-up rounding of alpha: 0.5 * 255 = 127.5 gives 128.
  EXPECT_EQ(decode_metric_point({0.0f, 0.0f, 0.0f, 0.5f}, PaletteSpace::Srgb) >> 24, 128u);
  // Colours past 1 saturate.
  EXPECT_EQ(decode_metric_point({1.5f, -0.5f, 0.0f, 1.0f}, PaletteSpace::Srgb), packed(255, 0, 0, 255));
}

TEST(PaletteMatcher, ExactColourWinsAndTheFirstDuplicateIsChosen) {
  // Entries 1 and 3 are the same colour; entry 0 is also at distance 0 from the query in the
  // premultiplied space, yet the exact colour map answers first.
  const Bytes palette = {0, 0, 0, 0, 10, 20, 30, 0, 9, 9, 9, 255, 10, 20, 30, 0};
  PaletteMatcher m(palette, PaletteSpace::Oklab, 0.5);
  EXPECT_EQ(m.nearest_rgba(10, 20, 30, 0), 1u);
  EXPECT_EQ(m.nearest_rgba(9, 9, 9, 255), 2u);
  EXPECT_EQ(m.scan_nearest(10, 20, 30, 0), 0u);  // the scan alone sees a tie at 0
}

TEST(PaletteMatcher, TheMemoCellDecidesForLaterColours) {
  // 10 20 30 FF and 11 21 31 FF share a 5-5-5-5-bit cell.
  const Bytes palette = {12, 22, 32, 255, 10, 20, 29, 255};
  {
    PaletteMatcher m(palette, PaletteSpace::Srgb, 0.5);
    const std::uint32_t first = m.scan_nearest(10, 20, 30, 255);
    EXPECT_EQ(m.nearest_rgba(10, 20, 30, 255), first);
    EXPECT_NE(m.scan_nearest(11, 21, 31, 255), first);  // on its own it would pick the other
    EXPECT_EQ(m.nearest_rgba(11, 21, 31, 255), first);
  }
  {
    PaletteMatcher m(palette, PaletteSpace::Srgb, 0.5);
    const std::uint32_t first = m.nearest_rgba(11, 21, 31, 255);
    EXPECT_EQ(m.nearest_rgba(10, 20, 30, 255), first);
  }
}

TEST(PaletteMatcher, EmptyPaletteAnswersZero) {
  PaletteMatcher m({}, PaletteSpace::Oklab, 0.5);
  EXPECT_EQ(m.count(), 0u);
  EXPECT_EQ(m.nearest_rgba(1, 2, 3, 4), 0u);
  EXPECT_EQ(m.scan_nearest(1, 2, 3, 4), 0u);
  EXPECT_EQ(m.nearest_point({0.1f, 0.2f, 0.3f, 1.0f}), 0u);
}

TEST(PaletteMatcher, TrailingPartialEntryIsIgnored) {
  PaletteMatcher m(Bytes{1, 2, 3, 255, 9, 9}, PaletteSpace::Srgb, 0.5);
  EXPECT_EQ(m.count(), 1u);
}

TEST(PaletteMatcher, TransparentQueryFindsTheEntryNearestZero) {
  const Bytes palette = {255, 255, 255, 255, 0, 0, 0, 255, 50, 60, 70, 0};
  for (PaletteSpace space : {PaletteSpace::Srgb, PaletteSpace::Oklab}) {
    PaletteMatcher m(palette, space, 0.5);
    EXPECT_EQ(m.nearest_rgba(200, 10, 10, 0), 2u);
  }
  PaletteMatcher opaque(Bytes{255, 255, 255, 255, 0, 0, 0, 255}, PaletteSpace::Oklab, 0.5);
  EXPECT_EQ(opaque.nearest_rgba(200, 10, 10, 0), 1u);
}

TEST(PaletteMatcher, SpaceAndAlphaWeightChangeTheAnswer) {
  // Black lies nearer mid grey in sRGB fractions, nearer pure blue in OKLab.
  const Bytes palette = {128, 128, 128, 255, 0, 0, 255, 255};
  PaletteMatcher srgb(palette, PaletteSpace::Srgb, 0.5);
  PaletteMatcher oklab(palette, PaletteSpace::Oklab, 0.5);
  EXPECT_EQ(srgb.scan_nearest(0, 0, 0, 255), 0u);
  EXPECT_EQ(oklab.scan_nearest(0, 0, 0, 255), 1u);
  // Alpha weight 0: a translucent white matches opaque white over translucent black.
  const Bytes alpha_palette = {255, 255, 255, 255, 0, 0, 0, 128};
  PaletteMatcher unweighted(alpha_palette, PaletteSpace::Srgb, 0.0);
  PaletteMatcher weighted(alpha_palette, PaletteSpace::Srgb, 50.0);
  EXPECT_EQ(unweighted.scan_nearest(255, 255, 255, 200), 0u);
  EXPECT_EQ(weighted.scan_nearest(255, 255, 255, 140), 1u);
}

TEST(PaletteMatcher, SortedSearchesAgreeWithTheFullScan) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> byte(0, 255);
  for (double alpha_weight : {0.5, 0.0, 3.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    for (PaletteSpace space : {PaletteSpace::Oklab, PaletteSpace::Srgb}) {
      Bytes palette;
      for (int i = 0; i < 64 * 4; ++i) palette.push_back(std::uint8_t(byte(rng) | (i % 4 == 3 ? 0x80 : 0)));
      // Duplicated first coordinates and exact duplicates exercise the tie rules.
      palette.insert(palette.end(), palette.begin(), palette.begin() + 16);
      PaletteMatcher m(palette, space, alpha_weight);
      for (int q = 0; q < 3000; ++q) {
        const auto r = std::uint8_t(byte(rng)), g = std::uint8_t(byte(rng) / 8 * 8), b = std::uint8_t(byte(rng)),
                   a = std::uint8_t(q % 5 == 0 ? 0 : byte(rng));
        const MetricPoint p = encode_metric_point(r, g, b, a, space);
        const std::uint32_t expected = brute_nearest(m, p, alpha_weight);
        ASSERT_EQ(m.scan_nearest(r, g, b, a), expected) << alpha_weight;
        const std::uint32_t walked = literal_walk(m, p, alpha_weight);
        ASSERT_EQ(m.nearest_point(p), walked) << alpha_weight;
        ASSERT_EQ(m.nearest_point(p, std::uint32_t(q % 80)), walked) << "hint " << q % 80;
        if (alpha_weight >= 0) {
          // Equal to the full scan up to ties at the early-exit boundary.
          ASSERT_EQ(metric_distance(p.data(), m.point(walked), alpha_weight),
                    metric_distance(p.data(), m.point(expected), alpha_weight));
        }
      }
    }
  }
}

}  // namespace
}  // namespace vantolin::core

namespace vantolin::core {
namespace {

TEST(PaletteMatcher, EarlyExitSkipsAnEntryWhoseGapEqualsTheBest) {
  // Entry 0 has p0 = 1 and entry 1 has p0 = 0, alike otherwise; the query sits at p0 = 0.5 with
  // the same other coordinates, so both lie at distance 0.25, which is each one's gap squared.
  const Bytes palette = {255, 60, 90, 255, 0, 60, 90, 255};
  PaletteMatcher m(palette, PaletteSpace::Srgb, 0.5);
  const MetricPoint q = {0.5f, m.point(0)[1], m.point(0)[2], 1.0f};
  // The lower cursor goes first on equal gaps and then the walk stops before entry 0.
  EXPECT_EQ(m.nearest_point(q), 1u);
  EXPECT_EQ(m.nearest_point(q, 0), 1u);
  EXPECT_EQ(literal_walk(m, q, 0.5), 1u);
}

}  // namespace
}  // namespace vantolin::core
