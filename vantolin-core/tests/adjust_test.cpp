// Tests of the colour grade and of the darkening by baked AO and zenith maps.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-core/image/adjust.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the colour grade on single pixels and palettes, then the darkening by baked maps on a
// three-pixel image. This helper builds the grade settings: it enables a default AdjustSettings
// and lets the callback change fields, so a case states just what differs from the defaults. The
// tables run each case under its name. The tests share no state, and the last one expects the
// process to stop.
AdjustSettings on(const std::function<void(AdjustSettings&)>& change) {
  AdjustSettings a;
  a.enabled = true;
  change(a);
  return a;
}

TEST(Adjust, GradeOfOnePixel) {
  struct Case {
    std::string name;
    AdjustSettings adjust;
    Bytes in, out;
  };
  // Worked values: tint #800000 at full strength takes red 100 to 100 * 128 / 255 = 50.2, stored
  // as 50. Saturation 0 turns pure red into 0.2126 * 255 = 54.2, so 54. With saturation 2 the grey
  // of (200, 100, 100) is 121.26; red goes to 278.7 and is clamped to 255, green to 78.7 and is
  // stored as 79. Alpha comes back unchanged in every row.
  const Case cases[] = {
      {"tint #ff0000 at 1",
       on([](auto& a) { a.tint = "#ff0000", a.tintStrength = 1; }),
       {100, 150, 200, 255},
       {100, 0, 0, 255}},
      {"tint #ff0000 at 0.5",
       on([](auto& a) { a.tint = "#ff0000", a.tintStrength = 0.5; }),
       {100, 150, 200, 255},
       {100, 75, 100, 255}},
      {"tint text trimmed, no #, upper case",
       on([](auto& a) { a.tint = "\t FF0000\xC2\xA0", a.tintStrength = 1; }),
       {100, 150, 200, 255},
       {100, 0, 0, 255}},
      {"tint strength above 1 counts as 1",
       on([](auto& a) { a.tint = "#800000", a.tintStrength = 3; }),
       {100, 150, 200, 255},
       {50, 0, 0, 255}},
      {"contrast -1 gives mid grey", on([](auto& a) { a.contrast = -1; }), {3, 250, 77, 9}, {128, 128, 128, 9}},
      {"contrast 1 stretches 191 to 255 and 64 to 0",
       on([](auto& a) { a.contrast = 1; }),
       {191, 64, 0, 255},
       {255, 0, 0, 255}},
      {"contrast below -1 counts as -1", on([](auto& a) { a.contrast = -5; }), {3, 250, 77, 9}, {128, 128, 128, 9}},
      {"saturation 0 gives Rec. 709 grey", on([](auto& a) { a.saturation = 0; }), {255, 0, 0, 255}, {54, 54, 54, 255}},
      {"negative saturation counts as 0", on([](auto& a) { a.saturation = -2; }), {255, 0, 0, 255}, {54, 54, 54, 255}},
      {"saturation 2 pushes away from grey",
       on([](auto& a) { a.saturation = 2; }),
       {200, 100, 100, 255},
       {255, 79, 79, 255}},
      {"brightness 1 gives white", on([](auto& a) { a.brightness = 1; }), {0, 90, 255, 1}, {255, 255, 255, 1}},
      {"brightness -1 gives black", on([](auto& a) { a.brightness = -1; }), {0, 90, 255, 200}, {0, 0, 0, 200}},
      {"a tint of three digits runs as white",
       on([](auto& a) { a.tint = "#f00", a.tintStrength = 1; }),
       {100, 150, 200, 255},
       {100, 150, 200, 255}},
      {"a tint of eight digits runs as white",
       on([](auto& a) { a.tint = "#ff0000ff", a.tintStrength = 1; }),
       {100, 150, 200, 255},
       {100, 150, 200, 255}},
      {"alpha 0 keeps its bytes",
       on([](auto& a) { a.brightness = 1, a.saturation = 0; }),
       {10, 20, 30, 0},
       {10, 20, 30, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = adjust_pixels(c.in, c.adjust);
    // ASSERT leaves the test here when there is no result, before the next line dereferences it.
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, c.out);
  }
}

TEST(Adjust, NeutralAndOffGradesGiveNothing) {
  struct Case {
    std::string tint;
    double strength;
    bool neutral;
  };
  // White is recognised after trimming, in either letter case and with at most one '#'. Strength 0
  // is neutral whatever the tint. Texts of another form, such as "#fff", are not neutral even
  // though they leave the pixel as it is.
  const Case cases[] = {
      {"#ffffff", 0.5, true},   {"FFFFFF", 1, true},       {" #FfFfFf\n", 1, true}, {"#ff0000", 0, true},
      {"#fff", 0.5, false},     {"#ffffffff", 0.5, false}, {"white", 0.5, false},   {"#fffffe", 0.5, false},
      {"##ffffff", 0.5, false}, {"", 0.5, false},
  };
  const Bytes pixel = {1, 2, 3, 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tint);
    const AdjustSettings a = on([&](auto& s) { s.tint = c.tint, s.tintStrength = c.strength; });
    EXPECT_EQ(adjust_is_neutral(a), c.neutral);
    // Not neutral is not a change: an unreadable tint is white, so the pixel comes back as it was.
    const auto out = adjust_pixels(pixel, a);
    // An empty result means "nothing to do", which differs from a result equal to the input.
    EXPECT_EQ(out.has_value(), !c.neutral);
    if (out) {
      EXPECT_EQ(*out, pixel);
    }
  }
  // Each change moves one field off its default, which is enough to end neutrality. The same
  // settings with enabled cleared must give no result for pixels or palettes.
  for (auto change : std::vector<std::function<void(AdjustSettings&)>>{[](auto& a) { a.brightness = 0.1; },
                                                                       [](auto& a) { a.contrast = -0.1; },
                                                                       [](auto& a) { a.saturation = 0.9; }}) {
    AdjustSettings a = on(change);
    EXPECT_FALSE(adjust_is_neutral(a));
    a.enabled = false;
    EXPECT_FALSE(adjust_pixels(pixel, a).has_value());
    EXPECT_FALSE(adjust_palette(pixel, a, false, 0).has_value());
  }
}

