// Distance fields from image channels: coverage, sizes and the fine grid, hard and smooth masks,
// downscaling, accuracy on a drawn disc, grey and plane levels, previews and the grey view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "sdf/sdf.h"

namespace sdf {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An image of w × h pixels with alpha from `alpha(x, y)` and colour 0.
template <class F>
Bytes alpha_image(std::uint32_t w, std::uint32_t h, F alpha) {
  // Widening `w` first keeps the product out of 32-bit arithmetic; the zero fill leaves the colour
  // at 0, and only byte 3 of each pixel is written afterwards.
  Bytes rgba(std::size_t(w) * h * 4, 0);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) rgba[(std::size_t(y) * w + x) * 4 + 3] = alpha(x, y);
  return rgba;
}

DistanceField field_of(const Bytes& rgba, std::uint32_t w, std::uint32_t h, const SdfSettings& s) {
  return compute_distance_field(rgba, w, h, s);
}

TEST(ExtractMask, ChannelsLumaAndInvert) {
  // The first pixel gives round fractions of 255: 51 is 0.2, 102 is 0.4 and 204 is 0.8. The second
  // is all zero, so it reads 0, or 1 when inverted.
  const Bytes px{51, 102, 204, 255, 0, 0, 0, 0, 9};  // the trailing byte is no whole pixel
  struct Case {
    SdfChannel channel;
    bool invert;
    float first;
  } cases[] = {
      {SdfChannel::Alpha, false, 1.0f},
      {SdfChannel::Red, false, 0.2f},
      {SdfChannel::Green, false, 0.4f},
      {SdfChannel::Blue, true, 1.0f - 0.8f},
      {SdfChannel::Luma, false, (0.2126f * 51 + 0.7152f * 102 + 0.0722f * 204) / 255.0f},
      {SdfChannel::Luma, true, 1.0f - (0.2126f * 51 + 0.7152f * 102 + 0.0722f * 204) / 255.0f},
  };
  for (const Case& c : cases) {
    const std::vector<float> m = extract_mask(px, c.channel, c.invert);
    ASSERT_EQ(m.size(), 2u);
    // Compared exactly, so the expected values are written as float arithmetic; computing them in
    // double could differ in the last bit.
    EXPECT_EQ(m[0], c.first) << int(c.channel);
    EXPECT_EQ(m[1], c.invert ? 1.0f : 0.0f);
  }
  // Three bytes make no whole pixel, so the mask is empty.
  EXPECT_TRUE(extract_mask(Bytes{1, 2, 3}, SdfChannel::Alpha, false).empty());
}

// One given side scales the other by the aspect: 1000 × 3 at height 1 gives 1000 / 3 = 333.3, so
// 333. Padding is added on both sides afterwards: 30 × 20 with 3 becomes 36 × 26.
TEST(DistanceFieldSize, FollowsTheSettingsAndTheSourceAspect) {
  struct Case {
    std::uint32_t sw, sh, width, height, padding;
    std::uint64_t want_w, want_h;
  } cases[] = {
      {200, 100, 50, 0, 0, 50, 25}, {1000, 3, 0, 1, 0, 333, 1}, {30, 20, 0, 0, 0, 30, 20},
      {30, 20, 7, 9, 0, 7, 9},      {30, 20, 0, 0, 3, 36, 26},  {3, 1000, 1, 0, 0, 1, 333},
      {1000, 1, 0, 0, 0, 1000, 1},  {100, 1, 10, 0, 0, 10, 1},  // a height of 0 becomes 1
  };
  for (const Case& c : cases) {
    SdfSettings s;
    s.width = c.width, s.height = c.height, s.padding = c.padding;
    // The image is opaque throughout because only the sizes are looked at here.
    const Bytes img(std::size_t(c.sw) * c.sh * 4, 255);
    const DistanceField f = field_of(img, c.sw, c.sh, s);
    EXPECT_EQ(f.width, c.want_w) << c.sw << "x" << c.sh;
    EXPECT_EQ(f.height, c.want_h) << c.sw << "x" << c.sh;
    EXPECT_EQ(f.values.size(), c.want_w * c.want_h);
  }
  // Sizes of 0 count as 1, and an empty source reads as one uncovered pixel.
  const DistanceField one = build_distance_field(std::vector<float>{1}, 1, 1, 0, 0, 0, SdfSettings{});
  EXPECT_EQ(one.width, 1u);
  EXPECT_EQ(one.height, 1u);
  const DistanceField empty = build_distance_field({}, 0, 5, 2, 2, 0, SdfSettings{});
  EXPECT_EQ(empty.values.size(), 4u);
  // Negative means outside: missing coverage must not read as a filled shape.
  EXPECT_LT(empty.values[0], 0);
}

