// Tests of palette matching with and without dithering, and of the Bayer matrices.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vantolin-core/image/dither/bayer.h"
#include "vantolin-core/image/dither/dither.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Image {
  Bytes pixels;
  std::uint32_t width, height;
  void set(std::uint32_t x, std::uint32_t y, Bytes c) {
    std::copy(c.begin(), c.end(), pixels.begin() + (y * width + x) * 4);
  }
};

Image filled(std::uint32_t w, std::uint32_t h, Bytes c) {
  Image img{{}, w, h};
  for (std::uint32_t i = 0; i < w * h; ++i) img.pixels.insert(img.pixels.end(), c.begin(), c.end());
  return img;
}

// Black, then the opaque greys 1..127: a grey pixel's index is its level, so the index of a
// black pixel that received error reads out how much it received.
Bytes dark_greys() {
  Bytes p;
  for (int v = 0; v < 128; ++v) p.insert(p.end(), {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255});
  return p;
}

DitherParams params(DitherMethod method, double strength = 1, bool serpentine = false) {
  DitherParams p;
  p.method = method;
  p.strength = strength;
  p.alpha_strength = strength;
  p.serpentine = serpentine;
  return p;
}

std::vector<std::uint8_t> run(const Image& img, const Bytes& palette, const DitherParams& p,
                              PaletteSpace space = PaletteSpace::Srgb, bool key = false) {
  return match_to_palette(img.pixels, img.width, img.height, palette, key, 0, space, 0.5, p);
}

TEST(ErrorDiffusion, KernelsSpreadAnImpulse) {
  // One white pixel among black ones maps to grey 127 and leaves an error of 128/255 on each
  // colour axis; its neighbours then read out 128 times their kernel weight.
  struct Case {
    std::string name;
    DitherMethod method;
    bool serpentine;
    std::uint32_t x, y;                                         // the impulse
    std::vector<std::pair<std::pair<int, int>, int>> expected;  // (x, y) -> level; all else 0
  };
  const Case cases[] = {
      {"Floyd-Steinberg", DitherMethod::Floyd, false, 1, 0, {{{2, 0}, 56}, {{0, 1}, 24}, {{1, 1}, 40}, {{2, 1}, 8}}},
      {"Floyd-Steinberg, serpentine row 1",
       DitherMethod::Floyd,
       true,
       2,
       1,
       {{{1, 1}, 56}, {{3, 2}, 24}, {{2, 2}, 40}, {{1, 2}, 8}}},
      {"Atkinson",
       DitherMethod::Atkinson,
       false,
       1,
       0,
       {{{2, 0}, 16}, {{3, 0}, 16}, {{0, 1}, 16}, {{1, 1}, 16}, {{2, 1}, 16}, {{1, 2}, 16}}},
  };
  for (const Case& c : cases) {
    Image img = filled(5, 4, {0, 0, 0, 255});
    img.set(c.x, c.y, {255, 255, 255, 255});
    const auto out = run(img, dark_greys(), params(c.method, 1, c.serpentine));
    std::vector<std::uint8_t> expected(20, 0);
    expected[c.y * 5 + c.x] = 127;
    for (auto [at, level] : c.expected) expected[std::size_t(at.second * 5 + at.first)] = std::uint8_t(level);
    EXPECT_EQ(out, expected) << c.name;
  }
}

