// Tests of the automatic palette: budget, transparent entry, locked colours, order and finishing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "vantolin-core/image/dither/dither.h"
#include "vantolin-core/image/quantize/metric.h"
#include "vantolin-core/image/quantize/palette.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Pixels are four bytes each in the order red, green, blue, alpha, row after row, so the vector
// holds width * height * 4 bytes.
struct Image {
  Bytes pixels;
  std::uint32_t width = 0, height = 0;
};

Image solid(std::uint32_t w, std::uint32_t h, Bytes colour) {
  Image img{{}, w, h};
  for (std::uint32_t i = 0; i < w * h; ++i) img.pixels.insert(img.pixels.end(), colour.begin(), colour.end());
  return img;
}

// A smooth field with texture, like a small photograph.
Image photo_like(std::uint32_t w, std::uint32_t h) {
  Image img{{}, w, h};
  // The fixed seed gives the same image on each run, which the counts expected further down rely
  // on.
  std::uint32_t seed = 12345;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // The product wraps modulo 2^32, which is defined for unsigned arithmetic and is what keeps
      // the sequence going.
      seed = seed * 1664525u + 1013904223u;
      // The top four bits give 0 to 15, so the noise runs from -8 to 7. One value serves all three
      // channels of a pixel, which shifts them together.
      const int noise = int(seed >> 28) - 8;
      const double fx = double(x) / w, fy = double(y) / h;
      // The clamp comes before the narrowing to a byte; without it a sum such as -5 would wrap to
      // 251 and leave a bright speck in a dark area.
      auto channel = [&](double v) { return std::uint8_t(std::clamp(int(v) + noise, 0, 255)); };
      img.pixels.insert(img.pixels.end(), {channel(40 + 180 * fx), channel(200 * fy * fy + 30 * std::sin(9 * fx)),
                                           channel(120 + 100 * std::cos(5 * fx * fy)), 255});
    }
  }
  return img;
}

// The size is a double so that tests can pass fractions, NaN and huge values through the same path
// as ordinary sizes.
QuantizeParams params_of(double size, Bytes locked = {}, bool binary = false) {
  QuantizeParams p;
  p.weights = PaletteWeights{};
  p.size = size;
  p.locked = std::move(locked);
  p.reserve_transparent = binary;
  return p;
}

// Maps the image without dithering, so a pixel's index depends on the palette and the cell rule
// alone. The space and the alpha weight of 0.5 must match those given to reference_indices when
// the two results are compared.
std::vector<std::uint8_t> plain_indices(const Image& img, const BuiltPalette& built) {
  DitherParams none;
  none.method = DitherMethod::None;
  return match_to_palette(img.pixels, img.width, img.height, built.palette, built.has_transparent,
                          std::uint8_t(built.transparent_index), PaletteSpace::Oklab, 0.5, none);
}

