// Tests of sprite-sheet packing: preparing sprites, the max-rects placement, the sheet size and
// the composed pixels.
#include "vantolin-core/image/sheet/pack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "vantolin-core/image/sheet/pack_steps.h"
#include "vantolin-core/tests/sheet_fixture.h"

namespace vantolin::core {
namespace {

using namespace sheet_detail;
using testing::opaque_sprite;
using testing::TestSprite;

// Tests hand over plain TestSprite lists, and the braced temporary in a call such as pack({s},
// settings) lives until that whole expression ends, so the inputs built here are used while their
// source still exists.
Result<PackedSheet> pack(const std::vector<TestSprite>& sprites, const PackSettings& settings) {
  const std::vector<SpriteInput> in = testing::views(sprites);
  return pack_sheet(in, settings);
}

// Finds the first of the four bytes of a pixel in row-major order. The cast of y comes before the
// multiplication, so the offset is computed in std::size_t rather than in 32 bits. Nothing checks
// the range: callers must keep x below the width and y below the height, and must not use the
// pointer after the sheet is gone.
const std::uint8_t* pixel(const PackedSheet& sheet, std::uint32_t x, std::uint32_t y) {
  return sheet.pixels.data() + (std::size_t(y) * sheet.width + x) * 4;
}

bool same_pixel(const std::uint8_t* a, const std::uint8_t* b) { return std::equal(a, a + 4, b); }

// An untrimmed, unpadded sprite must pass through untouched: the sheet's bytes equal the sprite's,
// and the one slot points at index 0 of the placed list. The name loses its extension on the way,
// as the stem rules below spell out.
TEST(PackSheet, OneOpaqueSpriteWithTheDefaults) {
  const TestSprite s = opaque_sprite("hero.png", 10, 10);
  auto sheet = pack({s}, PackSettings{});
  ASSERT_TRUE(sheet.ok()) << sheet.error();
  EXPECT_EQ(sheet->width, 10u);
  EXPECT_EQ(sheet->height, 10u);
  ASSERT_EQ(sheet->placed.size(), 1u);
  const PlacedSprite expected{"hero", 0, 0, 10, 10, 0, 0, 10, 10, 0, false};
  EXPECT_EQ(sheet->placed[0], expected);
  EXPECT_EQ(sheet->slots, (std::vector<SheetSlot>{SheetSlot{true, 0}}));
  EXPECT_TRUE(sheet->left_out.empty());
  EXPECT_EQ(sheet->pixels, s.pixels);
}

TEST(PackSheet, PaddingAndExtrudeStackTwoSpritesOnTheNarrowestCandidate) {
  const std::vector<TestSprite> sprites{opaque_sprite("a", 8, 8, 1), opaque_sprite("b", 8, 8, 2)};
  PackSettings settings;
  settings.padding = 2;
  settings.extrude = 1;
  auto sheet = pack(sprites, settings);
  ASSERT_TRUE(sheet.ok()) << sheet.error();
  // 22 × 10 has the same area and the same |W − H|, and loses to the narrower candidate.
  EXPECT_EQ(sheet->width, 10u);
  // Two sprites with their rings and one padding between them: (1 + 8 + 1) + 2 + (1 + 8 + 1) = 22.
  // The padding after the last box is not part of the sheet, otherwise this would be 24.
  EXPECT_EQ(sheet->height, 22u);
  ASSERT_EQ(sheet->placed.size(), 2u);
  EXPECT_EQ(sheet->placed[0].x, 1u);
  EXPECT_EQ(sheet->placed[0].y, 1u);
  EXPECT_EQ(sheet->placed[1].x, 1u);
  // A placement gives the sprite's own corner, not its ring's: 10 rows for the first sprite and
  // ring, 2 of padding, 1 of the second ring, so 13.
  EXPECT_EQ(sheet->placed[1].y, 13u);
  // The ring repeats the edge and corner pixels; the padding rows between stay clear.
  const TestSprite& a = sprites[0];
  EXPECT_TRUE(same_pixel(pixel(*sheet, 0, 0), a.pixels.data()));
  EXPECT_TRUE(same_pixel(pixel(*sheet, 9, 9), a.pixels.data() + (7 * 8 + 7) * 4));
  // Sheet row 5 is sprite row 4, because the ring takes row 0. The offset is 4 rows of 8 pixels of
  // 4 bytes, the start of that row, which the ring repeats to its left.
  EXPECT_TRUE(same_pixel(pixel(*sheet, 0, 5), a.pixels.data() + 4 * 8 * 4));
  for (std::uint32_t y : {10u, 11u}) {
    for (std::uint32_t x = 0; x < 10; ++x) EXPECT_EQ(pixel(*sheet, x, y)[3], 0) << x << "," << y;
  }
  EXPECT_TRUE(same_pixel(pixel(*sheet, 1, 13), sprites[1].pixels.data()));
}

// Turned, the 30 × 20 sprite already fits the candidate width 20. Upright it would give 30 × 20,
// with the same area and the same difference of sides, and would lose to the narrower sheet. The
// placed size is the turned one, while the source size stays as it was before the turn.
TEST(PackSheet, Rotate90StoresTheSpriteTurnedClockwise) {
  const TestSprite s = opaque_sprite("wide", 30, 20);
  PackSettings settings;
  settings.rotate90 = true;
  settings.maxSize = 64;
  auto sheet = pack({s}, settings);
  ASSERT_TRUE(sheet.ok()) << sheet.error();
  EXPECT_EQ(sheet->width, 20u);
  EXPECT_EQ(sheet->height, 30u);
  const PlacedSprite& p = sheet->placed.at(0);
  EXPECT_TRUE(p.turned);
  EXPECT_EQ(p.width, 20u);
  EXPECT_EQ(p.height, 30u);
  EXPECT_EQ(p.source_width, 30u);
  EXPECT_EQ(p.source_height, 20u);
  // Clockwise: the sprite's left column becomes the sheet's top row, read right to left.
  for (std::uint32_t y = 0; y < 20; ++y) {
    EXPECT_TRUE(same_pixel(pixel(*sheet, 19 - y, 0), s.pixels.data() + std::size_t(y) * 30 * 4)) << y;
  }
  // With a height of 20, sprite pixel (x, y) lands on sheet pixel (19 − y, x), so the last pixel
  // (29, 19) ends at (0, 29), the bottom left.
  EXPECT_TRUE(same_pixel(pixel(*sheet, 0, 29), s.pixels.data() + (19 * 30 + 29) * 4));
}

TEST(PackSheet, LimitsMarginAndThingsThatDoNotFit) {
  const TestSprite small = opaque_sprite("s", 1, 1);
  PackSettings settings;
  // The margin is taken from both sides: 2048 − 2·1024 = 0, which is an error. A sprite that does
  // not fit is not one: it goes to the left-out list and the call still succeeds.
  settings.margin = 1024;
  auto refused = pack({small}, settings);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "A margin of 1024 leaves no room in 2048×2048.");

