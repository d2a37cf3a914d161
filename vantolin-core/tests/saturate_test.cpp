// Tests of palette saturation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "vantolin-core/image/colour/oklab.h"
#include "vantolin-core/image/quantize/saturate.h"
#include "vantolin-core/image/quantize/weight.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Sets the overall factor and leaves the other parameters at their defaults, which the neutral
// test below shows to change nothing.
SaturateParams global(double factor) {
  SaturateParams p;
  p.saturate = factor;
  return p;
}

TEST(SaturatePalette, NeutralFactorsCopyTheBytes) {
  const Bytes palette = {10, 200, 30, 255, 1, 2, 3, 0, 90, 80, 70, 128};
  // The comparison is exact, so neutral factors must not send colours through Oklab and back in a
  // way that shifts a byte.
  EXPECT_EQ(saturate_palette(palette, SaturateParams{}, true, 1), palette);
}

TEST(SaturatePalette, ZeroGivesTheGreyOfTheSameLightness) {
  const Bytes palette = {200, 60, 40, 255, 30, 90, 220, 255};
  // A negative factor must act as 0. Taken literally, it would turn colours to the opposite hue.
  for (double factor : {0.0, -3.0}) {
    const Bytes out = saturate_palette(palette, global(factor), false, 0);
    for (int e = 0; e < 2; ++e) {
      const std::uint8_t* c = out.data() + e * 4;
      EXPECT_NEAR(c[0], c[1], 1);
      EXPECT_NEAR(c[1], c[2], 1);
      // Equal channels alone would accept a grey of the wrong brightness, so the Oklab lightness
      // is compared as well, with room for rounding to 8 bits.
      EXPECT_NEAR(srgb8_to_oklab(c[0], c[1], c[2]).L,
                  srgb8_to_oklab(palette[e * 4], palette[e * 4 + 1], palette[e * 4 + 2]).L, 0.005);
    }
  }
}

TEST(SaturatePalette, GreysAndTransparentEntriesStay) {
  // Exact grey (chroma 0), the transparent entry, an alpha-0 entry, then a coloured entry.
  const Bytes palette = {255, 255, 255, 255, 200, 50, 50, 0, 50, 200, 50, 0, 200, 50, 50, 255};
  const Bytes out = saturate_palette(palette, global(0.5), true, 1);
  // Twelve bytes are the first three entries. Entry 2 is not the transparent index, so its alpha
  // of 0 is what protects it.
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 12), Bytes(palette.begin(), palette.begin() + 12));
  EXPECT_NE(Bytes(out.begin() + 12, out.end()), Bytes(palette.begin() + 12, palette.end()));
  // Without a transparent entry the index means nothing; alpha 0 alone still protects.
  const Bytes kept = saturate_palette(palette, global(0.5), false, 3);
  EXPECT_NE(Bytes(kept.begin() + 12, kept.end()), Bytes(palette.begin() + 12, palette.end()));
}

TEST(SaturatePalette, PartlyTransparentEntriesKeepTheirAlpha) {
  const Bytes out = saturate_palette(Bytes{200, 60, 40, 77}, global(0.0), false, 0);
  EXPECT_EQ(out[3], 77);
  EXPECT_NEAR(out[0], out[2], 1);
}

TEST(SaturatePalette, LargeFactorsStopAtTheGamutEdge) {
  const Bytes palette = {180, 90, 80, 255, 80, 120, 170, 255};
  const Bytes out = saturate_palette(palette, global(10), false, 0);
  for (int e = 0; e < 2; ++e) {
    const std::uint8_t* c = out.data() + e * 4;
    // A factor of 10 asks for more chroma than sRGB can show. Chroma is then expected to stop
    // where a channel reaches 0 or 255. Clipping the channels separately would also reach the edge
    // but could shift the hue, which the checks below catch.
    const bool at_edge = c[0] == 0 || c[0] == 255 || c[1] == 0 || c[1] == 255 || c[2] == 0 || c[2] == 255;
    EXPECT_TRUE(at_edge) << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
    // Hue and lightness stay (to rounding).
    const HueChroma before = oklab_hue_chroma(palette[e * 4], palette[e * 4 + 1], palette[e * 4 + 2]);
    const HueChroma after = oklab_hue_chroma(c[0], c[1], c[2]);
    EXPECT_NEAR(after.hue, before.hue, 0.05);
    EXPECT_GT(after.chroma, before.chroma * 1.5);
  }
}

TEST(SaturatePalette, FamilyFactorsFollowTheHueAndSpareNearGreys) {
  SaturateParams p;
  p.factors[0] = 0;  // red family to grey
  // The third entry, 129, 128, 128, leans towards red but has almost no chroma, so it must escape
  // the red factor. Blue belongs to another family, whose factor is still neutral.
  const Bytes palette = {255, 0, 0, 255, 0, 0, 255, 255, 129, 128, 128, 255};
  const Bytes out = saturate_palette(palette, p, false, 0);
  EXPECT_NEAR(out[0], out[1], 1);                                                           // red became grey
  EXPECT_EQ(Bytes(out.begin() + 4, out.end()), Bytes(palette.begin() + 4, palette.end()));  // blue, near-grey
}

}  // namespace
}  // namespace vantolin::core