TEST(ErrorDiffusion, KernelsOnASmallGradient) {
  // Levels 2 + 17x + 15y on the greys 0, 16, ..., 240 (index = grey / 16). Worked through by
  // hand from the kernel weights; every decision lies at least 0.3 levels from a midpoint.
  // Row 0 of Floyd-Steinberg: 2 -> 0 (error 2), 19 + 2 * 7/16 = 19.875 -> 16, 36 + 3.875 * 7/16 =
  // 37.695 -> 32, 55.492 -> 48, 73.278 -> 80; (0, 1) gets 2 * 5/16 + 3.875 * 3/16 -> 18.352 -> 16.
  // Swapping two weights, dropping a tap or mirroring a kernel changes at least one row below.
  Image img = filled(5, 3, {0, 0, 0, 255});
  for (std::uint32_t y = 0; y < 3; ++y)
    for (std::uint32_t x = 0; x < 5; ++x) {
      const auto v = std::uint8_t(2 + 17 * x + 15 * y);
      img.set(x, y, {v, v, v, 255});
    }
  Bytes greys;
  for (int v = 0; v < 256; v += 16) greys.insert(greys.end(), {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255});
  struct Case {
    std::string name;
    DitherMethod method;
    bool serpentine;
    std::vector<std::uint8_t> expected;
  };
  const Case cases[] = {
      {"Floyd-Steinberg", DitherMethod::Floyd, false, {0, 1, 2, 3, 5, /**/ 1, 2, 4, 4, 5, /**/ 2, 3, 4, 5, 6}},
      {"Floyd-Steinberg, serpentine",
       DitherMethod::Floyd,
       true,
       {0, 1, 2, 3, 5, /**/ 1, 2, 4, 4, 5, /**/ 2, 3, 4, 5, 7}},
      {"Atkinson", DitherMethod::Atkinson, false, {0, 1, 2, 3, 4, /**/ 1, 2, 3, 4, 6, /**/ 2, 3, 4, 5, 6}},
      {"Atkinson, serpentine", DitherMethod::Atkinson, true, {0, 1, 2, 3, 4, /**/ 1, 2, 3, 4, 5, /**/ 2, 3, 4, 5, 7}},
  };
  for (const Case& c : cases) EXPECT_EQ(run(img, greys, params(c.method, 1, c.serpentine)), c.expected) << c.name;
}

TEST(ErrorDiffusion, AccumulatedAlphaIsClampedBeforeItsErrorIsTaken) {
  // Black at alpha 51 and 255: only the alpha axis differs, the midpoint is 153. Pixel 0 (148)
  // maps to 51 with an error of +0.380; pixel 1 goes past 1 and is clamped, so it maps to 255
  // with no error left. Unclamped, its excess would lift pixel 2 over the midpoint.
  const Bytes palette = {0, 0, 0, 51, 0, 0, 0, 255};
  struct Case {
    std::string name;
    DitherMethod method;
    std::uint8_t last_alpha;  // just below the midpoint by less than the unclamped push
  };
  // Floyd-Steinberg: pixel 1 reaches 1.166; unclamped, pixel 2 would be 0.561 + 0.166 * 7/16 =
  // 0.634. Atkinson: pixel 1 reaches 1.0475 and pixel 2 gets 0.0475 from pixel 0: 0.5490 +
  // 0.0475 = 0.5966 stays below; unclamped, pixel 1 would add 0.0059 and make it 0.6025.
  const Case cases[] = {{"Floyd-Steinberg", DitherMethod::Floyd, 143}, {"Atkinson", DitherMethod::Atkinson, 140}};
  for (const Case& c : cases) {
    Image img = filled(3, 1, {0, 0, 0, 255});
    img.set(0, 0, {0, 0, 0, 148});
    img.set(2, 0, {0, 0, 0, c.last_alpha});
    EXPECT_EQ(run(img, palette, params(c.method)), (std::vector<std::uint8_t>{0, 1, 0})) << c.name;
  }
}

TEST(ErrorDiffusion, StrengthScalesTheError) {
  Image img = filled(3, 1, {0, 0, 0, 255});
  img.set(0, 0, {255, 255, 255, 255});
  // Half strength: 64/255 of error, 7/16 of it is 28.
  EXPECT_EQ(run(img, dark_greys(), params(DitherMethod::Floyd, 0.5)), (std::vector<std::uint8_t>{127, 28, 0}));
}