// The plain mapping worked out from its rules with a linear scan: an exact palette colour takes
// its first entry; otherwise the first pixel of each 5-5-5-5-bit cell takes its nearest entry
// (strictly nearer wins) and every later inexact pixel of that cell takes the same answer.
std::vector<std::uint8_t> reference_indices(const Image& img, const Bytes& palette, PaletteSpace space,
                                            double alpha_weight, std::size_t* inherited = nullptr) {
  std::vector<MetricPoint> points;
  std::map<std::uint32_t, std::uint8_t> exact;
  for (std::size_t i = 0; i + 4 <= palette.size(); i += 4) {
    points.push_back(encode_metric_point(palette[i], palette[i + 1], palette[i + 2], palette[i + 3], space));
    // emplace leaves an existing key alone, so a colour that occurs twice in the palette keeps its
    // lowest index.
    exact.emplace(colour_key(palette[i], palette[i + 1], palette[i + 2], palette[i + 3]), std::uint8_t(i / 4));
  }
  std::map<std::uint32_t, std::uint8_t> memo;
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 4 <= img.pixels.size(); i += 4) {
    const std::uint8_t r = img.pixels[i], g = img.pixels[i + 1], b = img.pixels[i + 2], a = img.pixels[i + 3];
    // Exact colours are settled before the memo is looked at and do not write to it, so they never
    // decide the answer for their cell.
    if (auto hit = exact.find(colour_key(r, g, b, a)); hit != exact.end()) {
      out.push_back(hit->second);
      continue;
    }
    // Dropping three bits of each channel makes cells eight values wide: red 200 and 207 both give
    // 25, while 208 gives 26 and starts the next cell.
    const std::uint32_t cell =
        std::uint32_t(r >> 3) << 15 | std::uint32_t(g >> 3) << 10 | std::uint32_t(b >> 3) << 5 | (a >> 3);
    const MetricPoint q = encode_metric_point(r, g, b, a, space);
    std::uint8_t best = 0;
    double best_d = std::numeric_limits<double>::infinity();
    for (std::size_t e = 0; e < points.size(); ++e) {
      double d = 0;
      for (int k = 0; k < 4; ++k) {
        const double diff = double(q[k]) - double(points[e][k]);
        // The fourth coordinate is the alpha one and only it is scaled by the weight. The square
        // root is left out, as it would not change which entry is nearest.
        d += (k == 3 ? alpha_weight : 1.0) * diff * diff;
      }
      // The strict comparison leaves a tie with the lower index.
      if (d < best_d) best_d = d, best = std::uint8_t(e);
    }
    // The second value tells whether the cell was new. If it was not, the stored answer stays and
    // `best` only serves the count on the next line.
    const auto [at, first] = memo.emplace(cell, best);
    if (!first && at->second != best && inherited) ++*inherited;
    out.push_back(at->second);
  }
  return out;
}

// Entries strictly ascending by alpha, then red, green, blue: ordered and free of duplicates.
void expect_final_order(const Bytes& palette) {
  // Starts at the second entry and compares it with the one before, so palettes of no entry or one
  // entry pass without a check.
  for (std::size_t i = 4; i < palette.size(); i += 4) {
    // The arrays compare element by element, so putting alpha first makes it the leading sort key.
    // The strict comparison below also fails on two equal neighbours.
    const auto key = [&](std::size_t at) {
      return std::array{palette[at + 3], palette[at], palette[at + 1], palette[at + 2]};
    };
    EXPECT_LT(key(i - 4), key(i)) << "entry " << i / 4;
  }
}

