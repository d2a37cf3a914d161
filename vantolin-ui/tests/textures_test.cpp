// Tests of fitting an image to the renderer's texture limit before it is loaded.
#include "vantolin-ui/textures/textures.h"

#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/tests/fake_textures.h"

namespace vantolin::ui {
namespace {

TEST(TextureShrink, TheSmallestWholeFactorThatFits) {
  struct Case {
    std::uint32_t width, height, max, factor;
  };
  const Case cases[] = {
      {16384, 16384, 16384, 1}, {16385, 1, 16384, 2}, {20000, 8, 16384, 2}, {8, 20000, 16384, 2},
      {49153, 100, 16384, 4},   {1, 1, 1, 1},         {5, 3, 0, 5},         {0, 0, 16, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(texture_shrink_factor(c.width, c.height, c.max), c.factor)
        << c.width << "×" << c.height << " in " << c.max;
}

TEST(TextureShrink, BoxesAverageByCoverageAndTheEdgeBoxesTakeWhatIsLeft) {
  // 3×2 by 2: a full box and a half box on the top row only (the height rounds up to 1).
  const std::vector<std::uint8_t> rgba = {
      255, 0, 0, 255, 0, 0, 0, 0, 10, 20, 30, 255,  //
      0,   0, 0, 0,   0, 0, 0, 0, 30, 40, 50, 255,
  };
  const std::vector<std::uint8_t> out = box_shrink_rgba(rgba, 3, 2, 2);
  // Three clear pixels do not darken the red one; they only thin its alpha (255 / 4).
  EXPECT_EQ(out, (std::vector<std::uint8_t>{255, 0, 0, 64, 20, 30, 40, 255}));
  // A box with nothing opaque stays clear black.
  EXPECT_EQ(box_shrink_rgba(std::vector<std::uint8_t>(4 * 4, 0), 2, 2, 2), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(LoadTexture, ShrinksToThePortsLimitAndRefusesWhatCannotBeShown) {
  testing::FakeTexturePort port;
  port.limit = 4;
  const std::vector<std::uint8_t> wide(10 * 2 * 4, 128);
  const std::optional<Texture> shown = load_texture(&port, "after-1", 10, 2, wide, TextureSampling{.linear = false});
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width, 4u);  // by 3: 10 → 4, 2 → 1
  EXPECT_EQ(shown->height, 1u);
  ASSERT_EQ(port.loaded.size(), 1u);
  EXPECT_EQ(port.loaded[0].name, "after-1");
  EXPECT_EQ(port.loaded[0].bytes, 4u * 1u * 4u);
  EXPECT_FALSE(port.loaded[0].sampling.linear);

  EXPECT_FALSE(load_texture(nullptr, "x", 10, 2, wide, {}));
  EXPECT_FALSE(load_texture(&port, "x", 0, 2, wide, {}));
  EXPECT_FALSE(load_texture(&port, "x", 10, 3, wide, {}));  // a buffer short of the size
  EXPECT_EQ(port.loaded.size(), 1u);
}

}  // namespace
}  // namespace vantolin::ui
