// Tests of sheet splitting: regions, joining, dropping, reading order, grid cells and cutting.
#include "vantolin-core/image/sheet_split/split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "vantolin-core/tests/sheet_fixture.h"

namespace vantolin::core {
namespace {

struct Sheet {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0, height = 0;

  Sheet(std::uint32_t w, std::uint32_t h) : pixels(std::size_t(w) * h * 4, 0), width(w), height(h) {}
  void set(std::uint32_t x, std::uint32_t y, std::uint8_t alpha = 255) {
    pixels[(std::size_t(y) * width + x) * 4 + 3] = alpha;
  }
  void fill(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint8_t alpha = 255) {
    for (std::uint32_t j = y; j < y + h; ++j) {
      for (std::uint32_t i = x; i < x + w; ++i) set(i, j, alpha);
    }
  }
  std::vector<FrameRect> frames(const SplitSettings& s) const { return find_sheet_frames(pixels, width, height, s); }
};

SplitSettings regions(std::uint32_t gap = 0, std::uint32_t min_size = 2) {
  SplitSettings s;
  s.gap = gap;
  s.minSize = min_size;
  return s;
}

SplitSettings grid(std::uint32_t cw, std::uint32_t ch) {
  SplitSettings s;
  s.mode = SplitMode::Grid;
  s.cellWidth = cw;
  s.cellHeight = ch;
  return s;
}

using Frames = std::vector<FrameRect>;

TEST(FindSheetFrames, SheetsThatDoNotMatchTheirSizeGiveNothing) {
  Sheet s(4, 4);
  s.fill(0, 0, 4, 4);
  for (const SplitSettings& settings : {regions(), grid(2, 2)}) {
    EXPECT_TRUE(find_sheet_frames({}, 0, 0, settings).empty());
    EXPECT_TRUE(find_sheet_frames(s.pixels, 0, 4, settings).empty());
    EXPECT_TRUE(find_sheet_frames(s.pixels, 4, 0, settings).empty());
    EXPECT_TRUE(find_sheet_frames(std::span(s.pixels).first(63), 4, 4, settings).empty());
    EXPECT_TRUE(find_sheet_frames(s.pixels, 4, 5, settings).empty());
    EXPECT_TRUE(find_sheet_frames(s.pixels, 1u << 31, 1u << 31, settings).empty());
    EXPECT_FALSE(find_sheet_frames(s.pixels, 4, 4, settings).empty());
  }
}

TEST(FindSheetFrames, RegionsConnectThroughCornersAndDropSpecks) {
  Sheet s(20, 10);
  s.set(0, 0);
  s.set(1, 1);  // touches (0, 0) only at a corner
  s.fill(5, 2, 4, 3);
  s.set(11, 3);  // a speck beside the area
  s.set(15, 8, 1);
  s.set(16, 8, 0);  // clear
  EXPECT_EQ(s.frames(regions(0, 1)), (Frames{{0, 0, 2, 2}, {5, 2, 4, 3}, {11, 3, 1, 1}, {15, 8, 1, 1}}));
  // The default minSize 2 drops single pixels, not the diagonal pair.
  EXPECT_EQ(s.frames(regions()), (Frames{{0, 0, 2, 2}, {5, 2, 4, 3}}));
  // minSize keeps a region that reaches it on either side.
  EXPECT_EQ(s.frames(regions(0, 4)), (Frames{{5, 2, 4, 3}}));
  EXPECT_EQ(s.frames(regions(0, 5)), Frames{});
  // alphaThreshold: only alpha above it is visible.
  SplitSettings strict = regions(0, 1);
  strict.alphaThreshold = 254;
  s.set(6, 3, 254);
  EXPECT_EQ(s.frames(strict), (Frames{{0, 0, 2, 2}, {5, 2, 4, 3}, {11, 3, 1, 1}}));
  s.fill(5, 2, 4, 3, 254);
  EXPECT_EQ(s.frames(strict), (Frames{{0, 0, 2, 2}, {11, 3, 1, 1}}));
  EXPECT_EQ(Sheet(9, 9).frames(regions(0, 0)), Frames{});
}

TEST(FindSheetFrames, GapJoinsAreasUpToThatManyEmptyColumnsApart) {
  struct Case {
    std::uint32_t empty_columns, gap;
    std::size_t frames;
  };
  for (const Case c : {Case{2, 2, 1}, Case{3, 2, 2}, Case{3, 3, 1}, Case{1, 0, 2}, Case{0, 0, 1}}) {
    Sheet s(30, 10);
    s.fill(2, 2, 4, 4);
    s.fill(6 + c.empty_columns, 3, 3, 5);
    const Frames f = s.frames(regions(c.gap));
    ASSERT_EQ(f.size(), c.frames) << c.empty_columns << " " << c.gap;
    if (c.frames == 1) {
      EXPECT_EQ(f[0], (FrameRect{2, 2, 4 + c.empty_columns + 3, 6}));
    }
  }
  // The same rule vertically; the distance is the larger of the two; a joined rectangle reaches on.
  Sheet s(10, 40);
  s.fill(0, 0, 2, 2);   // A
  s.fill(1, 4, 2, 2);   // B: two empty rows below A
  s.fill(0, 9, 2, 2);   // C: three empty rows below A and B joined
  s.fill(3, 13, 1, 1);  // D: two rows below C and one column right of it
  s.set(8, 0);          // E: level with A, five columns right of A and B joined
  EXPECT_EQ(s.frames(regions(2, 1)), (Frames{{0, 0, 3, 6}, {8, 0, 1, 1}, {0, 9, 4, 5}}));
  EXPECT_EQ(s.frames(regions(3, 1)), (Frames{{0, 0, 4, 14}, {8, 0, 1, 1}}));
  EXPECT_EQ(s.frames(regions(4, 1)), (Frames{{0, 0, 9, 14}}));
  // A wide gap, the areas exactly that far apart.
  Sheet far(200, 4);
  far.fill(0, 0, 64, 2);
  far.fill(128, 1, 4, 2);
  EXPECT_EQ(far.frames(regions(64)), (Frames{{0, 0, 132, 3}}));
  EXPECT_EQ(far.frames(regions(63)).size(), 2u);
  // Overlapping bounds join at gap 1: an L around a dot.
  Sheet l(8, 8);
  l.fill(0, 0, 1, 6);
  l.fill(0, 5, 6, 1);
  l.set(3, 2);
  EXPECT_EQ(l.frames(regions(0, 1)).size(), 2u);
  EXPECT_EQ(l.frames(regions(1, 1)), (Frames{{0, 0, 6, 6}}));
}

TEST(FindSheetFrames, ReadingOrderGroupsOverlappingRows) {
  Sheet s(200, 200);
  s.fill(150, 50, 10, 10);  // seeds first in raster order after the others below
  s.fill(0, 0, 20, 100);    // tall frame on the left
  s.fill(150, 0, 10, 10);
  s.fill(40, 120, 10, 10);  // a second row
  s.fill(5, 125, 10, 10);
  EXPECT_EQ(s.frames(regions()),
            (Frames{{0, 0, 20, 100}, {150, 0, 10, 10}, {150, 50, 10, 10}, {5, 125, 10, 10}, {40, 120, 10, 10}}));
}

TEST(FindSheetFrames, GridCells) {
  Sheet full(100, 100);
  full.fill(0, 0, 100, 100);
  const Frames nine = full.frames(grid(32, 32));
  ASSERT_EQ(nine.size(), 9u);  // the 4-pixel strips right and below make no cell
  EXPECT_EQ(nine[1], (FrameRect{32, 0, 32, 32}));
  EXPECT_EQ(nine[8], (FrameRect{64, 64, 32, 32}));

  Sheet clear(100, 100);
  EXPECT_TRUE(clear.frames(grid(32, 32)).empty());
  SplitSettings keep = grid(32, 32);
  keep.skipEmpty = false;
  EXPECT_EQ(clear.frames(keep), nine);
  EXPECT_TRUE(clear.frames(regions()).empty());

  // Offset, spacing, trim and threshold on a 3 × 2 sheet of 10 × 10 cells 2 apart from (1, 1).
  Sheet s(35, 24);
  s.set(1 + 3, 1 + 4);          // cell (0, 0)
  s.fill(13 + 2, 1 + 1, 5, 2);  // cell (1, 0)
  s.set(25 + 9, 1 + 9, 10);     // cell (2, 0), faint
  s.fill(1, 13, 10, 10);        // cell (0, 1)
  s.set(12, 5);                 // in the spacing: part of no cell
  SplitSettings cells = grid(10, 10);
  cells.offsetX = cells.offsetY = 1;
  cells.spacingX = cells.spacingY = 2;
  EXPECT_EQ(s.frames(cells), (Frames{{1, 1, 10, 10}, {13, 1, 10, 10}, {25, 1, 10, 10}, {1, 13, 10, 10}}));
  cells.trim = true;
  EXPECT_EQ(s.frames(cells), (Frames{{4, 5, 1, 1}, {15, 2, 5, 2}, {34, 10, 1, 1}, {1, 13, 10, 10}}));
  cells.alphaThreshold = 10;
  cells.skipEmpty = false;
  EXPECT_EQ(
      s.frames(cells),
      (Frames{{4, 5, 1, 1}, {15, 2, 5, 2}, {25, 1, 10, 10}, {1, 13, 10, 10}, {13, 13, 10, 10}, {25, 13, 10, 10}}));
  // A zero cell size counts as 1.
  Sheet tiny(3, 2);
  tiny.set(2, 1);
  EXPECT_EQ(tiny.frames(grid(0, 0)), (Frames{{2, 1, 1, 1}}));
}

TEST(CutSheetFrame, CopiesTheRectangleInsideAClearBorder) {
  const testing::TestSprite sheet = testing::opaque_sprite("sheet", 30, 20);
  const FrameRect rect{4, 6, 10, 10};
  const auto plain = cut_sheet_frame(sheet.pixels, 30, rect, 0);
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain->width, 10u);
  EXPECT_EQ(plain->height, 10u);
  EXPECT_EQ(plain->pixels, crop_rgba_rect(sheet.pixels, 30, rect));
  const auto framed = cut_sheet_frame(sheet.pixels, 30, rect, 3);
  ASSERT_TRUE(framed.ok());
  ASSERT_EQ(framed->width, 16u);
  ASSERT_EQ(framed->height, 16u);
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < 16; ++x) {
      const std::uint8_t* got = framed->pixels.data() + (y * 16 + x) * 4;
      const bool inside = x >= 3 && x < 13 && y >= 3 && y < 13;
      const std::uint8_t clear[4] = {0, 0, 0, 0};
      const std::uint8_t* want = inside ? sheet.pixels.data() + ((rect.y + y - 3) * 30 + rect.x + x - 3) * 4 : clear;
      ASSERT_TRUE(std::equal(got, got + 4, want)) << x << "," << y;
    }
  }
  // A border too large to make is refused, not allocated.
  const auto huge = cut_sheet_frame(sheet.pixels, 30, rect, 1u << 20);
  ASSERT_FALSE(huge.ok());
  EXPECT_EQ(huge.error(),
            "At 2097162×2097162 the piece is more than the 268,435,456 pixels this tool makes: lower the padding.");
}