TEST(BuildPalette, TableOfSmallImages) {
  const Image one = solid(4, 4, {10, 20, 30, 255});
  Image two = solid(4, 2, {255, 0, 0, 255});
  // Steps of 8 bytes are two pixels, so pixels 0, 2 and 4 turn blue and the other five stay red.
  // Blue sorts before red, which gives the indices 0, 1, 0, 1, 0, 1, 1, 1.
  for (int i = 0; i < 3; ++i) std::copy_n(Bytes{0, 0, 255, 255}.begin(), 4, two.pixels.begin() + i * 8);
  // Sixteen greys in steps of 17, from 0 up to 15 * 17 = 255, already in palette order; the pixels
  // therefore double as the expected palette.
  Image gradient{{}, 16, 1};
  for (int i = 0; i < 16; ++i)
    gradient.pixels.insert(gradient.pixels.end(),
                           {std::uint8_t(i * 17), std::uint8_t(i * 17), std::uint8_t(i * 17), 255});
  const Image clear = solid(3, 3, {40, 50, 60, 0});
  // With a size of 3 only the first three of these survive. Sorted by red, (9, 9, 9) lands at
  // index 1, and it is the nearest of them to the image's (10, 20, 30).
  const Bytes five_locked = {9, 9, 9, 255, 200, 0, 0, 255, 0, 200, 0, 255, 1, 1, 1, 255, 5, 5, 5, 255};

  struct Case {
    std::string name;
    // Points at images local to the test, which must outlive the table of cases.
    const Image* image;
    QuantizeParams params;
    Bytes palette;
    Bytes indices;
    bool has_transparent;
  };
  // In the all-transparent case the transparent entry takes one of three slots, so the third
  // locked colour, (9, 9, 9), is left out. Its pixels all map to index 0.
  const std::vector<Case> cases = {
      {"one colour", &one, params_of(256), {10, 20, 30, 255}, Bytes(16, 0), false},
      {"two colours", &two, params_of(256), {0, 0, 255, 255, 255, 0, 0, 255}, {0, 1, 0, 1, 0, 1, 1, 1}, false},
      {"gradient with room for every colour",
       &gradient,
       params_of(16),
       gradient.pixels,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       false},
      {"all transparent, binary",
       &clear,
       params_of(3, {7, 7, 7, 255, 8, 8, 8, 255, 9, 9, 9, 255}, true),
       {40, 50, 60, 0, 7, 7, 7, 255, 8, 8, 8, 255},
       Bytes(9, 0),
       true},
      {"more locked colours than the size",
       &one,
       params_of(3, five_locked),
       {0, 200, 0, 255, 9, 9, 9, 255, 200, 0, 0, 255},
       Bytes(16, 1),
       false},
  };
  for (const Case& c : cases) {
    const BuiltPalette built = build_palette(c.image->pixels, c.image->width, c.image->height, c.params);
    EXPECT_EQ(built.palette, c.palette) << c.name;
    EXPECT_EQ(built.has_transparent, c.has_transparent) << c.name;
    if (built.has_transparent) {
      // The index is only checked when there is a transparent entry. It is 0 because alpha is the
      // first sort key.
      EXPECT_EQ(built.transparent_index, 0u) << c.name;
    }
    EXPECT_EQ(plain_indices(*c.image, built), c.indices) << c.name;
  }
}

TEST(BuildPalette, PhotoLikeImage) {
  const Image img = photo_like(48, 40);
  for (PaletteMethod method : {PaletteMethod::Variance, PaletteMethod::MedianCut}) {
    for (bool refine : {false, true}) {
      QuantizeParams p = params_of(16);
      p.method = method;
      p.refine = refine;
      const BuiltPalette built = build_palette(img.pixels, img.width, img.height, p);
      EXPECT_EQ(built.palette.size(), 16u * 4);
      EXPECT_FALSE(built.coarse);
      // The image has 48 * 40 = 1920 pixels and over 1000 distinct colours, far more than 16, so
      // the palette really has to be cut.
      EXPECT_GT(built.colour_count, 1000u);
      expect_final_order(built.palette);
      std::size_t inherited = 0;
      EXPECT_EQ(plain_indices(img, built), reference_indices(img, built.palette, PaletteSpace::Oklab, 0.5, &inherited));
      // Without such a pixel, a matcher that searched anew for each one would pass the comparison
      // above just as well, and the cell rule would go untested.
      EXPECT_GT(inherited, 0u);  // some pixels take their cell's answer over their own nearest entry
      // The same pixels in another arrangement give the same palette.
      Image flipped{{}, img.height, img.width};
      // Walks the pixels from last to first and swaps width and height, so positions and
      // neighbours change while the count of each colour stays the same.
      for (std::size_t i = img.pixels.size(); i >= 4; i -= 4)
        flipped.pixels.insert(flipped.pixels.end(), img.pixels.begin() + std::ptrdiff_t(i - 4),
                              img.pixels.begin() + std::ptrdiff_t(i));
      EXPECT_EQ(build_palette(flipped.pixels, flipped.width, flipped.height, p).palette, built.palette);
    }
  }
}

TEST(BuildPalette, Budget) {
  const Image img = photo_like(16, 16);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Zero, negative and NaN sizes give 1, a fraction is cut down (2.9 gives 2) and anything past
  // 256 stops there, the most that a one-byte index can address. The 16 by 16 image has just
  // enough pixels to fill that limit.
  const std::pair<double, std::size_t> cases[] = {{0, 1}, {-4, 1}, {nan, 1}, {2.9, 2}, {300, 256}, {1e300, 256}};
  for (auto [size, entries] : cases) {
    EXPECT_EQ(palette_budget(size), entries) << size;
    EXPECT_EQ(build_palette(img.pixels, 16, 16, params_of(size)).palette.size(),
              std::min<std::size_t>(entries, 256) * 4)
        << size;
  }
}