  settings.margin = 1023;  // a usable side of 2
  auto tight = pack({opaque_sprite("two", 2, 2), opaque_sprite("three", 3, 1)}, settings);
  ASSERT_TRUE(tight.ok()) << tight.error();
  EXPECT_EQ(tight->width, 2048u);
  EXPECT_EQ(tight->placed.at(0).x, 1023u);
  EXPECT_EQ(tight->left_out.size(), 1u);
  // Slots follow the input order, so the second sprite, 3 wide against a usable side of 2, has the
  // second slot. The index of an unplaced slot is 0 and points at nothing.
  EXPECT_EQ(tight->slots[1], (SheetSlot{false, 0}));

  settings = PackSettings{};
  settings.powerOfTwo = true;
  settings.maxSize = 1000;  // the limit becomes 512
  auto pow2 = pack({opaque_sprite("long", 300, 10), opaque_sprite("too long", 600, 10)}, settings);
  ASSERT_TRUE(pow2.ok()) << pow2.error();
  // The 300 × 10 sprite rounds up to 512 × 16. The other one, 600 wide, would fit the 1000 asked
  // for but not the lowered limit, and it is handed back with its size and all its pixels so that
  // a caller can still use it.
  EXPECT_EQ(pow2->width, 512u);
  EXPECT_EQ(pow2->height, 16u);
  ASSERT_EQ(pow2->left_out.size(), 1u);
  EXPECT_EQ(pow2->left_out[0].name, "too long");
  EXPECT_EQ(pow2->left_out[0].width, 600u);
  EXPECT_EQ(pow2->left_out[0].pixels.size(), 600u * 10 * 4);

  // Nothing fits: the sheet is (1 + 2·margin) square, before the power-of-two rule.
  struct Case {
    bool power_of_two;
    std::uint32_t side;
  };
  // With a limit of 20 and a margin of 2 the usable side is 16, or 12 once the power-of-two rule
  // has lowered 20 to 16. A length of 30 fails in both orientations and 17 × 17 is too large
  // either way. The side is then 1 + 2·2 = 5, rounded up to 8 under the power-of-two rule.
  for (const Case c : {Case{false, 5}, Case{true, 8}}) {
    settings = PackSettings{};
    settings.maxSize = 20;
    settings.margin = 2;
    settings.powerOfTwo = c.power_of_two;
    settings.rotate90 = true;
    auto none = pack({opaque_sprite("a", 30, 3), opaque_sprite("b", 17, 17)}, settings);
    ASSERT_TRUE(none.ok()) << none.error();
    EXPECT_EQ(none->width, c.side);
    EXPECT_EQ(none->height, c.side);
    EXPECT_TRUE(none->placed.empty());
    EXPECT_EQ(none->left_out.size(), 2u);
    EXPECT_TRUE(std::all_of(none->pixels.begin(), none->pixels.end(), [](std::uint8_t b) { return b == 0; }));
  }

  // A sheet side above 16384 counts as 16384: the margin message says so.
  settings = PackSettings{};
  settings.maxSize = 4000000000u;
  // Twice 8192 is exactly 16384, so this margin leaves nothing under the capped side, though it
  // would leave plenty under the side asked for.
  settings.margin = 8192;
  auto huge = pack({small}, settings);
  ASSERT_FALSE(huge.ok());
  EXPECT_EQ(huge.error(), "A margin of 8192 leaves no room in 16384×16384.");
}

TEST(PackSheet, SquareMakesBothSidesTheLarger) {
  PackSettings settings;
  settings.square = true;
  auto sheet = pack({opaque_sprite("bar", 30, 10)}, settings);
  ASSERT_TRUE(sheet.ok());
  EXPECT_EQ(sheet->width, 30u);
  EXPECT_EQ(sheet->height, 30u);
}

TEST(PackSheet, FailuresNameTheSpriteAsGiven) {
  EXPECT_EQ(pack({}, PackSettings{}).error(), "No sprites to pack: open some images.");
  TestSprite zero_side{"art/zero.png", {}, 0, 4};
  TestSprite short_pixels = opaque_sprite("art/short.png", 4, 4);
  short_pixels.pixels.pop_back();
  // Two of the three sprites are bad, and the error names the earlier one. It uses the full given
  // name, with folder and extension, rather than the stem that a placed sprite carries.
  auto bad = pack({opaque_sprite("fine", 2, 2), zero_side, short_pixels}, PackSettings{});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "art/zero.png: its pixels do not match its size");
  EXPECT_EQ(pack({short_pixels}, PackSettings{}).error(), "art/short.png: its pixels do not match its size");
  // A width × height whose byte count wraps is refused, not read.
  const std::vector<std::uint8_t> four(4);
  // 2^31 · 2^31 · 4 is 2^64, which wraps to 0 in 64 bits. A check asking for at least that many
  // bytes would then accept these four.
  const SpriteInput wraps{"wraps", four, 1u << 31, 1u << 31};
  EXPECT_EQ(pack_sheet(std::span(&wraps, 1), PackSettings{}).error(), "wraps: its pixels do not match its size");
}