TEST(ErrorDiffusion, OnePixelWideImagePushesOnlyDownwards) {
  // 100/255 on black and white: with 5/16 of its error below, the second pixel reaches 0.51.
  const Image img = filled(1, 2, {100, 100, 100, 255});
  const Bytes bw = {0, 0, 0, 255, 255, 255, 255, 255};
  EXPECT_EQ(run(img, bw, params(DitherMethod::Floyd)), (std::vector<std::uint8_t>{0, 1}));
  // Atkinson gives 1/8 straight down: 0.39 * 1.125 stays black.
  EXPECT_EQ(run(img, bw, params(DitherMethod::Atkinson)), (std::vector<std::uint8_t>{0, 0}));
}

TEST(ErrorDiffusion, TransparentPixelsReceiveNothing) {
  Image img = filled(4, 2, {0, 0, 0, 255});
  img.set(1, 0, {255, 255, 255, 255});
  img.set(2, 0, {0, 0, 0, 0});  // would get 56 if error reached it
  const auto out = run(img, dark_greys(), params(DitherMethod::Floyd));
  EXPECT_EQ(out[2], 0);  // the entry nearest the zero point: black
  EXPECT_EQ(out[4 + 1], 40);
  // Keyed: the transparent pixel takes the transparent index and spreads nothing.
  Bytes with_clear = {0, 0, 0, 0};
  const Bytes greys = dark_greys();
  with_clear.insert(with_clear.end(), greys.begin() + 4, greys.end());
  Image keyed = filled(3, 2, {0, 0, 0, 0});
  const auto keyed_out = run(keyed, with_clear, params(DitherMethod::Floyd), PaletteSpace::Srgb, true);
  EXPECT_EQ(keyed_out, std::vector<std::uint8_t>(6, 0));
}

TEST(Dithering, ZeroStrengthIsThePlainMapping) {
  Image img{{}, 8, 8};
  for (std::uint32_t i = 0; i < 64; ++i)
    img.pixels.insert(img.pixels.end(), {std::uint8_t(i * 4), std::uint8_t(255 - i * 3), std::uint8_t(i * i),
                                         std::uint8_t(i % 3 ? 255 : 0)});
  const Bytes palette = {0, 0, 0, 0, 10, 200, 30, 255, 240, 20, 20, 255, 90, 90, 200, 255, 128, 128, 128, 255};
  for (PaletteSpace space : {PaletteSpace::Oklab, PaletteSpace::Srgb}) {
    const auto plain = run(img, palette, params(DitherMethod::None), space, true);
    for (DitherMethod method : {DitherMethod::Bayer, DitherMethod::Floyd, DitherMethod::Atkinson}) {
      EXPECT_EQ(run(img, palette, params(method, 0), space, true), plain);
      EXPECT_EQ(run(img, palette, params(method, -1), space, true), plain);  // clamped to 0
    }
  }
}

TEST(Dithering, OneColourPaletteAndEmptyPalette) {
  Image img{{}, 6, 3};
  for (std::uint32_t i = 0; i < 18; ++i)
    img.pixels.insert(img.pixels.end(), {std::uint8_t(i * 14), 30, 60, std::uint8_t(i ? 255 : 0)});
  for (DitherMethod method : {DitherMethod::None, DitherMethod::Bayer, DitherMethod::Floyd, DitherMethod::Atkinson}) {
    EXPECT_EQ(run(img, {50, 50, 50, 255}, params(method)), std::vector<std::uint8_t>(18, 0));
    EXPECT_EQ(run(img, {}, params(method)), std::vector<std::uint8_t>(18, 0));
    // The keyed pixel takes the transparent index, whatever the method.
    EXPECT_EQ(match_to_palette(img.pixels, 6, 3, Bytes{50, 50, 50, 255, 0, 0, 0, 0}, true, 1, PaletteSpace::Oklab, 0.5,
                               params(method))[0],
              1);
  }
}