TEST(BuildPalette, BinaryModeReservesTheTransparentEntry) {
  // Three transparent (10, 20, 30) and one transparent (20, 40, 60): the mean is (12.5, 25, 37.5).
  Image img = photo_like(8, 8);
  // Overwrites the first three pixels; the next line starts at byte 12, which is the fourth.
  for (int i = 0; i < 3; ++i) std::copy_n(Bytes{10, 20, 30, 0}.begin(), 4, img.pixels.begin() + i * 4);
  std::copy_n(Bytes{20, 40, 60, 0}.begin(), 4, img.pixels.begin() + 12);
  const BuiltPalette full = build_palette(img.pixels, 8, 8, params_of(256, {}, true));
  EXPECT_TRUE(full.has_transparent);
  EXPECT_EQ(full.transparent_index, 0u);
  // Halves round up: 12.5 becomes 13 and 37.5 becomes 38. The mean is weighted by pixels; over the
  // two distinct colours alone red would be 15.
  EXPECT_EQ(Bytes(full.palette.begin(), full.palette.begin() + 4), (Bytes{13, 25, 38, 0}));
  EXPECT_EQ(full.palette.size(), (60u + 1) * 4);  // every opaque colour fits, plus the entry
  // The count is of distinct colours in the image, 60 opaque and 2 transparent, not of palette
  // entries, where the two share one.
  EXPECT_EQ(full.colour_count, 62u);              // the two transparent colours count too

  // A size of 1 still gives two entries, so the opaque pixels keep a colour of their own beside
  // the transparent one.
  const BuiltPalette one = build_palette(img.pixels, 8, 8, params_of(1, {}, true));
  EXPECT_EQ(one.palette.size(), 2u * 4);
  EXPECT_TRUE(one.has_transparent);
  EXPECT_EQ(one.palette[3], 0);
  EXPECT_EQ(one.palette[7], 255);

  const Image opaque = photo_like(8, 8);
  const BuiltPalette none = build_palette(opaque.pixels, 8, 8, params_of(4, {}, true));
  // Binary mode alone reserves nothing. With no transparent pixel in the image, all four entries
  // go to opaque colours.
  EXPECT_FALSE(none.has_transparent);
  EXPECT_EQ(none.palette.size(), 4u * 4);
}

TEST(BuildPalette, FullAlphaModeTreatsTransparentPixelsAsColours) {
  Image img = photo_like(8, 8);
  // Twenty transparent pixels with red 0, 9, 18 and so on up to 171. They differ only in a colour
  // that cannot be seen, yet full alpha mode still counts them as separate colours.
  for (int i = 0; i < 20; ++i) std::copy_n(Bytes{std::uint8_t(i * 9), 77, 3, 0}.begin(), 4, img.pixels.begin() + i * 4);
  // Room for every colour: the transparent ones come back as they are.
  const BuiltPalette roomy = build_palette(img.pixels, 8, 8, params_of(256));
  EXPECT_FALSE(roomy.has_transparent);
  EXPECT_EQ(Bytes(roomy.palette.begin(), roomy.palette.begin() + 4), (Bytes{0, 77, 3, 0}));
  // Squeezed: the transparent colours share one box that decodes to 00 00 00 00 and sorts first.
  QuantizeParams tight = params_of(4);
  // A heavy alpha weight widens the distance between clear and opaque pixels, which favours a box
  // that holds the clear ones alone.
  tight.alpha_weight = 4;
  const BuiltPalette built = build_palette(img.pixels, 8, 8, tight);
  EXPECT_FALSE(built.has_transparent);
  EXPECT_EQ(Bytes(built.palette.begin(), built.palette.begin() + 4), (Bytes{0, 0, 0, 0}));
}