TEST(PackSheet, ScaledSizesAreCappedBeforeResampling) {
  const TestSprite big = opaque_sprite("art/big.png", 1700, 1700);
  PackSettings settings;
  // The scale is a percentage: 1000 turns 1700 into 17000, and 17000² = 289,000,000 pixels is over
  // the limit of 268,435,456.
  settings.scale = 1000;
  auto refused = pack({big}, settings);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(),
            "art/big.png: at 17000×17000 it is more than the 268,435,456 pixels this tool makes: lower the scale or "
            "set spriteMax.");
  // The same scale now passes, because spriteMax brings the target size down to 64 × 64 before the
  // pixel limit is applied.
  settings.spriteMax = 64;
  auto capped = pack({big}, settings);
  ASSERT_TRUE(capped.ok()) << capped.error();
  EXPECT_EQ(capped->placed.at(0).width, 64u);
}

TEST(PrepareSprite, ScaleAndSpriteMax) {
  struct Case {
    double scale;
    std::uint32_t sprite_max;
    std::uint32_t width, height;  // of a 200 × 100 sprite
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // A scale that is zero, negative, infinite or NaN counts as 100, and a spriteMax of 0 means no
  // cap. The cap acts on the longer side after scaling and never enlarges: 400 % of 200 × 100 is
  // 800 × 400, which a cap of 300 brings to 300 × 150, while a cap of 500 leaves 200 × 100 alone.
  // No side falls below 1, so 0.2 % gives 1 × 1 rather than 0.4 × 0.2. A NaN scale does not
  // disable the cap.
  const Case cases[] = {
      {100, 0, 200, 100}, {0, 0, 200, 100},     {-5, 0, 200, 100},    {inf, 0, 200, 100},
      {nan, 0, 200, 100}, {50, 0, 100, 50},     {1, 0, 2, 1},         {0.2, 0, 1, 1},
      {100, 64, 64, 32},  {100, 500, 200, 100}, {400, 300, 300, 150}, {nan, 64, 64, 32},
  };
  const TestSprite s = opaque_sprite("s", 200, 100);
  for (const Case& c : cases) {
    PackSettings settings;
    settings.scale = c.scale;
    settings.spriteMax = c.sprite_max;
    auto p = prepare_sprite(s.view(), settings);
    ASSERT_TRUE(p.ok()) << p.error();
    EXPECT_EQ(p->width, c.width) << c.scale << " " << c.sprite_max;
    EXPECT_EQ(p->height, c.height) << c.scale << " " << c.sprite_max;
    // The source size is measured after scaling, so it is not the 200 × 100 that was read in.
    // Trimming data is relative to this scaled size.
    EXPECT_EQ(p->source_width, c.width);
    EXPECT_EQ(p->pixels.size(), std::size_t(c.width) * c.height * 4);
  }
}

TEST(PrepareSprite, TrimCutsToTheVisiblePixels) {
  TestSprite s{"t", std::vector<std::uint8_t>(12 * 9 * 4, 0), 12, 9};
  s.at(3, 2)[3] = 40;
  s.at(8, 6)[3] = 255;
  s.at(8, 6)[0] = 77;
  s.at(10, 1)[3] = 10;  // at or below the threshold of the second case
  struct Case {
    std::uint8_t threshold;
    std::uint32_t x, y, width, height;
  };
  // Only alpha above the threshold counts. At 0 the three pixels span columns 3 to 10 and rows 1
  // to 6, hence 8 × 6 from (3, 1). At 10 the faint pixel at (10, 1) drops out, leaving columns 3
  // to 8 and rows 2 to 6. At 255 nothing is visible, and the result is one pixel at the origin,
  // never an empty image.
  for (const Case c : {Case{0, 3, 1, 8, 6}, Case{10, 3, 2, 6, 5}, Case{200, 8, 6, 1, 1}, Case{255, 0, 0, 1, 1}}) {
    PackSettings settings;
    settings.alphaThreshold = c.threshold;
    auto p = prepare_sprite(s.view(), settings);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p->trim_x, c.x) << int(c.threshold);
    EXPECT_EQ(p->trim_y, c.y) << int(c.threshold);
    EXPECT_EQ(p->width, c.width) << int(c.threshold);
    EXPECT_EQ(p->height, c.height) << int(c.threshold);
    EXPECT_EQ(p->source_width, 12u);
    EXPECT_EQ(p->source_height, 9u);
    // The cut keeps the pixels where they were.
    const std::uint32_t kx = 8 - c.x, ky = 6 - c.y;
    // The marked pixel sits at (8, 6), so inside the cut it moves to that position less the trim
    // offset. No case has a larger offset, so the unsigned subtraction cannot wrap. For threshold
    // 255 the position lies outside the 1 × 1 cut, and the check is skipped.
    if (kx < p->width && ky < p->height) {
      EXPECT_EQ(p->pixels[(ky * p->width + kx) * 4], 77);
    }
  }
  PackSettings untrimmed;
  untrimmed.trim = false;
  auto whole = prepare_sprite(s.view(), untrimmed);
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(whole->pixels, s.pixels);
}