TEST(DistanceFieldFineGrid, TheUpscaleIsLoweredToStayWithinTheCap) {
  SdfSettings s;
  s.upscale = 16;
  s.mask = SdfMask::Hard;
  // 4096 × 4096 is exactly the cap of 2^24 texels, so factor 1 still fits while factor 2 would
  // need four times as many.
  const Bytes img = alpha_image(4096, 4096, [](std::uint32_t x, std::uint32_t) { return x < 2000 ? 255 : 0; });
  const DistanceField f = field_of(img, 4096, 4096, s);
  EXPECT_EQ(f.upscale, 1u);
  EXPECT_EQ(f.notes, (std::vector<std::string>{
                         "upscale lowered: 1× the output instead of 16×, to stay within 16777216 high-resolution "
                         "pixels"}));
  // Column 1999 is the last opaque one; its centre lies half a texel from the edge at x = 2000.
  EXPECT_FLOAT_EQ(f.values[1999], 0.5f);

  // Within the cap nothing is lowered or noted; upscale 0 counts as 1 and 40 as 16.
  struct Case {
    // The factor is asked for relative to the source but reported per output texel: 32 columns at
    // 4 give 128 fine columns, and 128 / 9 = 14.2 becomes 14. At width 100, 96 / 100 still gives
    // 1.
    std::uint32_t upscale, width;
    std::uint64_t want;
  } cases[] = {{0, 0, 1}, {1, 0, 1}, {4, 0, 4}, {40, 0, 16}, {4, 9, 14}, {3, 100, 1}};
  for (const Case& c : cases) {
    SdfSettings t;
    t.upscale = c.upscale, t.width = c.width;
    // A width of 0 leaves the output at the source's 32 × 16.
    const DistanceField small = field_of(Bytes(32 * 16 * 4, 255), 32, 16, t);
    EXPECT_EQ(small.upscale, c.want) << c.upscale << " " << c.width;
    EXPECT_TRUE(small.notes.empty());
  }
}

TEST(DistanceFieldHardMask, WithoutAnEdgeEveryTexelMeasuresTheWholeFineGrid) {
  for (SdfDownscale mode : {SdfDownscale::Centre, SdfDownscale::Box, SdfDownscale::Tent}) {
    SdfSettings s;
    s.mask = SdfMask::Hard;
    s.downscale = mode;
    // 5 × 3 at n = 4: FW + FH = 32.
    const DistanceField out = field_of(Bytes(5 * 3 * 4, 0), 5, 3, s);
    // Without an edge all fine texels hold the same distance, so no filter can change it: 31.5
    // fine texels / 4 = 7.875 output texels. That number is exact in binary, which allows
    // comparing with equality.
    EXPECT_EQ(out.values, std::vector<float>(15, -(32 - 0.5f) / 4)) << int(mode);
    const DistanceField in = field_of(Bytes(5 * 3 * 4, 255), 5, 3, s);
    EXPECT_EQ(in.values, std::vector<float>(15, (32 - 0.5f) / 4)) << int(mode);
  }
}