TEST(CutSheetFrameDeathTest, ARectangleOutsideTheSheetStopsTheProgram) {
  const std::vector<std::uint8_t> pixels(4 * 4 * 4);
  EXPECT_DEATH((void)cut_sheet_frame(pixels, 4, {2, 0, 3, 1}, 0), "outside the sheet");
  EXPECT_DEATH((void)cut_sheet_frame(pixels, 4, {0, 3, 1, 2}, 1), "outside the sheet");
}

// The regions rules as they read, one step at a time: a depth-first fill from each seed, then
// joining with the scan restarted from the first pair after every join.
Frames literal_regions(const std::vector<std::uint8_t>& px, std::uint32_t w, std::uint32_t h, const SplitSettings& s) {
  std::vector<std::uint8_t> seen(std::size_t(w) * h, 0);
  const auto visible = [&](std::int64_t x, std::int64_t y) { return px[(y * w + x) * 4 + 3] > s.alphaThreshold; };
  Frames rects;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      if (!visible(x, y) || seen[y * w + x]) continue;
      std::uint32_t x0 = x, x1 = x, y0 = y, y1 = y;
      std::vector<std::pair<std::int64_t, std::int64_t>> stack{{x, y}};
      seen[y * w + x] = 1;
      while (!stack.empty()) {
        const auto [cx, cy] = stack.back();
        stack.pop_back();
        x0 = std::min<std::uint32_t>(x0, cx), x1 = std::max<std::uint32_t>(x1, cx);
        y0 = std::min<std::uint32_t>(y0, cy), y1 = std::max<std::uint32_t>(y1, cy);
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const std::int64_t nx = cx + dx, ny = cy + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[ny * w + nx] || !visible(nx, ny)) continue;
            seen[ny * w + nx] = 1;
            stack.push_back({nx, ny});
          }
        }
      }
      rects.push_back({x0, y0, x1 - x0 + 1, y1 - y0 + 1});
    }
  }
  if (s.gap > 0) {
    bool joined = true;
    while (joined) {
      joined = false;
      for (std::size_t i = 0; i < rects.size() && !joined; ++i) {
        for (std::size_t j = i + 1; j < rects.size() && !joined; ++j) {
          const FrameRect a = rects[i], b = rects[j];
          const std::int64_t dx = std::max<std::int64_t>({std::int64_t(b.x) - (std::int64_t(a.x) + a.width),
                                                          std::int64_t(a.x) - (std::int64_t(b.x) + b.width), 0});
          const std::int64_t dy = std::max<std::int64_t>({std::int64_t(b.y) - (std::int64_t(a.y) + a.height),
                                                          std::int64_t(a.y) - (std::int64_t(b.y) + b.height), 0});
          if (std::max(dx, dy) > s.gap) continue;
          const std::uint32_t nx0 = std::min(a.x, b.x), ny0 = std::min(a.y, b.y);
          const std::uint32_t nx1 = std::max(a.x + a.width, b.x + b.width),
                              ny1 = std::max(a.y + a.height, b.y + b.height);
          rects[i] = {nx0, ny0, nx1 - nx0, ny1 - ny0};
          rects[j] = rects.back();
          rects.pop_back();
          joined = true;
        }
      }
    }
  }
  std::erase_if(rects, [&](const FrameRect& r) { return r.width < s.minSize && r.height < s.minSize; });
  std::stable_sort(rects.begin(), rects.end(), [](auto& a, auto& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  Frames out;
  for (std::size_t i = 0; i < rects.size();) {
    std::size_t end = i + 1;
    std::uint64_t bottom = std::uint64_t(rects[i].y) + rects[i].height;
    while (end < rects.size() && rects[end].y < bottom) {
      bottom = std::max<std::uint64_t>(bottom, std::uint64_t(rects[end].y) + rects[end].height);
      ++end;
    }
    Frames row(rects.begin() + i, rects.begin() + end);
    std::stable_sort(row.begin(), row.end(), [](auto& a, auto& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    out.insert(out.end(), row.begin(), row.end());
    i = end;
  }
  return out;
}

TEST(FindSheetFrames, RegionsEqualTheStepByStepRulesOnRandomSheets) {
  std::mt19937 rng(126);
  for (int trial = 0; trial < 60; ++trial) {
    const std::uint32_t w = 40 + rng() % 500, h = 40 + rng() % 500;
    const std::uint32_t count = 5 + std::uint32_t(std::uint64_t(w) * h / (300 + rng() % 1500));
    const std::vector<std::uint8_t> px = testing::scattered_sheet(w, h, count, 24, rng() % 60, rng);
    SplitSettings s;
    s.gap = std::array<std::uint32_t, 7>{0, 0, 1, 2, 3, 9, 64}[trial % 7];
    s.minSize = rng() % 4;
    s.alphaThreshold = rng() % 3 == 0 ? 128 : 0;
    ASSERT_EQ(find_sheet_frames(px, w, h, s), literal_regions(px, w, h, s))
        << "trial " << trial << ": " << w << "×" << h << " gap " << s.gap;
  }
}

}  // namespace
}  // namespace vantolin::core