TEST(Bayer, MatricesOfEachSize) {
  EXPECT_EQ(bayer_index_matrix(BayerMatrix::S2), (std::vector<std::uint16_t>{0, 2, 3, 1}));
  EXPECT_EQ(bayer_index_matrix(BayerMatrix::S4),
            (std::vector<std::uint16_t>{0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5}));
  const auto t4 = bayer_threshold_matrix(BayerMatrix::S4);
  EXPECT_EQ(t4[0], -0.46875f);
  EXPECT_EQ(t4[12], 0.46875f);
  for (BayerMatrix m : {BayerMatrix::S2, BayerMatrix::S4, BayerMatrix::S8, BayerMatrix::S16}) {
    const auto index = bayer_index_matrix(m);
    std::vector<bool> seen(index.size());
    for (auto v : index) seen.at(v) = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), std::ptrdiff_t(index.size()));
    double sum = 0;
    for (float t : bayer_threshold_matrix(m)) sum += t;
    EXPECT_NEAR(sum, 0, 1e-6);
  }
  EXPECT_EQ(bayer_index_matrix(BayerMatrix::S16).size(), 256u);
}

TEST(Bayer, FlatGreyFollowsTheMatrixOfTheSizeAsked) {
  // Grey 127 halfway between black and grey 254: a pixel turns light exactly where its
  // threshold is positive, i.e. where its index is at least side² / 2.
  const Image img = filled(32, 32, {127, 127, 127, 255});
  const Bytes bw = {0, 0, 0, 255, 254, 254, 254, 255};
  for (BayerMatrix m : {BayerMatrix::S2, BayerMatrix::S4, BayerMatrix::S8, BayerMatrix::S16}) {
    DitherParams p = params(DitherMethod::Bayer);
    p.matrix = m;
    const auto out = run(img, bw, p);
    const auto index = bayer_index_matrix(m);
    const std::uint32_t side = m == BayerMatrix::S2 ? 2 : m == BayerMatrix::S4 ? 4 : m == BayerMatrix::S8 ? 8 : 16;
    for (std::uint32_t y = 0; y < 32; ++y)
      for (std::uint32_t x = 0; x < 32; ++x)
        ASSERT_EQ(out[y * 32 + x], index[(y % side) * side + x % side] >= side * side / 2 ? 1 : 0) << x << "," << y;
  }
}

TEST(Bayer, AlphaFollowsTheAlphaStrength) {
  // Half-transparent black between clear and opaque black: only the alpha axis differs.
  const Image img = filled(8, 8, {0, 0, 0, 128});
  const Bytes palette = {0, 0, 0, 0, 0, 0, 0, 255};
  DitherParams p = params(DitherMethod::Bayer);
  const auto index = bayer_index_matrix(BayerMatrix::S4);
  const auto dithered = run(img, palette, p);
  for (std::uint32_t i = 0; i < 64; ++i) {
    ASSERT_EQ(dithered[i], index[(i / 8 % 4) * 4 + i % 4] >= 8 ? 1 : 0) << i;
  }
  // Colour strength alone moves no alpha: 128/255 is just above the middle, so all opaque.
  p.alpha_strength = 0;
  EXPECT_EQ(run(img, palette, p), std::vector<std::uint8_t>(64, 1));
}

TEST(PaletteSpread, NearestNeighbourSteps) {
  EXPECT_EQ(palette_spread({}, PaletteSpace::Srgb, 0.5), (std::array<float, 4>{0, 0, 0, 0}));
  EXPECT_EQ(palette_spread(Bytes{9, 9, 9, 255}, PaletteSpace::Srgb, 0.5), (std::array<float, 4>{0, 0, 0, 0}));
  // Black, white and a half-transparent black: each entry's nearest neighbour along each axis.
  const Bytes p = {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 51};
  const auto s = palette_spread(p, PaletteSpace::Srgb, 0.5);
  // black <-> dim black (alpha step 0.8), white -> black (1, 1, 1, 0), dim black -> black.
  EXPECT_FLOAT_EQ(s[0], 1.0f / 3);
  EXPECT_FLOAT_EQ(s[3], 1.6f / 3);
}

}  // namespace
}  // namespace vantolin::core
