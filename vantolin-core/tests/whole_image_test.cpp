// Tests of the whole-image resize and of the settings that keep an image's own palette.
#include "vantolin-core/image/pipeline/whole_image.h"

#include <gtest/gtest.h>

#include "vantolin-core/image/pipeline/pipeline.h"
#include "vantolin-core/tests/pipeline_fixture.h"

namespace vantolin::core {
namespace {

TEST(ResizeRgba, TheSameSizeReturnsTheVeryPixels) {
  auto sprite = testing::soft_disc(64, 64);
  // Taken before the move: an equal address afterwards shows that the buffer itself was handed
  // through, not an equal copy.
  const std::uint8_t* data = sprite.rgba.data();
  auto out = resize_rgba(std::move(sprite.rgba), 64, 64, 64, 64);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(out->data(), data);
}

TEST(ResizeRgba, ShrinksThroughThePrefilteredLanczosPath) {
  const auto sprite = testing::soft_disc(512, 512);
  // Passed without a move, so the sprite's pixels remain for the pipeline run and the second
  // resize below.
  auto out = resize_rgba(sprite.rgba, 512, 512, 64, 64);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(out->size(), 64u * 64u * 4u);
  // The same as the default pipeline with only the resize on, which takes the box pre-shrink.
  Settings s;
  s.palette.enabled = false;
  s.resize.enabled = true;
  s.resize.width = s.resize.height = 64;
  PipelineCache cache(sprite.rgba, 512, 512);
  auto run = run_image_pipeline(cache, s);
  ASSERT_TRUE(run.ok());
  // Without this check the byte comparison could pass with both sides on another path.
  EXPECT_TRUE(run->prefiltered);
  EXPECT_EQ(*out, *run->image);
  // The sides scale independently: a square source becomes 3 × 200, with no aspect ratio kept.
  auto wide = resize_rgba(sprite.rgba, 512, 512, 3, 200);
  ASSERT_TRUE(wide.ok());
  EXPECT_EQ(wide->size(), 3u * 200u * 4u);
}

TEST(SettingsForPalette, ImportsThePaletteAndPicksTheAlphaMode) {
  using Bytes = std::vector<std::uint8_t>;
  struct Case {
    const char* what;
    Bytes palette;
    AlphaMode mode;
    std::vector<std::string> colours;
  };
  // Binary holds while no entry is partly clear and at most one is fully clear; otherwise the mode
  // is Full. Opaque colours take six hex digits and the others eight: 10, 20, 30, 128 gives
  // #0a141e80. A second clear entry keeps its own colour, as #09090900 shows.
  const Case cases[] = {
      {"three entries, one fully clear",
       {255, 0, 0, 255, 0, 0, 0, 0, 1, 2, 3, 255},
       AlphaMode::Binary,
       {"#ff0000", "#00000000", "#010203"}},
      {"two partly clear", {10, 20, 30, 128, 40, 50, 60, 64}, AlphaMode::Full, {"#0a141e80", "#28323c40"}},
      {"one partly clear", {10, 20, 30, 128, 255, 255, 255, 255}, AlphaMode::Full, {"#0a141e80", "#ffffff"}},
      {"two fully clear", {0, 0, 0, 0, 9, 9, 9, 0}, AlphaMode::Full, {"#00000000", "#09090900"}},
      {"all opaque", {1, 1, 1, 255}, AlphaMode::Binary, {"#010101"}},
  };
  for (const Case& c : cases) {
    const Settings s = settings_for_palette(30, 20, c.palette);
    EXPECT_EQ(s.alpha.mode, c.mode) << c.what;
    EXPECT_TRUE(s.palette.enabled);
    EXPECT_EQ(s.palette.source, PaletteSource::Imported);
    // The size counts entries of four bytes, so 12 bytes give 3.
    EXPECT_EQ(s.palette.size, double(c.palette.size() / 4));
    EXPECT_EQ(s.palette.fixedColors, c.colours) << c.what;
    EXPECT_EQ(s.resize.width, 30);
    EXPECT_EQ(s.resize.height, 20);
    // The image's dimensions are recorded, but resizing stays off.
    EXPECT_FALSE(s.resize.enabled);
  }
  // With no usable palette only the dimensions differ from the defaults; three bytes count the
  // same as no palette.
  Settings defaults;
  defaults.resize.width = 30;
  defaults.resize.height = 20;
  EXPECT_EQ(settings_for_palette(30, 20, std::nullopt), defaults);
  EXPECT_EQ(settings_for_palette(30, 20, Bytes{1, 2, 3}), defaults);  // not one whole entry
}

}  // namespace
}  // namespace vantolin::core