TEST(PrepareSprite, NameStems) {
  // The stem is the last path part, split at either slash, up to its last dot; a dot that starts
  // the part is kept, so .hidden stays whole while ..x gives a single dot. Trailing slashes and a
  // lone dot part are passed over, as in a/./ giving a. A dot in a folder name has no effect.
  // Where no usable last part remains, as with a/.. or /, the name comes back as given.
  const std::pair<const char*, const char*> cases[] = {
      {"hero.png", "hero"},
      {"art/ui/button.tga", "button"},
      {"art\\ui\\icon.webp", "icon"},
      {"pack.tar.gz", "pack.tar"},
      {".hidden", ".hidden"},
      {"dir/.hidden", ".hidden"},
      {"..x", "."},
      {"name.", "name"},
      {"plain", "plain"},
      {"folder/", "folder"},
      {"a/./", "a"},
      {"a.b/c", "c"},
      {"", ""},
      {"..", ".."},
      {"a/..", "a/.."},
      {"/", "/"},
      {".", "."},
      {"x/../y.png", "y"},
  };
  for (const auto& [name, stem] : cases) EXPECT_EQ(sprite_name_stem(name), stem) << name;
}

TEST(SmallestFootprint, TurnsATiltedBarBackAndLeavesRoundShapes) {
  TestSprite bar{"bar", std::vector<std::uint8_t>(60 * 8 * 4, 255), 60, 8};
  for (const std::int32_t tilt : {30, -20, 12}) {
    const RgbaImage tilted = rotate_rgba_degrees(bar.pixels, 60, 8, tilt);
    const std::int32_t t = smallest_footprint_angle(tilted.pixels, tilted.width, tilted.height, 0);
    // The angle found must undo the tilt, so the two add up to about 0: a tilt of 30 should give
    // −30, and −29 or −31 is still accepted because resampled edges blur the outline.
    EXPECT_LE(std::abs(t + tilt), 1) << tilt << " gave " << t;
  }
  // A square's hull turned by 45° grows; a disc saves too little to be worth it.
  EXPECT_EQ(smallest_footprint_angle(bar.pixels, 60, 8, 0), 0);
  const TestSprite square = opaque_sprite("sq", 5, 5);
  EXPECT_EQ(smallest_footprint_angle(square.pixels, 5, 5, 0), 0);
  std::vector<std::uint8_t> disc(40 * 40 * 4, 0);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      // Sets alpha alone for pixels within 18 of the centre (19.5, 19.5), the middle of a 40-pixel
      // side counted from 0. The colour stays black, so the shape comes from alpha only.
      if ((x - 19.5) * (x - 19.5) + (y - 19.5) * (y - 19.5) <= 18 * 18) disc[(y * 40 + x) * 4 + 3] = 255;
    }
  }
  EXPECT_EQ(smallest_footprint_angle(disc, 40, 40, 0), 0);
  // Nothing visible, or a single row's two corners on one line: no turn.
  const std::vector<std::uint8_t> clear(16 * 4, 0);
  EXPECT_EQ(smallest_footprint_angle(clear, 4, 4, 0), 0);
}

TEST(PrepareSprite, RotateFreeTurnsResamplesAndRecordsTheAngle) {
  const TestSprite bar{"bar", std::vector<std::uint8_t>(60 * 8 * 4, 200), 60, 8};
  const RgbaImage tilted = rotate_rgba_degrees(bar.pixels, 60, 8, 30);
  const TestSprite sprite{"tilted", tilted.pixels, tilted.width, tilted.height};
  PackSettings settings;
  settings.rotateFree = true;
  auto p = prepare_sprite(sprite.view(), settings);
  ASSERT_TRUE(p.ok());
  // The default alpha threshold must equal the 0 passed here, as both calls have to see the same
  // visible pixels to agree on the angle.
  EXPECT_EQ(p->angle, smallest_footprint_angle(tilted.pixels, tilted.width, tilted.height, 0));
  EXPECT_LE(std::abs(p->angle + 30), 1);
  // Turned back, the bar is about its own size again.
  EXPECT_NEAR(p->width, 60.0, 4);
  EXPECT_NEAR(p->height, 8.0, 4);
  // The source size is that of the turned canvas before trimming. The tilted image is 56 × 37, and
  // turning it by −30° gives a width of about 37·0.5 + 56·0.866 = 67, against about 60 after the
  // trim. Had the source size been taken before the turn, 56 could not exceed a width that is at
  // least 56 here.
  EXPECT_GT(p->source_width, p->width);

  // A sprite whose best turn saves under a tenth keeps angle 0 and its very pixels.
  const TestSprite plain = opaque_sprite("plain", 9, 7);
  auto kept = prepare_sprite(plain.view(), settings);
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept->angle, 0);
  EXPECT_EQ(kept->pixels, plain.pixels);
}

