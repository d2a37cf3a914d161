#include "vantolin-app/screenshot.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantolin::app {
namespace {

TEST(Screenshot, Unpremultiplies) {
  std::vector<std::uint8_t> px = {
      10,  20, 30, 0,    // transparent: kept
      10,  20, 30, 255,  // opaque: kept
      64,  32, 0,  128,  // half: doubled, rounded
      200, 1,  0,  100,  // clamps at 255
      1,   1,  1,  1,    // smallest alpha
  };
  unpremultiply_rgba(px);
  EXPECT_EQ(px, (std::vector<std::uint8_t>{10, 20,  30,  0, 10, 20,  30,  255, 128, 64,
                                           0,  128, 255, 3, 0,  100, 255, 255, 255, 1}));
}

}  // namespace
}  // namespace vantolin::app
