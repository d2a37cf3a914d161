// Tests of the pipeline's own pixel operations: plane conversions, alpha settings, crop boxes
// and the channel-mapping key.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vantolin-core/image/colour/srgb.h"
#include "vantolin-core/image/pipeline/stage_ops.h"

namespace vantolin::core {
namespace {

using Px = std::array<std::uint8_t, 4>;

TEST(PipelineOps, PlanesRoundTripOpaqueBytesAndClearTheInvisible) {
  // Every byte value survives the sRGB and the linear round trip at full alpha.
  std::vector<std::uint8_t> ramp;
  // At alpha 255 nothing is lost to premultiplying, so all 256 values must come back unchanged;
  // green runs the other way so that swapped channels would show.
  for (int v = 0; v < 256; ++v) ramp.insert(ramp.end(), {std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(v), 255});
  for (bool linear : {false, true}) {
    const RgbaPlane plane = rgba8_to_plane(ramp, 256, 1, linear);
    EXPECT_EQ(plane_to_rgba8(plane, linear), ramp) << linear;
  }
  // Colour is premultiplied; linear colour goes through the table.
  const RgbaPlane half = rgba8_to_plane(std::vector<std::uint8_t>{255, 128, 0, 51}, 1, 1, true);
  EXPECT_FLOAT_EQ(half.values[0], 0.2f);
  EXPECT_FLOAT_EQ(half.values[1], float(double(srgb_to_linear_table()[128]) * 0.2));
  EXPECT_FLOAT_EQ(half.values[3], 0.2f);

  struct Case {
    std::array<float, 4> in;
    Px out;
  };
  // With alpha 0.6 the colour 0.3 becomes 0.3 / 0.6 = 0.5, then 127.5, which rounds up to 128. An
  // alpha of 0.0015 gives 0.38 and rounds to 0, and then the colour is cleared too.
  const Case cases[] = {
      {{0.5f, 0.5f, 0.5f, 0.0f}, {0, 0, 0, 0}},           // no alpha
      {{0.5f, 0.5f, 0.5f, -0.1f}, {0, 0, 0, 0}},          // negative alpha
      {{0.001f, 0.001f, 0.001f, 0.0015f}, {0, 0, 0, 0}},  // alpha that rounds to 0
      {{0.3f, 0.6f, 0.0f, 0.6f}, {128, 255, 0, 153}},     // straight colour c / a
      {{0.9f, -0.2f, NAN, 0.6f}, {255, 0, 0, 153}},       // clamped; NaN gives 0
      {{1.2f, 0.6f, 0.0f, 1.2f}, {255, 128, 0, 255}},     // alpha past 1
  };
  for (const Case& c : cases) {
    const RgbaPlane p{{c.in.begin(), c.in.end()}, 1, 1};
    const std::vector<std::uint8_t> got = plane_to_rgba8(p, false);
    EXPECT_EQ(Px({got[0], got[1], got[2], got[3]}), c.out) << c.in[0] << " " << c.in[3];
  }
}

// The round trip without a plane, by the colour table (a large image) or pixel by pixel (a small
// one), against the two conversions: every colour value at every alpha, in both spaces.
TEST(PipelineOps, TheRoundTripWithoutAPlaneGivesThePlanesBytes) {
  // All 65536 pairs of value and alpha. The factor 7 wraps in the byte but is odd, so blue also
  // passes through all 256 values, in another order than red.
  std::vector<std::uint8_t> every;
  for (int a = 0; a < 256; ++a)
    for (int v = 0; v < 256; ++v)
      every.insert(every.end(), {std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(v * 7), std::uint8_t(a)});
  const std::vector<std::uint8_t> few = {200, 3, 90, 1, 255, 255, 255, 128, 7, 8, 9, 0, 40, 50, 60, 254};
  for (bool linear : {false, true}) {
    // as_const gives both pointers the same type, which the braced list needs in order to deduce
    // one.
    for (const std::vector<std::uint8_t>* pixels : {&std::as_const(every), &few}) {
      const std::uint64_t n = pixels->size() / 4;
      // The round trip by way of a plane serves as the reference; the pixels are treated as one
      // row, since position plays no part in it.
      const std::vector<std::uint8_t> planed = plane_to_rgba8(rgba8_to_plane(*pixels, n, 1, linear), linear);
      const std::optional<std::vector<std::uint8_t>> trip = plane_round_trip(*pixels, linear);
      // An empty optional means that nothing changed. Both inputs hold pixels that do change, so a
      // value is due here and is dereferenced on the next line.
      ASSERT_TRUE(trip) << linear << " " << n;
      ASSERT_EQ(*trip, planed) << linear << " " << n;
    }
    // Pixels that come back as they were are not copied.
    std::vector<std::uint8_t> opaque = every;
    // Opaque pixels lose nothing in the round trip, so no new buffer comes back.
    for (std::size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    EXPECT_FALSE(plane_round_trip(opaque, linear)) << linear;
    // A clear pixel counts as unchanged only if its colour is already 0, as the round trip would
    // clear it otherwise.
    EXPECT_FALSE(plane_round_trip(std::vector<std::uint8_t>{0, 0, 0, 0, 9, 9, 9, 255}, linear)) << linear;
  }
}

// The conversion to the plane as first written, pixel by pixel, against the whole plane and the
// rows made on request: every colour value at every alpha, in both spaces, bit for bit.
TEST(PipelineOps, PlaneAndRowsAsTheConversionFirstWritten) {
  std::vector<std::uint8_t> every;
  for (int a = 0; a < 256; ++a)
    for (int v = 0; v < 256; ++v)
      every.insert(every.end(), {std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(v * 7), std::uint8_t(a)});
  // 65536 pixels at 512 per row make 128 rows.
  const std::uint64_t width = 512, height = every.size() / 4 / width;
  for (bool linear : {false, true}) {
    const auto& table = srgb_to_linear_table();
    std::vector<float> first(every.size());
    // The product is formed in double and rounded to float once. Rounding the colour to float
    // before the multiplication could change the last bit, which the comparison below would catch.
    for (std::size_t i = 0; i < every.size(); i += 4) {
      const double a = double(every[i + 3]) / 255;
      for (int c = 0; c < 3; ++c)
        first[i + c] = float((linear ? double(table[every[i + c]]) : double(every[i + c]) / 255) * a);
      first[i + 3] = float(a);
    }
    const RgbaPlane plane = rgba8_to_plane(every, width, height, linear);
    // Compares bits and not values, so that 0 and -0, which are equal as floats, would count as
    // different.
    ASSERT_EQ(std::memcmp(plane.values.data(), first.data(), first.size() * 4), 0) << linear;
    const PlaneRows rows = rgba8_rows(every, width, height, linear);
    ASSERT_EQ(rows.width, width);
    ASSERT_EQ(rows.height, height);
    // Room for one row of four floats per pixel, reused for each row.
    std::vector<float> scratch(width * 4);
    for (std::uint64_t y = 0; y < height; ++y) {
      // The row is read through the returned pointer; the test does not assume that the data lies
      // in the scratch buffer.
      const float* row = rows.row(y, scratch.data());
      // A row is width * 4 floats of 4 bytes, hence width * 16.
      ASSERT_EQ(std::memcmp(row, first.data() + y * width * 4, width * 16), 0) << linear << " row " << y;
      ASSERT_TRUE(rows.alpha);
      // The alpha row has one float per pixel, not four. It is given the same scratch buffer, so
      // `row` must not be read after this call.
      const float* alpha = rows.alpha(y, scratch.data());
      for (std::uint64_t x = 0; x < width; ++x) ASSERT_EQ(alpha[x], first[(y * width + x) * 4 + 3]) << y << " " << x;
    }
  }
}

// Back to bytes against the conversion as first written (floor-based rounding), on values in and
// out of range, negative, NaN and infinite, and on alphas near the rounding steps.
TEST(PipelineOps, BytesFromAPlaneAsTheConversionFirstWritten) {
  auto first = [](const RgbaPlane& plane, bool linear) {
    // Rounds halves up. The negated test sends negative values and NaN to 0. For infinity the
    // difference is NaN, so the floor is kept and the result is 255.
    auto round = [](double v) {
      const double f = std::floor(v);
      const double r = v - f >= 0.5 ? f + 1 : f;
      return std::uint8_t(!(r > 0) ? 0 : r >= 255 ? 255 : r);
    };
    std::vector<std::uint8_t> out(plane.values.size(), 0);
    for (std::size_t i = 0; i < out.size(); i += 4) {
      const double a = plane.values[i + 3];
      // Written as a negated comparison so that a NaN alpha is skipped as well, which leaves the
      // pixel at the zeros it was created with.
      if (!(a > 0)) continue;
      const std::uint8_t alpha = a >= 1 ? 255 : round(a * 255);
      // An alpha that rounds to 0 clears the colour too, although dividing by it would still be
      // possible.
      if (alpha == 0) continue;
      for (int c = 0; c < 3; ++c) {
        double v = double(plane.values[i + c]) / a;
        if (linear) v = srgb_encode(v);
        // Catches NaN, for instance infinity divided by an infinite alpha, before the value is
        // rounded.
        if (!(v > 0)) v = 0;
        if (v > 1) v = 1;
        out[i + c] = round(v * 255);
      }
      out[i + 3] = alpha;
    }
    return out;
  };
  // The quotients with a half in them sit on rounding steps, and the last two values lie just
  // below and just above 1.
  const float special[] = {0.0f,       -0.0f,        1.0f, -1.0f,    2.0f,      1e-30f,      0.5f / 255,
                           1.5f / 255, 254.5f / 255, NAN,  INFINITY, -INFINITY, 0.99999994f, 1.0000001f};
  // The width is not known until the values are generated and is set from their count before the
  // plane is used.
  RgbaPlane plane{{}, 0, 1};
  std::uint32_t seed = 3;
  for (int i = 0; i < 200000; ++i) {
    for (int c = 0; c < 4; ++c) {
      seed = seed * 1664525u + 1013904223u;
      // The 24 bits kept here fit a float exactly, so the value stays below 1.
      const float unit = float(seed >> 8) / float(1 << 24);
      // About one value in seven is a special one. Otherwise alpha lies between 0 and 1, and
      // colour from -0.1 to just under 1.1, which leaves both ends of the range for the clamp to
      // handle.
      plane.values.push_back(seed % 7 == 0 ? special[(seed >> 3) % std::size(special)]
                             : c == 3      ? unit
                                           : unit * 1.2f - 0.1f);
    }
  }
  // For each byte value, an alpha half a step below, right on it and half a step above, where the
  // rounding to a byte changes over.
  for (int a = 0; a < 256; ++a) {
    for (float step : {-0.5f, 0.0f, 0.5f})
      plane.values.insert(plane.values.end(), {0.3f, 0.2f, 0.1f, (float(a) + step) / 255});
  }
  plane.width = plane.values.size() / 4;
  for (bool linear : {false, true}) EXPECT_EQ(plane_to_rgba8(plane, linear), first(plane, linear)) << linear;
}

TEST(PipelineOps, AlphaSettings) {
  struct Case {
    const char* what;
    AlphaSettings alpha;
    Px in;
    Px out;
  };
  // With 3 levels, alpha 100 is 0.78 of a step, goes to the middle level at 127.5 and is written
  // as 128. Binary mode moves the threshold to 128 instead of cutting to two values: at threshold
  // 200, alpha 199 gives 127 and 200 gives 128. For the matte, alpha 51 is 0.2, so red over grey
  // is 0.8 * 128 + 0.2 * 255 = 153.4, stored as 153.
  const Case cases[] = {
      {"full 256 keeps", {AlphaMode::Full, 128, 256, "#000000"}, {10, 20, 30, 77}, {10, 20, 30, 77}},
      {"levels 2 low", {AlphaMode::Full, 128, 2, "#000000"}, {10, 20, 30, 127}, {10, 20, 30, 0}},
      {"levels 2 high", {AlphaMode::Full, 128, 2, "#000000"}, {10, 20, 30, 128}, {10, 20, 30, 255}},
      {"levels 1.6 rounds to 2", {AlphaMode::Full, 128, 1.6, "#000000"}, {0, 0, 0, 200}, {0, 0, 0, 255}},
      {"levels 3", {AlphaMode::Full, 128, 3, "#000000"}, {0, 0, 0, 100}, {0, 0, 0, 128}},
      {"levels NaN keeps", {AlphaMode::Full, 128, NAN, "#000000"}, {0, 0, 0, 100}, {0, 0, 0, 100}},
      {"binary 200 below", {AlphaMode::Binary, 200, 256, "#000000"}, {1, 2, 3, 199}, {1, 2, 3, 127}},
      {"binary 200 at", {AlphaMode::Binary, 200, 256, "#000000"}, {1, 2, 3, 200}, {1, 2, 3, 128}},
      {"binary 200 top", {AlphaMode::Binary, 200, 256, "#000000"}, {1, 2, 3, 255}, {1, 2, 3, 255}},
      {"binary threshold 0 counts as 1", {AlphaMode::Binary, 0, 256, "#000000"}, {1, 2, 3, 1}, {1, 2, 3, 128}},
      {"binary threshold 0 clear", {AlphaMode::Binary, 0, 256, "#000000"}, {1, 2, 3, 0}, {1, 2, 3, 0}},
      {"opaque over grey", {AlphaMode::Opaque, 128, 256, " #808080 "}, {255, 0, 0, 51}, {153, 102, 102, 255}},
      {"opaque bad matte is black", {AlphaMode::Opaque, 128, 256, "#80808"}, {255, 0, 0, 51}, {51, 0, 0, 255}},
      {"opaque without hash", {AlphaMode::Opaque, 128, 256, "FFFFFF"}, {0, 0, 0, 0}, {255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    // The settings are applied in place, so the case's input is copied first.
    std::vector<std::uint8_t> px(c.in.begin(), c.in.end());
    apply_alpha_settings(px, c.alpha);
    EXPECT_EQ(Px({px[0], px[1], px[2], px[3]}), c.out) << c.what;
  }
  // Only full alpha at 256 levels (or a NaN count) leaves every pixel alone.
  for (const Case& c : cases) {
    // The threshold and the matte play no part here, since full alpha mode uses neither.
    const bool keeps = c.alpha.mode == AlphaMode::Full && (c.alpha.levels == 256 || std::isnan(c.alpha.levels));
    EXPECT_EQ(alpha_settings_keep_pixels(c.alpha), keeps) << c.what;
  }
  // A count past 256 behaves as 256, while 255.4 rounds to 255 and does change pixels.
  EXPECT_TRUE(alpha_settings_keep_pixels({AlphaMode::Full, 128, 1e9, "#000000"}));
  EXPECT_FALSE(alpha_settings_keep_pixels({AlphaMode::Full, 128, 255.4, "#000000"}));
}

// A large image takes the matte from a table; every colour value at every alpha, for each channel
// (twice over, so the table pays), must come out as a single pixel (blended directly) does.
TEST(PipelineOps, OpaqueMatteOfALargeImageMatchesEachPixelAlone) {
  for (const char* matte : {"#336699", "#000000", "#FFFFFF"}) {
    const AlphaSettings alpha{AlphaMode::Opaque, 128, 256, matte};
    std::vector<std::uint8_t> image;
    for (int copy = 0; copy < 2; ++copy)
      for (int a = 0; a < 256; ++a)
        for (int v = 0; v < 256; ++v)
          image.insert(image.end(), {std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(v * 7), std::uint8_t(a)});
    // The call below overwrites its buffer, so the untouched image is kept as the source for the
    // single pixels.
    std::vector<std::uint8_t> whole = image;
    apply_alpha_settings(whole, alpha);
    for (std::size_t i = 0; i < image.size(); i += 4) {
      // A buffer of one pixel is too small for a table to pay, which is how this call reaches the
      // direct blend.
      std::vector<std::uint8_t> one(image.begin() + std::ptrdiff_t(i), image.begin() + std::ptrdiff_t(i) + 4);
      apply_alpha_settings(one, alpha);
      ASSERT_EQ(Px({whole[i], whole[i + 1], whole[i + 2], whole[i + 3]}), Px({one[0], one[1], one[2], one[3]}))
          << matte << " pixel " << i / 4;
    }
  }
}

// The matte as first written: every pixel blended in doubles and rounded half up. Every colour
// value at every alpha over every matte value, at every position of a group of four pixels.
TEST(PipelineOps, OpaqueMatteAsTheBlendFirstWritten) {
  auto first = [](int v, int a, int matte) {
    const double m = a / 255.0;
    // The matte gets what alpha leaves over: at alpha 0 the result is the matte and at 255 it is
    // the colour itself.
    const double x = (1 - m) * matte + v * m;
    const double f = std::floor(x);
    const double r = x - f >= 0.5 ? f + 1 : f;
    return std::uint8_t(r <= 0 ? 0 : r >= 255 ? 255 : r);
  };
  std::vector<std::uint8_t> image;
  // Exclusive-or with a constant only reorders the values, so blue still takes all 256 at each
  // alpha, out of step with red.
  for (int a = 0; a < 256; ++a)
    for (int v = 0; v < 256; ++v)
      image.insert(image.end(), {std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(v ^ 0x5A), std::uint8_t(a)});
  image.resize(image.size() + 12, 77);  // three pixels past the groups of four
  for (int matte = 0; matte < 256; ++matte) {
    // Three different matte values per round, so a mix-up of channels would show. Since 7 is odd,
    // green takes each of the 256 values once over the loop, as red and blue do.
    const int g = (matte * 7) % 256, b = 255 - matte;
    // Room for the hash, six digits and the terminating zero.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", matte, g, b);
    std::vector<std::uint8_t> px = image;
    apply_alpha_settings(px, {AlphaMode::Opaque, 128, 256, hex});
    for (std::size_t i = 0; i < image.size(); i += 4) {
      const int a = image[i + 3];
      const Px want{first(image[i], a, matte), first(image[i + 1], a, g), first(image[i + 2], a, b), 255};
      ASSERT_EQ(Px({px[i], px[i + 1], px[i + 2], px[i + 3]}), want) << hex << " pixel " << i / 4;
    }
  }
}

// One byte per pixel, 0 except at the listed (x, y) positions, which must lie inside the mask.
std::vector<std::uint8_t> mask_of(std::uint64_t w, std::uint64_t h, std::vector<std::pair<int, int>> lit,
                                  std::uint8_t value = 200) {
  std::vector<std::uint8_t> m(w * h, 0);
  for (auto [x, y] : lit) m[std::size_t(y) * w + std::size_t(x)] = value;
  return m;
}

// The 0 and 1 after the mode are the threshold and margin of the automatic mode; the four sides
// follow in the order left, top, right, bottom.
CropSettings manual(double l, double t, double r, double b) {
  return CropSettings{true, CropMode::Manual, 0, 1, l, t, r, b};
}

CropSettings automatic(double threshold, double margin) {
  return CropSettings{true, CropMode::Auto, threshold, margin, 0, 0, 0, 0};
}

TEST(PipelineOps, CropBoxes) {
  struct Case {
    const char* what;
    CropSettings crop;
    std::uint64_t w, h;
    // Left empty in the manual cases, where the box comes from the sides and the size alone.
    std::vector<std::uint8_t> mask;
    // In order: left, top, width and height of the box, then the size of the whole image, then the
    // state.
    CropBox box;
  };
  // Manual sides are rounded: right 1.5 cuts 2 and bottom 0.4 cuts none, so 8 by 8 with left 1 and
  // top 2 leaves 5 by 6. At least one column and row remain: left 10 on a width of 5 stops at 4.
  // In the automatic mode a mask value must exceed the threshold, so 200 is not visible at 200,
  // and 254.6 counts as 254 to let 255 through. When nothing is visible, the box is the whole
  // image, not an empty one.
  const std::vector<Case> cases = {
      {"off", CropSettings{}, 5, 4, mask_of(5, 4, {}), CropBox{0, 0, 0, 0, 5, 4, CropState::Off}},
      {"manual left 10 on 5 wide", manual(10, 0, 0, 0), 5, 3, {}, CropBox{4, 0, 1, 3, 5, 3, CropState::Found}},
      {"manual all sides", manual(1, 2, 1.5, 0.4), 8, 8, {}, CropBox{1, 2, 5, 6, 8, 8, CropState::Found}},
      {"manual right past the left cut", manual(3, 0, 9, 0), 8, 2, {}, CropBox{3, 0, 1, 2, 8, 2, CropState::Found}},
      {"manual NaN takes the far edge",
       manual(NAN, NAN, NAN, NAN),
       6,
       5,
       {},
       CropBox{5, 4, 1, 1, 6, 5, CropState::Found}},
      {"manual negative", manual(-3, -0.5, -1, -9), 6, 5, {}, CropBox{0, 0, 6, 5, 6, 5, CropState::Found}},
      {"auto, nothing visible", automatic(0, 1), 6, 5, mask_of(6, 5, {}), CropBox{0, 0, 6, 5, 6, 5, CropState::Empty}},
      {"auto margin 0", automatic(0, 0), 8, 6, mask_of(8, 6, {{2, 1}, {5, 3}}),
       CropBox{2, 1, 4, 3, 8, 6, CropState::Found}},
      {"auto margin stops at the edges", automatic(0, 3), 8, 6, mask_of(8, 6, {{1, 1}, {6, 4}}),
       CropBox{0, 0, 8, 6, 8, 6, CropState::Found}},
      {"auto margin 1", automatic(0, 1), 8, 6, mask_of(8, 6, {{3, 2}}), CropBox{2, 1, 3, 3, 8, 6, CropState::Found}},
      {"auto threshold keeps only above", automatic(200, 0), 8, 6, mask_of(8, 6, {{3, 2}}, 200),
       CropBox{0, 0, 8, 6, 8, 6, CropState::Empty}},
      {"auto threshold 254.6 counts as 254", automatic(254.6, 0), 4, 4, mask_of(4, 4, {{1, 2}}, 255),
       CropBox{1, 2, 1, 1, 4, 4, CropState::Found}},
      {"auto huge margin", automatic(0, 1e300), 8, 6, mask_of(8, 6, {{3, 2}}),
       CropBox{0, 0, 8, 6, 8, 6, CropState::Found}},
  };
  for (const Case& c : cases) EXPECT_EQ(compute_crop_box(c.crop, c.w, c.h, c.mask), c.box) << c.what;
}

TEST(PipelineOps, CropPixelsCopiesTheBoxRows) {
  std::vector<std::uint8_t> px(5 * 4 * 4);
  // The 80 bytes hold their own offsets, all different, so a byte taken from a wrong place is
  // noticed.
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = std::uint8_t(i);
  const std::vector<std::uint8_t> out = crop_pixels(px, 5, CropBox{1, 2, 3, 2, 5, 4, CropState::Found});
  std::vector<std::uint8_t> want;
  // Rows 2 and 3 and columns 1 to 3, so the first byte wanted is (2 * 5 + 1) * 4 = 44.
  for (std::size_t y = 2; y < 4; ++y) {
    for (std::size_t x = 1; x < 4; ++x) {
      for (int c = 0; c < 4; ++c) want.push_back(std::uint8_t((y * 5 + x) * 4 + c));
    }
  }
  EXPECT_EQ(out, want);
}

TEST(PipelineOps, ChannelKeyText) {
  ChannelSettings c;
  EXPECT_EQ(channel_key_text(c), "");
  c.red = ChannelSource::Zero;  // not enabled: ignored
  EXPECT_EQ(channel_key_text(c), "");
  c = ChannelSettings{};
  c.enabled = true;
  // Switched on but with each channel taken from itself, the mapping changes nothing and gives the
  // same empty key as when it is off.
  EXPECT_EQ(channel_key_text(c), "");
  c.red = ChannelSource::G;
  c.alpha = ChannelSource::One;
  c.blue = ChannelSource::Zero;
  c.invertGreen = true;
  c.invertAlpha = true;
  c.storage = ChannelStorage::Unpremultiply;
  // The first group names the sources of red, green, blue and alpha, where 0 and 1 are the
  // constants. The second has a 1 for each inverted channel, here green and alpha.
  EXPECT_EQ(channel_key_text(c), "ch:GG01:0101:Unpremultiply");
  c = ChannelSettings{};
  c.enabled = true;
  c.storage = ChannelStorage::Premultiply;
  // The storage setting alone is enough for a key, even though no channel is moved or inverted.
  EXPECT_EQ(channel_key_text(c), "ch:RGBA:0000:Premultiply");
}

TEST(PipelineOps, AlphaChannelStopsAtTheShorterLength) {
  const std::vector<std::uint8_t> px = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Nine bytes hold two whole pixels. Asking for five gives two values, and the odd last byte is
  // not read as an alpha.
  EXPECT_EQ(alpha_channel(px, 5), (std::vector<std::uint8_t>{4, 8}));
  EXPECT_EQ(alpha_channel(px, 1), (std::vector<std::uint8_t>{4}));
}

}  // namespace
}  // namespace vantolin::core
