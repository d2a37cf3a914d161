// Tests of the capture crop: the region taken, the budget, and the magnified pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "vantolin-core/image/capture.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every pixel tells where it is: (x low, x high, y low, y high).
Bytes coordinates(std::uint64_t w, std::uint64_t h) {
  // Four bytes a pixel, row by row. x and y each take two bytes, so positions up to 65535 stay
  // distinct; a picture 1000 wide needs the high byte, as x 700 is stored as 188, 2.
  Bytes out(w * h * 4);
  for (std::uint64_t y = 0; y < h; ++y) {
    for (std::uint64_t x = 0; x < w; ++x) {
      std::uint8_t* p = out.data() + (y * w + x) * 4;
      p[0] = std::uint8_t(x), p[1] = std::uint8_t(x >> 8), p[2] = std::uint8_t(y), p[3] = std::uint8_t(y >> 8);
    }
  }
  return out;
}

// Each output pixel must be the source pixel under it: (x0 + j / s, y0 + i / s).
void expect_blocks(const CaptureRegion& r) {
  // The size comes first because the loops below read through a raw pointer. A failed ASSERT
  // leaves only this helper, so the caller goes on to its next case.
  ASSERT_EQ(r.pixels.size(), r.width * r.height * 4);
  for (std::uint64_t i = 0; i < r.height; ++i) {
    for (std::uint64_t j = 0; j < r.width; ++j) {
      const std::uint8_t* p = r.pixels.data() + (i * r.width + j) * 4;
      // Integer division repeats each source pixel scale times: at scale 4 with r.x 10, columns 0
      // to 3 must show x 10 and column 4 shows x 11.
      const std::uint64_t x = r.x + j / r.scale, y = r.y + i / r.scale;
      // The shift binds tighter than the or, so this joins the low byte with the high byte moved
      // up by 8.
      ASSERT_EQ(p[0] | p[1] << 8, x) << j << "," << i;
      ASSERT_EQ(p[2] | p[3] << 8, y) << j << "," << i;
    }
  }
}

TEST(CropScaleCapture, RegionBudgetAndFactor) {
  // Converting a NaN to an integer is undefined in C++, so the NaN rows pin down which value each
  // option must become instead.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A row holds the picture size and the options, then the expected region in source pixels, the
  // factor, the output size and the flag. capped tells that the budget cut the region, not that
  // the factor was lowered: scale 1000 on one pixel drops to 768 and still expects false.
  struct Case {
    std::string name;
    std::uint64_t w, h;
    CaptureOptions options;
    std::uint64_t x, y, rw, rh, scale, out_w, out_h;
    bool capped;
  };
  // Budget divided by factor gives the largest region side: 768 / 4 = 192. Where x and y are not
  // given, the cut region is centred and rounded down: (300 - 192) / 2 = 54, and (50 - 1) / 2 =
  // 24.
  const Case cases[] = {
      {"no options on 1000x600: cut to 768 around the centre", 1000, 600, {}, 116, 0, 768, 600, 1, 768, 600, true},
      {"no options on 300x200: the whole picture", 300, 200, {}, 0, 0, 300, 200, 1, 300, 200, false},
      {"scale 4 on a 100x50 region at (10, 20)",
       300,
       200,
       {.x = 10, .y = 20, .w = 100, .h = 50, .scale = 4},
       10,
       20,
       100,
       50,
       4,
       400,
       200,
       false},
      {"scale 4 allows 192 source pixels a side", 300, 300, {.scale = 4}, 54, 54, 192, 192, 4, 768, 768, true},
      {"scale 0.5 counts as 1", 20, 10, {.scale = 0.5}, 0, 0, 20, 10, 1, 20, 10, false},
      {"max 5 is a budget of 16", 100, 40, {.max = 5}, 42, 12, 16, 16, 1, 16, 16, true},
      {"scale 1000 never exceeds the budget",
       50,
       50,
       {.x = 7, .y = 9, .w = 1, .h = 1, .scale = 1000},
       7,
       9,
       1,
       1,
       768,
       768,
       768,
       false},
      {"a huge scale and a small budget", 50, 50, {.scale = 1e300, .max = 20}, 24, 24, 1, 1, 20, 20, 20, true},
      {"x beyond the right edge takes the last column", 30, 20, {.x = 99}, 29, 0, 1, 20, 1, 1, 20, false},
      {"w 0 is one pixel wide", 30, 20, {.x = 3, .w = 0}, 3, 0, 1, 20, 1, 1, 20, false},
      {"negative corners are 0, too-large extents reach the edge",
       30,
       20,
       {.x = -5, .y = -1, .w = 1e9, .h = 400},
       0,
       0,
       30,
       20,
       1,
       30,
       20,
       false},
      {"NaN corners take the last pixel; NaN extents the rest",
       30,
       20,
       {.x = nan, .y = nan, .w = nan, .h = nan},
       29,
       19,
       1,
       1,
       1,
       1,
       1,
       false},
      {"NaN scale and budget take the least", 30, 20, {.scale = nan, .max = nan}, 7, 2, 16, 16, 1, 16, 16, true},
      {"fractions are floored",
       30,
       20,
       {.x = 2.9, .y = 3.99, .w = 4.5, .h = 2.2, .scale = 2.7},
       2,
       3,
       4,
       2,
       2,
       8,
       4,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes pixels = coordinates(c.w, c.h);
    const CaptureRegion r = crop_scale_capture(pixels, c.w, c.h, c.options);
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.region_width, c.rw);
    EXPECT_EQ(r.region_height, c.rh);
    EXPECT_EQ(r.scale, c.scale);
    EXPECT_EQ(r.width, c.out_w);
    EXPECT_EQ(r.height, c.out_h);
    EXPECT_EQ(r.capped, c.capped);
    // The block check trusts the region's own x, y and scale, so the comparisons above are needed
    // to tie those to the expected values.
    expect_blocks(r);
  }
}

// With no pixels there is no last column to fall back on, so the rule that a region keeps at least
// one pixel gives way to an empty result.
TEST(CropScaleCapture, EmptyPictureGivesAnEmptyCapture) {
  const CaptureRegion r = crop_scale_capture({}, 0, 0, {.x = 3, .w = 5, .scale = 2});
  EXPECT_EQ(r.width, 0u);
  EXPECT_EQ(r.height, 0u);
  EXPECT_TRUE(r.pixels.empty());
}

}  // namespace
}  // namespace vantolin::core