TEST(RotateRgbaDegrees, SizesAndAlphaWeightedColour) {
  // Expected canvas sizes. For 60 × 8 at 30° the width is 8·0.5 + 60·0.866 = 55.96, so 56, and the
  // height is 60·0.5 + 8·0.866 = 36.93, so 37. A single pixel turned by 1° needs 1.017 and grows
  // to 2 × 2.
  struct Case {
    std::int32_t degrees;
    std::uint32_t w, h, out_w, out_h;
  };
  // ceil(|sin a|·h + |cos a|·w − 1e-6): whole multiples stay whole.
  for (const Case c : {Case{0, 7, 3, 7, 3}, Case{45, 10, 10, 15, 15}, Case{-45, 10, 10, 15, 15},
                       Case{30, 60, 8, 56, 37}, Case{1, 1, 1, 2, 2}}) {
    const RgbaImage out =
        rotate_rgba_degrees(std::vector<std::uint8_t>(std::size_t(c.w) * c.h * 4, 255), c.w, c.h, c.degrees);
    EXPECT_EQ(out.width, c.out_w) << c.degrees;
    EXPECT_EQ(out.height, c.out_h) << c.degrees;
    EXPECT_EQ(out.pixels.size(), std::size_t(c.out_w) * c.out_h * 4);
  }
  // At 0 degrees every sample falls on a pixel centre: the image comes back as it was, clear
  // pixels as (0, 0, 0, 0) whatever colour they held.
  TestSprite s = opaque_sprite("s", 6, 4);
  s.at(2, 1)[3] = 0;
  // Half-transparent pixels must keep their colour exactly: the weighting by alpha has to be
  // divided out again, or this pixel would come back darker.
  s.at(4, 3)[3] = 128;
  const RgbaImage same = rotate_rgba_degrees(s.pixels, 6, 4, 0);
  TestSprite expected = s;
  std::fill_n(expected.at(2, 1), 4, 0);
  EXPECT_EQ(same.pixels, expected.pixels);
  // Colour comes only from visible neighbours: red beside clear blue stays pure red.
  std::vector<std::uint8_t> two{255, 0, 0, 255, 0, 0, 255, 0};
  const RgbaImage turned = rotate_rgba_degrees(two, 2, 1, 10);
  for (std::size_t i = 0; i < turned.pixels.size(); i += 4) {
    // Fully clear output pixels hold no colour and would fail the red check. Edge pixels with
    // partial alpha are still checked and must be full red, since alpha alone carries the
    // coverage.
    if (turned.pixels[i + 3] == 0) continue;
    EXPECT_EQ(turned.pixels[i], 255);
    EXPECT_EQ(turned.pixels[i + 2], 0);
  }
}

// A free rectangle of the reference packer below. Free rectangles may overlap one another, and the
// equality is what lets the pruning step recognise duplicates.
struct FreeRect {
  std::uint64_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const FreeRect&) const = default;
};

// The placement as the rules read, one step at a time: the whole free list pruned in order.
std::optional<std::vector<Placement>> literal_maxrects(std::span<const Box> boxes, std::span<const std::size_t> order,
                                                       std::uint64_t bw, std::uint64_t bh, bool turns, PlaceMode mode) {
  // Results are stored by box index, not by packing order, so a box that is skipped keeps its
  // default placement in its own position.
  std::vector<Placement> out(boxes.size());
  std::vector<FreeRect> free{{0, 0, bw, bh}};
  for (const std::size_t i : order) {
    int best = -1;
    bool best_turned = false;
    std::uint64_t bs = 0, bl = 0;
    for (std::size_t f = 0; f < free.size(); ++f) {
      for (int t = 0; t < (turns && boxes[i].width != boxes[i].height ? 2 : 1); ++t) {
        const std::uint64_t w = t ? boxes[i].height : boxes[i].width, h = t ? boxes[i].width : boxes[i].height;
        // The size test must come before the subtractions below, which are unsigned and would wrap
        // for a box that is too large.
        if (w > free[f].width || h > free[f].height) continue;
        const std::uint64_t s = std::min(free[f].width - w, free[f].height - h);
        const std::uint64_t l = std::max(free[f].width - w, free[f].height - h);
        // Takes the smallest leftover on the tighter side, then the smallest on the other. A 10 ×
        // 10 box leaves 2 and 20 in a 12 × 30 space but 2 and 5 in 12 × 15, so the second wins.
        // Both comparisons are strict, so on a full tie the earlier free rectangle stays, and
        // upright beats turned. That makes the order of the free list part of the result.
        if (best < 0 || s < bs || (s == bs && l < bl)) {
          best = int(f), best_turned = t == 1, bs = s, bl = l;
        }
      }
    }
    if (best < 0) {
      if (mode == PlaceMode::AllOrNothing) return std::nullopt;
      continue;
    }
    const FreeRect p{free[best].x, free[best].y, best_turned ? boxes[i].height : boxes[i].width,
                     best_turned ? boxes[i].width : boxes[i].height};
    out[i] = {p.x, p.y, best_turned ? PlaceState::Turned : PlaceState::Upright};
    std::vector<FreeRect> next;
    for (const FreeRect& f : free) {
      // Rectangles that merely share an edge with the placed box do not overlap it, and pass
      // through unchanged.
      if (f.x >= p.x + p.width || f.x + f.width <= p.x || f.y + f.height <= p.y || f.y >= p.y + p.height) {
        next.push_back(f);
        continue;
      }
      // An overlapped rectangle is replaced by up to four strips, each spanning its full height or
      // width, so strips overlap at the corners. A 4 × 3 box at the origin of a 10 × 10 space
      // leaves 6 × 10 at (4, 0) and 10 × 7 at (0, 3). The order left, right, top, bottom decides
      // later ties, so it must match the packer's.
      if (f.x < p.x) next.push_back({f.x, f.y, p.x - f.x, f.height});
      if (f.x + f.width > p.x + p.width) next.push_back({p.x + p.width, f.y, f.x + f.width - p.x - p.width, f.height});
      if (f.y < p.y) next.push_back({f.x, f.y, f.width, p.y - f.y});
      if (f.y + f.height > p.y + p.height)
        next.push_back({f.x, p.y + p.height, f.width, f.y + f.height - p.y - p.height});
    }
    std::vector<bool> kept(next.size(), true);
    for (std::size_t a = 0; a < next.size(); ++a) {
      for (std::size_t b = 0; b < next.size(); ++b) {
        if (a == b || !kept[b]) continue;
        const FreeRect &in = next[a], &out_r = next[b];
        const bool contains = out_r.x <= in.x && out_r.y <= in.y && out_r.x + out_r.width >= in.x + in.width &&
                              out_r.y + out_r.height >= in.y + in.height;
        // Drops a rectangle that lies inside another. Two equal ones contain each other, so the
        // index test spares the first copy and drops the later one; without it both could not be
        // told apart by containment alone.
        if (contains && !(in == out_r && b > a)) {
          kept[a] = false;
          break;
        }
      }
    }
    free.clear();
    // The survivors keep their relative order, which the tie rule depends on.
    for (std::size_t a = 0; a < next.size(); ++a) {
      if (kept[a]) free.push_back(next[a]);
    }
  }
  return out;
}