TEST(BuildPalette, LockedColours) {
  const Image img = photo_like(16, 16);
  // Alpha-0 locked colours are ignored, duplicates count once.
  const Bytes locked = {1, 2, 3, 0, 250, 250, 250, 255, 3, 200, 3, 255, 250, 250, 250, 255};
  for (bool refine : {false, true}) {
    QuantizeParams p = params_of(6, locked);
    p.refine = refine;
    const BuiltPalette built = build_palette(img.pixels, 16, 16, p);
    // The loop below steps through whole entries, so the size is settled first and a mismatch ends
    // the test here.
    ASSERT_EQ(built.palette.size(), 6u * 4);
    int found = 0;
    for (std::size_t i = 0; i < built.palette.size(); i += 4) {
      const Bytes e(built.palette.begin() + std::ptrdiff_t(i), built.palette.begin() + std::ptrdiff_t(i + 4));
      if (e == Bytes{250, 250, 250, 255} || e == Bytes{3, 200, 3, 255}) ++found;
      EXPECT_NE(e, (Bytes{1, 2, 3, 0}));
    }
    // Refinement must not move a locked colour, hence the byte-for-byte match in both rounds.
    // Together with the strict order checked next, a count of two means that each is there once.
    EXPECT_EQ(found, 2) << refine;
    expect_final_order(built.palette);
  }
}

TEST(BuildPalette, EmptyImageGivesTheLockedColoursOnly) {
  // The budget of 2 keeps the first two locked colours, 5 and 1, which are then sorted. Binary
  // mode takes no slot here, since there is no transparent pixel to stand for.
  const BuiltPalette built = build_palette({}, 0, 0, params_of(2, {5, 5, 5, 255, 1, 1, 1, 255, 9, 9, 9, 255}, true));
  EXPECT_EQ(built.palette, (Bytes{1, 1, 1, 255, 5, 5, 5, 255}));
  EXPECT_FALSE(built.has_transparent);
  EXPECT_EQ(built.colour_count, 0u);
}

TEST(PaletteFinishing, DedupeOrderAndTransparentEntry) {
  const Bytes palette = {9, 0, 0, 255, 1, 2, 3, 0, 9, 0, 0, 255, 0, 0, 9, 255, 1, 2, 3, 0, 0, 9, 0, 128, 7, 7, 7, 0};
  // The first occurrence of a colour stays where it was and later ones go, so seven entries become
  // five in their input order.
  EXPECT_EQ(dedupe_colours(palette), (Bytes{9, 0, 0, 255, 1, 2, 3, 0, 0, 0, 9, 255, 0, 9, 0, 128, 7, 7, 7, 0}));
  EXPECT_EQ(order_palette(dedupe_colours(palette)),
            (Bytes{1, 2, 3, 0, 7, 7, 7, 0, 0, 9, 0, 128, 0, 0, 9, 255, 9, 0, 0, 255}));
  // Finishing equals dropping duplicates and then ordering. The alpha-0 entries sort to the front,
  // which is why the transparent index is 0.
  const BuiltPalette with = finish_palette(palette, true);
  EXPECT_EQ(with.palette, order_palette(dedupe_colours(palette)));
  EXPECT_TRUE(with.has_transparent);
  EXPECT_EQ(with.transparent_index, 0u);
  // Both conditions are needed: the caller must ask for a transparent entry, and the palette must
  // hold a colour of alpha 0.
  EXPECT_FALSE(finish_palette(palette, false).has_transparent);
  EXPECT_FALSE(finish_palette(Bytes{1, 1, 1, 255}, true).has_transparent);
  // The order is stable: equal entries keep their input order (only visible before deduping).
  EXPECT_EQ(order_palette(Bytes{5, 5, 5, 9, 5, 5, 5, 9, 0, 0, 0, 10}), (Bytes{5, 5, 5, 9, 5, 5, 5, 9, 0, 0, 0, 10}));
}

}  // namespace
}  // namespace vantolin::core