TEST(Adjust, PaletteKeepsItsTransparentEntry) {
  // Four RGBA entries with alpha 0, 255, 128 and 0.
  const Bytes palette = {0, 0, 0, 0, 10, 20, 30, 255, 40, 50, 60, 128, 70, 80, 90, 0};
  // Full brightness turns every graded colour to 255, which shows plainly which entries were
  // touched.
  const AdjustSettings bright = on([](auto& a) { a.brightness = 1; });
  // With the flag true, entry 2 keeps its colour although its alpha is 128. Entries 0 and 3 stay
  // as they are for their alpha of 0.
  EXPECT_EQ(*adjust_palette(palette, bright, true, 2),
            (Bytes{0, 0, 0, 0, 255, 255, 255, 255, 40, 50, 60, 128, 70, 80, 90, 0}));
  // With the flag false the index 2 has no effect, and entry 2 is graded like entry 1.
  EXPECT_EQ(*adjust_palette(palette, bright, false, 2),
            (Bytes{0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 128, 70, 80, 90, 0}));
}

TEST(BakedMaps, DarkenByZenithAndAo) {
  struct Case {
    std::string name;
    std::optional<Bytes> ao, zenith;
    double ao_strength, zenith_strength, zenith_reach;
    Bytes expected;  // the red byte of each pixel, all starting at 200
  };
  // An AO byte of 51 is 0.2: at full strength 200 becomes 40, at half strength the factor is 1 -
  // 0.5 * 0.8 = 0.6, giving 120. With a zenith factor of 0.5 on top, 200 * 0.6 * 0.5 = 60. Zenith
  // bytes map to -1..1, so 13 is about -0.898, just above the -0.9 limit, and stays untouched.
  const Case cases[] = {
      {"reach 1: up-facing 1, down-facing 1 - strength, level halfway",
       std::nullopt,
       Bytes{255, 0, 128},
       1,
       0.5,
       1,
       {200, 100, 150}},
      {"reach 0: the upper half untouched", std::nullopt, Bytes{255, 128, 0}, 1, 0.5, 0, {200, 200, 100}},
      {"reach beyond -0.9 counts as -0.9", std::nullopt, Bytes{255, 13, 0}, 1, 1, -5, {200, 200, 0}},
      {"AO at full strength", Bytes{255, 0, 51}, std::nullopt, 1, 0.5, 1, {200, 0, 40}},
      {"AO at half strength", Bytes{255, 0, 51}, std::nullopt, 0.5, 0.5, 1, {200, 100, 120}},
      {"AO strength 0 changes nothing", Bytes{255, 0, 51}, std::nullopt, 0, 0.5, 1, {200, 200, 200}},
      {"both multiply", Bytes{0, 0, 51}, Bytes{255, 0, 0}, 0.5, 0.5, 1, {100, 50, 60}},
      {"neither plane", std::nullopt, std::nullopt, 1, 1, 1, {200, 200, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last pixel is transparent: darkened all the same, its alpha kept.
    const Bytes pixels = {200, 200, 200, 255, 200, 100, 50, 7, 200, 200, 200, 0};
    // These spans view the vectors inside the case, which outlives the call.
    std::optional<std::span<const std::uint8_t>> ao, zenith;
    if (c.ao) ao = *c.ao;
    if (c.zenith) zenith = *c.zenith;
    const Bytes out = apply_baked_maps(pixels, ao, zenith, c.ao_strength, c.zenith_strength, c.zenith_reach);
    ASSERT_EQ(out.size(), pixels.size());
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(out[i * 4], c.expected[i]) << "pixel " << i;
      EXPECT_EQ(out[i * 4 + 3], pixels[i * 4 + 3]);
    }
  }
}

TEST(BakedMapsDeathTest, APlaneShorterThanTheImageStops) {
  // The threadsafe style runs the test binary again for the dying statement instead of continuing
  // in a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Twelve bytes are three pixels, so a plane of two bytes lacks one.
  const Bytes pixels(12, 100), short_plane(2, 0);
  EXPECT_DEATH(apply_baked_maps(pixels, short_plane, std::nullopt, 1, 1, 1), "shorter than the image");
}

}  // namespace
}  // namespace vantolin::core