// Compares the packer with the reference over a fixed seed. Every fifth trial uses squares, for
// which a turn changes nothing, and odd trials allow turns. Bins of up to 160 a side against as
// many as 60 boxes give both tight and roomy cases. The distributions and the shuffle are not
// specified bit for bit by the standard, so another standard library may draw other boxes from the
// same seed.
TEST(MaxrectsPlace, EqualsTheStepByStepRulesOnRandomBoxes) {
  std::mt19937 rng(26);
  for (int trial = 0; trial < 300; ++trial) {
    const std::size_t n = std::uniform_int_distribution<std::size_t>(1, 60)(rng);
    const std::uint64_t max_side = std::uniform_int_distribution<std::uint64_t>(1, 40)(rng);
    std::vector<Box> boxes(n);
    for (Box& b : boxes) {
      b.width = std::uniform_int_distribution<std::uint64_t>(1, max_side)(rng);
      b.height = trial % 5 == 0 ? b.width : std::uniform_int_distribution<std::uint64_t>(1, max_side)(rng);
    }
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    const std::uint64_t bw = std::uniform_int_distribution<std::uint64_t>(1, 160)(rng);
    const std::uint64_t bh = std::uniform_int_distribution<std::uint64_t>(1, 160)(rng);
    const bool turns = trial % 2 == 1;
    for (const PlaceMode mode : {PlaceMode::AllOrNothing, PlaceMode::WhatFits}) {
      const auto ours = maxrects_place(boxes, order, bw, bh, turns, mode);
      const auto literal = literal_maxrects(boxes, order, bw, bh, turns, mode);
      ASSERT_EQ(ours.has_value(), literal.has_value()) << trial;
      // The assertion above has shown that both sides agree, so an empty result here means that
      // both gave up, and there is nothing further to compare.
      if (!ours) continue;
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ((*ours)[i].state, (*literal)[i].state) << trial << " box " << i;
        ASSERT_EQ((*ours)[i].x, (*literal)[i].x) << trial << " box " << i;
        ASSERT_EQ((*ours)[i].y, (*literal)[i].y) << trial << " box " << i;
      }
    }
  }
}

TEST(CandidateWidths, ArithmeticListWindowAndPowersOfTwo) {
  PackSettings settings;
  // Widest box 10, area 2·10·10: f = 10, d = max((100 − 10) / 64, 1) = 1, √A = 14.
  const std::vector<Box> two{{10, 10}, {10, 10}};
  std::vector<std::uint64_t> all;
  for (std::uint64_t c = 10; c <= 100; ++c) all.push_back(c);
  EXPECT_EQ(candidate_widths(two, settings, 100), all);
  // V = 2048, f = 8: d = 31; the window 14 − 62 .. 14 + 62 adds 9..76 off the step list.
  const std::vector<std::uint64_t> wide = candidate_widths(two, settings, 2048);
  EXPECT_EQ(wide.front(), 10u);
  EXPECT_EQ(wide.back(), 2048u);
  EXPECT_TRUE(std::is_sorted(wide.begin(), wide.end()));
  // 41 and 72 lie both on the step list (10, 41, 72, …) and inside the window, so joining the two
  // lists without removing duplicates would fail here.
  EXPECT_EQ(std::adjacent_find(wide.begin(), wide.end()), wide.end());
  for (std::uint64_t c = 10; c <= 76; ++c) EXPECT_TRUE(std::binary_search(wide.begin(), wide.end(), c)) << c;
  // 77 is just past the window's end at 76 and is no step, as the steps go from 72 to 103.
  EXPECT_FALSE(std::binary_search(wide.begin(), wide.end(), 77u));
  EXPECT_TRUE(std::binary_search(wide.begin(), wide.end(), 10u + 31 * 64));
  // Wider than V: only V itself.
  EXPECT_EQ(candidate_widths(std::vector<Box>{{300, 5}}, settings, 200), std::vector<std::uint64_t>{200});
  settings.powerOfTwo = true;
  settings.padding = 2;
  // Box widths include the padding, so the sprite is 10 wide. The powers from there up to 100 are
  // 16, 32 and 64; 128 is already too large.
  EXPECT_EQ(candidate_widths(std::vector<Box>{{12, 5}}, settings, 100), (std::vector<std::uint64_t>{16, 32, 64}));
  // 130 less the padding is 128, over the 100 available. Unlike the arithmetic list, which falls
  // back to the full width, the power-of-two list is then empty.
  EXPECT_TRUE(candidate_widths(std::vector<Box>{{130, 5}}, settings, 100).empty());
  // With turns the shorter side is what must fit across.
  settings = PackSettings{};
  settings.rotate90 = true;
  EXPECT_EQ(candidate_widths(std::vector<Box>{{300, 5}}, settings, 200).front(), 5u);
}