TEST(DistanceFieldDownscale, EveryFilterKeepsAStraightEdgeInPlace) {
  // Five opaque columns of twelve: interior texels read 5 − (x + 0.5) for every mask, factor and
  // filter (the tent reaches the grid's border only from the outermost columns).
  const Bytes img = alpha_image(12, 4, [](std::uint32_t x, std::uint32_t) { return x < 5 ? 255 : 0; });
  for (SdfMask mask : {SdfMask::Hard, SdfMask::Smooth}) {
    for (SdfMethod method : {SdfMethod::Exact, SdfMethod::Antialiased}) {
      for (std::uint32_t upscale : {1u, 3u, 4u}) {
        for (SdfDownscale mode : {SdfDownscale::Centre, SdfDownscale::Box, SdfDownscale::Tent}) {
          SdfSettings s;
          s.mask = mask, s.method = method, s.upscale = upscale, s.downscale = mode;
          const DistanceField f = field_of(img, 12, 4, s);
          // Output and source have the same size here, so the factor must come back unchanged;
          // otherwise the loop would be checking another grid than the one named in its message.
          ASSERT_EQ(f.upscale, upscale);
          for (std::size_t y = 0; y < 4; ++y)
            for (std::size_t x = 1; x < 11; ++x)
              EXPECT_NEAR(f.values[y * 12 + x], 4.5f - float(x), 1e-5f)
                  << "mask " << int(mask) << " method " << int(method) << " n " << upscale << " mode " << int(mode)
                  << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(DistanceFieldPadding, PaddingIsOutsideAndMovesAwayFromTheShape) {
  for (SdfMask mask : {SdfMask::Hard, SdfMask::Smooth}) {
    SdfSettings s;
    s.mask = mask;
    s.padding = 2;
    // The opaque 6 × 6 block ends up in columns and rows 2 to 7 of a 10 × 10 field, with its edges
    // at 2 and 8.
    const DistanceField f = field_of(Bytes(6 * 6 * 4, 255), 6, 6, s);
    ASSERT_EQ(f.width, 10u);
    ASSERT_EQ(f.height, 10u);
    auto at = [&](std::size_t x, std::size_t y) { return f.values[y * 10 + x]; };
    for (std::size_t y = 2; y < 8; ++y) EXPECT_GT(at(5, y), 0) << int(mask);
    // Along the middle row: −0.5 beside the shape, −1.5 one texel further out.
    EXPECT_NEAR(at(1, 5), -0.5f, 1e-5f) << int(mask);
    EXPECT_NEAR(at(0, 5), -1.5f, 1e-5f) << int(mask);
    EXPECT_NEAR(at(8, 5), -0.5f, 1e-5f) << int(mask);
    EXPECT_NEAR(at(9, 5), -1.5f, 1e-5f) << int(mask);
    // The corner has no opaque texel in its row or column, so this checks that distance also grows
    // diagonally.
    EXPECT_LT(at(0, 0), at(1, 1));
    EXPECT_LT(at(1, 1), 0);
  }
}

// The exact area of the disc inside the rectangle [x0, x1] × [y0, y1].
double disc_area(double cx, double cy, double r, double x0, double y0, double x1, double y1) {
  // The integral of √(r² − u²) from 0 to u, the area between the disc's horizontal centre line and
  // its arc. Clamping keeps a rounding excess past r from making the root or the arcsine NaN.
  auto half_chord_integral = [&](double u) {
    u = std::clamp(u, -r, r);
    return 0.5 * (u * std::sqrt(r * r - u * u) + r * r * std::asin(u / r));
  };
  // Only the columns shared by rectangle and disc can add area; if there are none the result is 0.
  const double lo = std::max(x0, cx - r), hi = std::min(x1, cx + r);
  if (lo >= hi) return 0;
  std::vector<double> cuts{lo, hi};
  // The arc crosses a horizontal side at cx ± dx. Cutting there means that within one strip each
  // bound is either the arc or a straight side throughout.
  for (double y : {y0, y1})
    if (std::fabs(y - cy) < r) {
      const double dx = std::sqrt(r * r - (y - cy) * (y - cy));
      for (double x : {cx - dx, cx + dx})
        if (x > lo && x < hi) cuts.push_back(x);
    }
  std::sort(cuts.begin(), cuts.end());
  double area = 0;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    // The midpoint can therefore decide for its whole strip which bound applies.
    const double a = cuts[i], b = cuts[i + 1], m = (a + b) / 2;
    const double s = std::sqrt(std::max(0.0, r * r - (m - cx) * (m - cx)));
    const double chord = half_chord_integral(b - cx) - half_chord_integral(a - cx);
    const bool top_is_circle = cy + s<y1, bottom_is_circle = cy - s> y0;
    // Here the strip's rectangle part lies wholly above or below the disc, and top − bottom would
    // give a wrong, possibly negative, area.
    if (std::min(y1, cy + s) <= std::max(y0, cy - s)) continue;
    // Both bounds are integrated from y = 0, so their difference is the area. A unit pixel deep
    // inside the disc has straight bounds and gives y1 − y0 = 1.
    const double top = top_is_circle ? cy * (b - a) + chord : y1 * (b - a);
    const double bottom = bottom_is_circle ? cy * (b - a) - chord : y0 * (b - a);
    area += top - bottom;
  }
  return area;
}

TEST(DistanceFieldSmoothMask, ADrawnDiscMeasuresWithinATenthOfATexel) {
  // Each disc lies wholly inside the 64 × 64 image (the largest reaches 32.3 + 20 = 52.3), so the
  // border cuts no edge.
  struct Disc {
    double cx, cy, r;
  } discs[] = {{32.3, 31.7, 20}, {20.5, 24.25, 7.6}, {33, 30, 12.8}};
  struct Method {
    SdfMethod method;
    // The largest error allowed, in output texels, over the three discs together.
    double bound;
  } methods[] = {{SdfMethod::Exact, 0.15}, {SdfMethod::Antialiased, 0.1}};
  for (const Method& m : methods) {
    double worst = 0;
    for (const Disc& d : discs) {
      const Bytes img = alpha_image(64, 64, [&](std::uint32_t x, std::uint32_t y) {
        const double a = disc_area(d.cx, d.cy, d.r, x, y, x + 1.0, y + 1.0);
        // Rounding to 8 bits moves the coverage by up to half of 1/255, so the measured error
        // includes that loss.
        return std::uint8_t(std::lround(a * 255));
      });
      SdfSettings s;
      s.method = m.method;
      const DistanceField f = field_of(img, 64, 64, s);
      for (std::uint32_t y = 0; y < 64; ++y) {
        for (std::uint32_t x = 0; x < 64; ++x) {
          // The true signed distance at the texel's centre, positive inside like the field.
          const double want = d.r - std::hypot(x + 0.5 - d.cx, y + 0.5 - d.cy);
          // Only texels within 2 of the circle are judged; the bounds say nothing about those
          // further away.
          if (std::fabs(want) > 2) continue;
          worst = std::max(worst, std::fabs(double(f.values[y * 64 + x]) - want));
        }
      }
    }
    std::printf("disc, %s: largest error %.4f output texel\n", m.method == SdfMethod::Exact ? "exact" : "antialiased",
                worst);
    RecordProperty(m.method == SdfMethod::Exact ? "exact_max_error" : "antialiased_max_error", std::to_string(worst));
    EXPECT_LE(worst, m.bound);
  }
}

DistanceField ramp_field(std::vector<float> values) {
  DistanceField f;
  // The size is read before `values` is moved from; the other order would leave the width
  // unspecified.
  f.width = values.size();
  f.height = 1;
  f.values = std::move(values);
  return f;
}

TEST(QuantizeDistanceField, LevelsSpreadsAndEdge) {
  SdfSettings s;
  // With edge 0.5 and both spreads 4, a distance d maps to 0.5 + d / 8, held to 0..1 and scaled by
  // 255: 0 gives 127.5, so 128, and 2 gives 191.25, so 191. ±40 saturate and NaN becomes 0.
  const GreyField g = quantize_distance_field(ramp_field({0, 4, -4, 2, -2, 40, -40, NAN}), s);
  EXPECT_EQ(g.samples, (std::vector<std::uint16_t>{128, 255, 0, 191, 64, 255, 0, 0}));
  EXPECT_FALSE(g.sixteen_bit);
  EXPECT_EQ(g.width, 8u);

  // Sixteen levels on 8 bits: every sample is a multiple of 17, all of them reached.
  std::vector<float> ramp;
  for (int i = -400; i <= 400; ++i) ramp.push_back(float(i) / 100);
  // Sixteen levels leave 15 steps, and 255 / 15 = 17.
  s.levels = 16;
  std::set<std::uint16_t> seen;
  for (std::uint16_t v : quantize_distance_field(ramp_field(ramp), s).samples) seen.insert(v);
  std::set<std::uint16_t> want;
  for (int i = 0; i < 16; ++i) want.insert(std::uint16_t(17 * i));
  EXPECT_EQ(seen, want);

  // 1 and 300 levels mean all 256; Plane is quantised as 8-bit with the settings' levels.
  for (std::uint32_t levels : {0u, 1u, 300u}) {
    s.levels = levels;
    // −0.5 maps to 0.4375, and 0.4375 × 255 = 111.6 rounds to 112; a coarser set of levels would
    // show another number.
    EXPECT_EQ(quantize_distance_field(ramp_field({-0.5f}), s).samples[0], 112) << levels;
  }
  s.levels = 4;
  s.output = SdfOutput::Plane;
  // Four levels are 85 apart: 0.4375 × 3 = 1.3 rounds to level 1, and 0.6875 × 3 = 2.06 to level
  // 2.
  EXPECT_EQ(quantize_distance_field(ramp_field({-0.5f, 1.5f}), s).samples, (std::vector<std::uint16_t>{85, 170}));

  s = SdfSettings{};
  s.output = SdfOutput::Grey16;
  // The same mapping scaled by 65535: distance 1 gives 0.625, which is 40959.4 and rounds down.
  const GreyField wide = quantize_distance_field(ramp_field({0, 4, -4, 1}), s);
  EXPECT_TRUE(wide.sixteen_bit);
  EXPECT_EQ(wide.samples, (std::vector<std::uint16_t>{32768, 65535, 0, 40959}));
  s.levels = 3;
  // The middle one of three levels is half of 65535, rounded up to 32768.
  EXPECT_EQ(quantize_distance_field(ramp_field({0, 4, -4}), s).samples, (std::vector<std::uint16_t>{32768, 65535, 0}));

  // Edge 0: nothing at or below the edge rises above 0 and the inside ramp starts there; edge 1:
  // the outside ramp ends at the edge.
  s = SdfSettings{};
  // With the edge at 0 the inside has the whole range: 2 of 4 is 0.5, so 128.
  s.edge = 0;
  EXPECT_EQ(quantize_distance_field(ramp_field({0, -3, 2, 4}), s).samples,
            (std::vector<std::uint16_t>{0, 0, 128, 255}));
  s.edge = 1;
  EXPECT_EQ(quantize_distance_field(ramp_field({0, 3, -2, -4}), s).samples,
            (std::vector<std::uint16_t>{255, 255, 128, 0}));
  s.edge = 7;  // clamped to 1
  EXPECT_EQ(quantize_distance_field(ramp_field({-2}), s).samples[0], 128);
}

TEST(PlaneLevels, OneTexelEachSideOfTheEdgeWhateverTheSpreads) {
  // A straight edge after four of eight columns (hard mask): distances 3.5 … −3.5.
  std::vector<float> coverage;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) coverage.push_back(x < 4 ? 1.0f : 0.0f);
  struct Case {
    std::uint8_t bits;
    Bytes want;
  } cases[] = {
      {0, {1, 1, 1, 1, 0, 0, 0, 0}}, {1, {1, 1, 1, 1, 0, 0, 0, 0}}, {2, {3, 3, 3, 2, 1, 0, 0, 0}},
      {3, {7, 7, 7, 5, 2, 0, 0, 0}}, {5, {7, 7, 7, 5, 2, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SdfSettings s;
    s.mask = SdfMask::Hard;
    s.plane_bits = c.bits;
    // None of these may reach the plane: the spreads, edge and levels would change its values, the
    // padding and width its size.
    s.inside = 100, s.outside = 0.1, s.edge = 0.9, s.levels = 5, s.padding = 9, s.width = 3;
    const PlaneLevels p = plane_levels(coverage, 8, 2, s, 8, 2);
    EXPECT_EQ(p.field.width, 8u);
    EXPECT_EQ(p.field.height, 2u);
    // The two rows of coverage are equal, so the first one is compared.
    EXPECT_EQ(Bytes(p.levels.begin(), p.levels.begin() + 8), c.want) << int(c.bits);
  }
}

TEST(RenderSdfPreview, AlphaTestAtTheThresholdSmoothedBySoftness) {
  const std::vector<float> v{0, 1};
  // Zoom 2 samples at −0.25, 0.25, 0.75 and 1.25: clamped, a quarter, three quarters, clamped.
  const RgbaImage hard = render_sdf_preview(v, 2, 1, 2, 0.5f, 0);
  // These must hold before the loop below indexes the pixels as four columns by two rows.
  ASSERT_EQ(hard.width, 4u);
  ASSERT_EQ(hard.height, 2u);
  const Bytes bg{24, 26, 32, 255}, fg{240, 240, 240, 255};
  for (std::size_t y = 0; y < 2; ++y)
    for (std::size_t x = 0; x < 4; ++x)
      EXPECT_EQ(Bytes(hard.pixels.begin() + std::ptrdiff_t((y * 4 + x) * 4),
                      hard.pixels.begin() + std::ptrdiff_t((y * 4 + x) * 4 + 4)),
                x < 2 ? bg : fg)
          << x << "," << y;

  // Softness 0 on a wide ramp shows only the two colours; zoom 0 counts as 1.
  std::vector<float> ramp(64);
  // Values run from −4 to 3.875 and meet the threshold 0 exactly at index 32, so both colours must
  // occur.
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / 8 - 4;
  const RgbaImage two = render_sdf_preview(ramp, 8, 8, 0, 0, 0);
  ASSERT_EQ(two.width, 8u);
  std::set<std::vector<std::uint8_t>> colours;
  for (std::size_t i = 0; i < two.pixels.size(); i += 4)
    colours.insert({two.pixels.begin() + std::ptrdiff_t(i), two.pixels.begin() + std::ptrdiff_t(i + 4)});
  EXPECT_EQ(colours, (std::set<std::vector<std::uint8_t>>{bg, fg}));

  // With softness the threshold itself is half way: round(24 + 216 / 2), round(26 + 214 / 2).
  const RgbaImage soft = render_sdf_preview(std::vector<float>{0.25f}, 1, 1, 1, 0.25f, 0.5f);
  // Blue follows the same way: 32 + 208 / 2 = 136.
  EXPECT_EQ(soft.pixels, (Bytes{132, 133, 136, 255}));
  // The two values are the threshold ∓ the softness, the ends of the blend, where the plain
  // colours are reached. At zoom 1 each pixel samples a texel's centre, so the neighbours do not
  // mix.
  const RgbaImage edge = render_sdf_preview(std::vector<float>{-0.25f, 0.75f}, 2, 1, 1, 0.25f, 0.5f);
  EXPECT_EQ(edge.pixels, (Bytes{24, 26, 32, 255, 240, 240, 240, 255}));
}

TEST(GreyFieldToRgba, SixteenBitsShowTheHighByte) {
  // 0x1234 shows 0x12, while 0xFF has a high byte of 0 and turns black; read as 8-bit below, the
  // same 0xFF is white.
  EXPECT_EQ(grey_field_to_rgba(GreyField{{0x1234, 0xFF}, 2, 1, true}), (Bytes{0x12, 0x12, 0x12, 255, 0, 0, 0, 255}));
  EXPECT_EQ(grey_field_to_rgba(GreyField{{0x34, 0xFF}, 2, 1, false}),
            (Bytes{0x34, 0x34, 0x34, 255, 0xFF, 0xFF, 0xFF, 255}));
}

}  // namespace
}  // namespace sdf
