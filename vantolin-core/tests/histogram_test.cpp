// Tests of the colour counting table and the colour histogram.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vantolin-core/image/quantize/histogram.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ColourCountTable, CountsZeroApartAndSurvivesGrowth) {
  ColourCountTable table(16);
  table.add(0);
  table.add(0);
  // Enough keys to double the table several times; key k is added k % 3 + 1 times.
  for (std::uint32_t k = 1; k <= 5000; ++k) {
    for (std::uint32_t c = 0; c < k % 3 + 1; ++c) table.add(k * 2654435761u);
  }
  EXPECT_EQ(table.distinct(), 5001u);
  std::vector<std::uint32_t> keys, counts;
  table.sorted(keys, counts);
  ASSERT_EQ(keys.size(), 5001u);
  EXPECT_EQ(keys[0], 0u);
  EXPECT_EQ(counts[0], 2u);
  for (std::size_t i = 1; i < keys.size(); ++i) {
    ASSERT_LT(keys[i - 1], keys[i]);
    const std::uint32_t k = keys[i] * 244002641u;  // the inverse of 2654435761 modulo 2^32
    ASSERT_EQ(counts[i], k % 3 + 1);
  }
}

TEST(BuildHistogram, KeysAscendWithCountsAndPoints) {
  // Four pixels: transparent black twice, an opaque red and a half-transparent blue.
  const Bytes pixels = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 128, 0, 0, 0, 0};
  const ColourHistogram h = build_histogram(pixels, 2, 2, PaletteSpace::Srgb);
  EXPECT_FALSE(h.coarse);
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h.colours, (Bytes{0, 0, 0, 0, 0, 0, 255, 128, 255, 0, 0, 255}));
  EXPECT_EQ(h.weights, (std::vector<double>{2, 1, 1}));
  const MetricPoint blue = encode_metric_point(0, 0, 255, 128, PaletteSpace::Srgb);
  EXPECT_EQ(std::vector<float>(h.points.begin() + 4, h.points.begin() + 8),
            std::vector<float>(blue.begin(), blue.end()));
}

// Every colour's point is its own encoding, in both spaces, fine and coarse, transparent
// colours among them.
TEST(BuildHistogram, EveryPointIsItsColoursEncoding) {
  std::vector<std::uint8_t> fine(64 * 64 * 4);
  for (std::size_t i = 0; i < fine.size(); ++i)
    fine[i] = std::uint8_t(i % 4 == 3 ? (i / 4 % 5 == 0 ? i % 3 * 100 : 255) : i * 2654435761u >> 13);
  // 600,000 distinct colours make the histogram coarse.
  std::vector<std::uint8_t> many(600000 * 4);
  for (std::size_t i = 0; i < many.size() / 4; ++i) {
    many[i * 4] = std::uint8_t(i), many[i * 4 + 1] = std::uint8_t(i >> 8), many[i * 4 + 2] = std::uint8_t(i >> 16);
    many[i * 4 + 3] = std::uint8_t(255 - i % 3 * 40);
  }
  for (const auto* pixels : {&fine, &many}) {
    for (PaletteSpace space : {PaletteSpace::Oklab, PaletteSpace::Srgb}) {
      const ColourHistogram h = build_histogram(*pixels, std::uint32_t(pixels->size() / 4), 1, space);
      EXPECT_EQ(h.coarse, pixels == &many);
      ASSERT_GT(h.size(), 1000u);
      for (std::size_t i = 0; i < h.size(); ++i) {
        const std::uint8_t* c = h.colours.data() + i * 4;
        const MetricPoint p = encode_metric_point(c[0], c[1], c[2], c[3], space);
        ASSERT_EQ(
            std::vector<float>(h.points.begin() + std::ptrdiff_t(i * 4), h.points.begin() + std::ptrdiff_t(i * 4 + 4)),
            std::vector<float>(p.begin(), p.end()))
            << i;
      }
    }
  }
}

TEST(BuildHistogram, ArrangementDoesNotMatter) {
  Bytes a, b;
  for (int i = 0; i < 64; ++i) {
    const Bytes c = {std::uint8_t(i * 4), std::uint8_t(i % 7), std::uint8_t(255 - i), 255};
    a.insert(a.end(), c.begin(), c.end());
    b.insert(b.begin(), c.begin(), c.end());
  }
  const ColourHistogram ha = build_histogram(a, 8, 8, PaletteSpace::Oklab);
  const ColourHistogram hb = build_histogram(b, 16, 4, PaletteSpace::Oklab);
  EXPECT_EQ(ha.colours, hb.colours);
  EXPECT_EQ(ha.points, hb.points);
  EXPECT_EQ(ha.weights, hb.weights);
}

TEST(BuildHistogram, EmptyImage) {
  const ColourHistogram h = build_histogram({}, 0, 5, PaletteSpace::Oklab);
  EXPECT_EQ(h.size(), 0u);
  EXPECT_FALSE(h.coarse);
}

// An image of `count` distinct opaque colours (plus transparent black first when asked).
Bytes distinct_colours(std::uint32_t count, bool with_zero) {
  Bytes pixels;
  pixels.reserve(std::size_t(count + 1) * 4);
  if (with_zero) pixels.insert(pixels.end(), {0, 0, 0, 0});
  for (std::uint32_t i = 0; i < count; ++i) {
    pixels.insert(pixels.end(), {std::uint8_t(i >> 16), std::uint8_t(i >> 8), std::uint8_t(i), 255});
  }
  return pixels;
}

TEST(BuildHistogram, SwitchesToCoarseKeysPastTheLimit) {
  {
    // 524,287 stored keys and the zero counter: exactly at the limit.
    const Bytes pixels = distinct_colours(524287, true);
    const ColourHistogram h = build_histogram(pixels, std::uint32_t(pixels.size() / 4), 1, PaletteSpace::Srgb);
    EXPECT_FALSE(h.coarse);
    EXPECT_EQ(h.size(), 524288u);
  }
  {
    const Bytes pixels = distinct_colours(524288, true);
    const ColourHistogram h = build_histogram(pixels, std::uint32_t(pixels.size() / 4), 1, PaletteSpace::Srgb);
    EXPECT_TRUE(h.coarse);
    // Red takes the values 0..7 (one coarse step), green and blue 0..255 (32 steps each),
    // plus transparent black as key 0.
    EXPECT_EQ(h.size(), 32u * 32u + 1u);
    EXPECT_EQ(h.colours[0 * 4 + 3], 0);
    // Each coarse colour repeats its top bits below: opaque stays 255, the channels spread
    // over the whole 0..255 range.
    for (std::size_t i = 4; i < h.colours.size(); i += 4) {
      ASSERT_EQ(h.colours[i + 3], 255) << i;
      for (int k = 0; k < 3; ++k) {
        const std::uint8_t v = h.colours[i + std::size_t(k)];
        ASSERT_EQ(v, (v & 0xF8) | (v >> 5)) << i;
      }
    }
    EXPECT_EQ(std::vector<std::uint8_t>(h.colours.end() - 4, h.colours.end()), (Bytes{0, 255, 255, 255}));
    double total = 0;
    for (double w : h.weights) total += w;
    EXPECT_EQ(total, double(pixels.size() / 4));
  }
}

}  // namespace
}  // namespace vantolin::core