// The sheet size by the trial rules: every candidate in order, packed in full.
SheetSize sheet_size_by_trials(std::span<const Box> boxes, const PackSettings& settings) {
  // Raising the limit to at least 1 keeps the logarithm on the next line defined. That line rounds
  // down to a power of two, so 100 becomes 64.
  std::uint32_t limit = std::max<std::uint32_t>(settings.maxSize, 1);
  if (settings.powerOfTwo) limit = std::uint32_t(1) << std::uint32_t(std::floor(std::log2(limit)));
  // The subtraction is unsigned, so twice the margin must stay below the limit. The random
  // settings guarantee it: the lowest limit is 32 and the largest margin 3.
  const std::uint64_t usable = limit - 2 * std::uint64_t(settings.margin);
  std::vector<std::size_t> order(boxes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Longest side first, then largest area. The stable sort leaves full ties in input order, which
  // has to match the packer because the order decides every placement.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const auto la = std::max(boxes[a].width, boxes[a].height), lb = std::max(boxes[b].width, boxes[b].height);
    if (la != lb) return la > lb;
    return boxes[a].width * boxes[a].height > boxes[b].width * boxes[b].height;
  });
  std::optional<SheetSize> best;
  // The bin is one padding larger than the candidate and the usable height because each box
  // carries its padding on the right and bottom, and the last one may hang over the edge. With a
  // padding of 2, a box of 12 fits the candidate 10.
  for (const std::uint64_t c : candidate_widths(boxes, settings, usable)) {
    const auto placed = literal_maxrects(boxes, order, c + settings.padding, usable + settings.padding,
                                         settings.rotate90, PlaceMode::AllOrNothing);
    if (!placed) continue;
    const SheetSize size = sheet_size_for(*placed, boxes, settings);
    if (size.width > limit || size.height > limit) continue;
    const auto gap = [](const SheetSize& s) { return s.width > s.height ? s.width - s.height : s.height - s.width; };
    // Smaller area wins, then the smaller difference between the sides. Equal candidates do not
    // replace the earlier one, and since the widths ascend, the narrowest stays.
    if (!best || size.width * size.height < best->width * best->height ||
        (size.width * size.height == best->width * best->height && gap(size) < gap(*best))) {
      best = size;
    }
  }
  if (best) return *best;
  // Reached when no candidate holds every box. WhatFits skips the boxes that fail instead of
  // returning an empty optional, so the result can be dereferenced without a check.
  const auto placed = literal_maxrects(boxes, order, usable + settings.padding, usable + settings.padding,
                                       settings.rotate90, PlaceMode::WhatFits);
  SheetSize size = sheet_size_for(*placed, boxes, settings);
  return {std::min<std::uint64_t>(size.width, limit), std::min<std::uint64_t>(size.height, limit)};
}

