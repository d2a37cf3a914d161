// Tests of the keyed texture slot: one load per key, the old texture given back after the frame.
#include "vantolin-ui/textures/texture_slot.h"

#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/tests/fake_textures.h"

namespace vantolin::ui {
namespace {

using testing::FakeTexturePort;

TEST(TextureSlot, TheSameKeyKeepsTheFirstTextureAndANewKeyReloads) {
  FakeTexturePort port;
  TextureSlot slot;
  const std::vector<std::uint8_t> red(2 * 2 * 4, 200), blue(2 * 2 * 4, 40);
  const auto first = cached_texture(slot, &port, 7, "sheets-pack", red, 2, 2);
  ASSERT_TRUE(first);
  EXPECT_EQ(cached_texture(slot, &port, 7, "sheets-pack", blue, 2, 2)->id, first->id);
  ASSERT_EQ(port.loaded.size(), 1u);
  EXPECT_EQ(port.loaded[0].name, "sheets-pack");
  EXPECT_FALSE(port.loaded[0].sampling.linear);  // texels stay sharp squares when zoomed
  EXPECT_FALSE(port.loaded[0].sampling.mipmaps);
  EXPECT_FALSE(port.loaded[0].sampling.repeat);

  // Equal pixels under a new key load again; the old texture waits for the frame to be drawn.
  const auto second = cached_texture(slot, &port, 8, "sheets-pack", blue, 2, 2);
  ASSERT_TRUE(second);
  EXPECT_NE(second->id, first->id);
  EXPECT_EQ(port.loaded.size(), 2u);
  EXPECT_EQ(slot.key, 8u);
  EXPECT_FALSE(port.is_freed(first->id));
  port.frame_rendered();
  EXPECT_TRUE(port.is_freed(first->id));
  EXPECT_FALSE(port.is_freed(second->id));
}

TEST(TextureSlot, NothingLoadsWithoutAPortOrPixels) {
  TextureSlot slot;
  EXPECT_FALSE(cached_texture(slot, nullptr, 1, "sheets-split", std::vector<std::uint8_t>(4, 0), 1, 1));
  FakeTexturePort port;
  EXPECT_FALSE(cached_texture(slot, &port, 1, "sheets-split", {}, 0, 0));
  EXPECT_FALSE(slot.texture);
  // A later real load still happens for the same key.
  EXPECT_TRUE(cached_texture(slot, &port, 1, "sheets-split", std::vector<std::uint8_t>(4, 0), 1, 1));
}

}  // namespace
}  // namespace vantolin::ui