// Every placed sprite as the packer promises: inside the sheet with its ring, apart from every
// other box, its pixels those of the prepared sprite (turned clockwise when turned), the ring
// repeating its edge, and every other sheet pixel clear.
TEST(PackSheet, RandomSetsKeepEveryPromise) {
  // All settings and sprites come from this one generator, so adding, removing or reordering a
  // draw changes every later trial, and with them the totals checked at the end.
  std::mt19937 rng(2026);
  std::size_t turned_seen = 0, left_out_seen = 0;
  for (int trial = 0; trial < 80; ++trial) {
    PackSettings settings;
    settings.rotate90 = rng() % 2;
    settings.padding = rng() % 4;
    settings.extrude = rng() % 3;
    settings.margin = rng() % 4;
    settings.powerOfTwo = rng() % 3 == 0;
    settings.square = rng() % 3 == 0;
    settings.trim = rng() % 4 != 0;
    settings.alphaThreshold = rng() % 3 == 0 ? 100 : 0;
    settings.maxSize = std::array<std::uint32_t, 5>{40, 64, 100, 160, 300}[rng() % 5];
    std::vector<TestSprite> sprites;
    const int n = 1 + int(rng() % 24);
    for (int i = 0; i < n; ++i) {
      const std::uint32_t w = 1 + rng() % 40, h = 1 + rng() % 40;
      sprites.push_back(rng() % 4 == 0 ? opaque_sprite("o" + std::to_string(i), w, h, i)
                                       : testing::blob_sprite("b" + std::to_string(i) + ".png", w, h, rng));
    }
    auto sheet = pack(sprites, settings);
    ASSERT_TRUE(sheet.ok()) << sheet.error();
    std::uint32_t limit = std::max<std::uint32_t>(settings.maxSize, 1);
    if (settings.powerOfTwo) limit = std::uint32_t(1) << std::uint32_t(std::floor(std::log2(limit)));
    const std::string where = "trial " + std::to_string(trial);
    EXPECT_LE(sheet->width, limit) << where;
    EXPECT_LE(sheet->height, limit) << where;
    if (settings.powerOfTwo) {
      EXPECT_EQ(sheet->width & (sheet->width - 1), 0u) << where;
      EXPECT_EQ(sheet->height & (sheet->height - 1), 0u) << where;
    }
    if (settings.square) {
      EXPECT_EQ(sheet->width, sheet->height) << where;
    }
    ASSERT_EQ(sheet->slots.size(), sprites.size());
    ASSERT_EQ(sheet->placed.size() + sheet->left_out.size(), sprites.size());

    // Signed 64-bit copies, because the loops below start at −extrude and the positions are
    // compared after subtraction, which would wrap in unsigned arithmetic.
    const std::int64_t e = settings.extrude, pad = settings.padding, m = settings.margin;
    std::vector<bool> covered(std::size_t(sheet->width) * sheet->height, false);
    struct BoxAt {
      std::int64_t x, y, w, h;
    };
    std::vector<BoxAt> boxes;
    std::size_t placed_seen = 0, left_seen = 0;
    std::vector<Box> prepared_boxes;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      // Each sprite is prepared again on its own, so the sheet is checked against pixels that did
      // not pass through the packing.
      auto prepared = prepare_sprite(sprites[i].view(), settings);
      ASSERT_TRUE(prepared.ok());
      prepared_boxes.push_back({prepared->width + pad + 2 * e, prepared->height + pad + 2 * e});
      const SheetSlot slot = sheet->slots[i];
      if (!slot.placed) {
        const LeftOutSprite& l = sheet->left_out.at(left_seen++);
        EXPECT_EQ(l.name, prepared->name);
        EXPECT_EQ(l.pixels, prepared->pixels);
        ++left_out_seen;
        continue;
      }
      // Both lists keep the input order: the n-th placed slot must hold index n, and left-out
      // sprites are read off in the same sequence.
      ASSERT_EQ(slot.index, placed_seen++) << where;
      const PlacedSprite& p = sheet->placed.at(slot.index);
      EXPECT_EQ(p.name, prepared->name);
      EXPECT_EQ(p.trim_x, prepared->trim_x);
      EXPECT_EQ(p.trim_y, prepared->trim_y);
      EXPECT_EQ(p.source_width, prepared->source_width);
      EXPECT_EQ(p.source_height, prepared->source_height);
      ASSERT_EQ(p.width, p.turned ? prepared->height : prepared->width) << where;
      ASSERT_EQ(p.height, p.turned ? prepared->width : prepared->height) << where;
      if (!settings.rotate90) {
        EXPECT_FALSE(p.turned);
      }
      turned_seen += p.turned;
      const std::int64_t x0 = std::int64_t(p.x) - e, y0 = std::int64_t(p.y) - e;
      ASSERT_GE(x0, m) << where;
      ASSERT_GE(y0, m) << where;
      ASSERT_LE(std::int64_t(p.x) + p.width + e + m, sheet->width) << where;
      ASSERT_LE(std::int64_t(p.y) + p.height + e + m, sheet->height) << where;
      // The box runs from the ring's corner and includes the padding on the right and bottom.
      // Demanding that these boxes do not overlap therefore also proves the gap between
      // neighbouring rings.
      boxes.push_back({x0, y0, p.width + 2 * e + pad, p.height + 2 * e + pad});
      for (std::int64_t dy = -e; dy < std::int64_t(p.height) + e; ++dy) {
        for (std::int64_t dx = -e; dx < std::int64_t(p.width) + e; ++dx) {
          // Clamping sends a ring position to the nearest sprite pixel, so an offset of −1 reads
          // column 0, and corners repeat the corner pixel.
          const std::int64_t cx = std::clamp<std::int64_t>(dx, 0, p.width - 1);
          const std::int64_t cy = std::clamp<std::int64_t>(dy, 0, p.height - 1);
          const std::int64_t sx = p.turned ? cy : cx;
          // Undoes the clockwise turn: the sheet's column counts sprite rows from the bottom. For
          // a sprite 20 high, the sheet's top left reads row 19 and its column 19 reads row 0.
          const std::int64_t sy = p.turned ? prepared->height - 1 - cx : cy;
          const std::uint8_t* want = prepared->pixels.data() + (sy * prepared->width + sx) * 4;
          const std::uint32_t qx = std::uint32_t(p.x + dx), qy = std::uint32_t(p.y + dy);
          ASSERT_TRUE(same_pixel(pixel(*sheet, qx, qy), want)) << where << " sprite " << i << " at " << dx << "," << dy;
          covered[std::size_t(qy) * sheet->width + qx] = true;
        }
      }
    }
    const SheetSize by_trials = sheet_size_by_trials(prepared_boxes, settings);
    EXPECT_EQ(sheet->width, by_trials.width) << where;
    EXPECT_EQ(sheet->height, by_trials.height) << where;
    for (std::size_t a = 0; a < boxes.size(); ++a) {
      for (std::size_t b = a + 1; b < boxes.size(); ++b) {
        const bool apart = boxes[a].x + boxes[a].w <= boxes[b].x || boxes[b].x + boxes[b].w <= boxes[a].x ||
                           boxes[a].y + boxes[a].h <= boxes[b].y || boxes[b].y + boxes[b].h <= boxes[a].y;
        ASSERT_TRUE(apart) << where << " boxes " << a << " and " << b;
      }
    }
    // Whatever no sprite or ring covers, meaning margins, padding and unused space, must be zero
    // in all four bytes, not merely transparent.
    for (std::size_t q = 0; q < covered.size(); ++q) {
      if (covered[q]) continue;
      ASSERT_TRUE(std::all_of(&sheet->pixels[q * 4], &sheet->pixels[q * 4] + 4, [](std::uint8_t v) { return v == 0; }))
          << where << " pixel " << q % sheet->width << "," << q / sheet->width;
    }
  }
  // The sets reach both the quarter turn and the sprites that do not fit.
  EXPECT_GT(turned_seen, 20u);
  // Without these two totals, a change to the random settings could stop producing turned or
  // left-out sprites, and the checks for them would pass without running.
  EXPECT_GT(left_out_seen, 20u);
}

}  // namespace
}  // namespace vantolin::core
