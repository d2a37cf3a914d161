// Pixels moved with their islands (against a numpy reference on a PNG read with PIL),
// unused texels filled or solidified (against scipy's distance transform), texel patches.
#include "vantolin-core/model/qesh/uv_pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/model/qesh/uv_edit.h"
#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-core/tests/uv_grid_fixture.h"

namespace vantolin::core {
namespace {

using testing::grid_rect;
using testing::map_of_grid_faces;

// A grid of the given texel values (row-major), without margin.
PaintGrid rgba_grid(std::vector<std::uint32_t> values, std::uint64_t w, std::uint64_t h) {
  // The values go into the RGBA buffer and the index buffer stays empty. Nothing here checks the
  // length, so callers must pass exactly w * h values for the y * w + x indexing in the tests to
  // hold.
  return PaintGrid{PaintKind::Rgba, {}, std::move(values), texture_grid(w, h), 0};
}

// Distinct values from 100 up make a moved texel traceable: its value minus 100 is the row-major
// index it came from. They also stay clear of the small background values (0, 5, 7) that the tests
// fill with.
std::vector<std::uint32_t> iota_values(std::size_t n) {
  std::vector<std::uint32_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint32_t>(100 + i);
  return v;
}

// One vertex is enough to select the whole island it belongs to; vertex 0 is a corner of the first
// rectangle.
const std::uint64_t kFirstVertex[] = {0};

TEST(MoveTexturePixels, ATranslationClearsWhatItLeavesButOtherIslandsSkirts) {
  // A 16 × 4 grid: island 0 over texel (1, 1), island 1 over (3, 1); their skirts share column 2.
  const TexelGrid grid = texture_grid(16, 4);
  // With a skirt one texel wide, island 0 takes columns 0 to 2 and island 1 columns 2 to 4, both
  // over rows 0 to 2.
  const UvMap map = map_of_grid_faces({grid_rect(1, 1, 2, 2), grid_rect(3, 1, 4, 2)}, grid);
  const PaintGrid before = rgba_grid(iota_values(64), 16, 4);

  PaintGrid paint = before;
  // The transform lists a, b, c, d, tx, ty for x' = a * x + b * y + tx and y' = c * x + d * y +
  // ty, so this one shifts by three columns. The 7 is the value that vacated texels receive.
  auto moved = move_texture_pixels(selection_footprint(map, kFirstVertex, grid, {1, 0, 0, 1, 3, 0}, 7), paint);
  ASSERT_TRUE(moved) << moved.error();
  // Only (0, 1) lands on island 1's own texel (3, 1); its skirt does not count.
  EXPECT_EQ(*moved, (PixelMoveCounts{0, 1}));
  for (std::uint64_t y = 0; y < 4; ++y) {
    for (std::uint64_t x = 0; x < 16; ++x) {
      // Row 3 and the columns from 6 on must keep their old values. Another island's skirt
      // protects a texel from being cleared, not from being written: columns 3 and 4 are in island
      // 1's skirt and still take the moved values.
      std::uint32_t expected = before.rgba[y * 16 + x];
      if (y < 3 && x <= 1) expected = 7;                                      // vacated
      if (y < 3 && x >= 3 && x <= 5) expected = before.rgba[y * 16 + x - 3];  // moved; column 2 is protected
      EXPECT_EQ(paint.rgba[y * 16 + x], expected) << x << "," << y;
    }
  }

  // Island 1 pushed by 13: its skirt's columns 16 and 17 fall off the grid.
  const std::uint64_t second[] = {4};
  PaintGrid off = before;
  auto dropped = move_texture_pixels(selection_footprint(map, second, grid, {1, 0, 0, 1, 13, 0}, 7), off);
  ASSERT_TRUE(dropped);
  // Columns 2 to 4 go to 15 to 17; two lost columns of three rows make 6 dropped texels. What
  // lands in column 15 meets no other island, hence no overlap.
  EXPECT_EQ(*dropped, (PixelMoveCounts{6, 0}));
}

TEST(MoveTexturePixels, OnTheGridItselfAgreesWithTheCopyingMoveForEveryTransform) {
  // Three islands on a 12 × 10 grid; the first two move, the third is protected by its skirt.
  const TexelGrid grid = texture_grid(12, 10);
  const UvMap map = map_of_grid_faces({grid_rect(2, 2, 5, 4), grid_rect(6, 2, 7, 6), grid_rect(8, 7, 11, 9)}, grid);
  // One vertex from each of the first two rectangles; island 2 is left out of the selection and so
  // becomes the "others" of the plan.
  const std::uint64_t moving[] = {0, 4};
  const PaintGrid before = rgba_grid(iota_values(120), 12, 10);
  struct Case {
    const char* name;
    TexelTransform t;
  };
  // The offsets are in texel index form: on 12 columns a mirror is x' = 11 - x, which takes column
  // 0 to 11 and back. The offset of -3e12 is whole but far beyond 32 bits, so target positions
  // must not be narrowed before the bounds are tested.
  const Case cases[] = {
      {"identity", {1, 0, 0, 1, 0, 0}},
      {"shift", {1, 0, 0, 1, 2, 3}},
      {"quarter turn", {0, -1, 1, 0, 10, 0}},
      {"half turn", {-1, 0, 0, -1, 11, 9}},
      {"mirror", {-1, 0, 0, 1, 11, 0}},
      {"partly off the grid", {1, 0, 0, 1, 7, -3}},
      {"wholly off the grid", {1, 0, 0, 1, 40, 0}},
      {"large whole offsets", {1, 0, 0, 1, -3e12, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelMovePlan plan = selection_footprint(map, moving, grid, c.t, 5);
    // This move writes into a separate result and serves as the reference for the move that
    // overwrites its own grid, where a texel can be a source and a target at once. It is given the
    // others with their skirts, the same protection the plan carries.
    auto copied =
        move_texel_values(PixelMoveRequest<std::uint32_t>{FootprintBox{}, std::nullopt, before.rgba, plan.selected, 12,
                                                          10, std::span<const std::uint8_t>(plan.others), c.t, 5});
    ASSERT_TRUE(copied);
    // The copying move's result is not used for overlaps, so they are counted here directly:
    // selected texels whose target is another island's own texel, which others_core marks without
    // the skirts.
    std::uint64_t overlap = 0;
    for (std::uint64_t y = 0; y < 10; ++y)
      for (std::uint64_t x = 0; x < 12; ++x) {
        if (!plan.selected[y * 12 + x]) continue;
        const double nx = c.t.a * double(x) + c.t.b * double(y) + c.t.tx;
        const double ny = c.t.c * double(x) + c.t.d * double(y) + c.t.ty;
        // The bounds come first because converting a negative or huge double to an unsigned index
        // is undefined, and because x = 12 would otherwise read column 0 of the next row.
        if (nx >= 0 && nx < 12 && ny >= 0 && ny < 10 && plan.others_core[std::size_t(ny) * 12 + std::size_t(nx)])
          ++overlap;
      }
    PaintGrid paint = before;
    auto moved = move_texture_pixels(plan, paint);
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(paint.rgba, copied->pixels);
    EXPECT_EQ(*moved, (PixelMoveCounts{copied->dropped, overlap}));
  }
}

TEST(MoveTexelValues, RefusesFractionsAndDisagreeingSizes) {
  const TexelGrid grid = texture_grid(4, 2);
  const UvMap map = map_of_grid_faces({grid_rect(1, 0, 2, 1)}, grid);
  PaintGrid paint = rgba_grid(iota_values(8), 4, 2);
  const PaintGrid before = paint;
  // Half a texel has no whole target, so the move is refused instead of being rounded or
  // resampled.
  auto fraction = move_texture_pixels(selection_footprint(map, kFirstVertex, grid, {1, 0, 0, 1, 0.5, 0}, 0), paint);
  ASSERT_FALSE(fraction);
  EXPECT_EQ(fraction.error(), "pixels only go to whole texels; the map has a fraction in it");
  auto infinite = move_texture_pixels(
      selection_footprint(map, kFirstVertex, grid, {1, 0, 0, 1, 0, std::numeric_limits<double>::infinity()}, 0), paint);
  ASSERT_FALSE(infinite);
  // Both refusals happen before a texel is written.
  EXPECT_EQ(paint, before);

  const std::vector<std::uint8_t> bytes(8, 1);
  const std::vector<std::uint8_t> footprint(8, 1);
  struct Case {
    std::size_t footprint, source, target;
  };
  // The grid is 4 × 2, so each buffer needs 8 entries, and each case puts one of them off by one.
  // A footprint that is too long is refused as well as one that is too short.
  for (const Case c : {Case{7, 8, 8}, Case{9, 8, 8}, Case{8, 7, 8}, Case{8, 8, 7}}) {
    auto r = move_texel_values(PixelMoveRequest<std::uint8_t>{FootprintBox{},
                                                              std::vector<std::uint8_t>(c.target, 0),
                                                              std::span(bytes).first(c.source),
                                                              std::vector<std::uint8_t>(c.footprint, 1),
                                                              4,
                                                              2,
                                                              std::nullopt,
                                                              {},
                                                              0});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "texture, grid and footprint disagree about the size");
  }

  // Into a given target, over a given box only; no box moves nothing.
  const std::vector<std::uint8_t> source = {1, 2, 3, 4, 5, 6, 7, 8};
  // The box is half-open and holds texels (0, 0) and (1, 0). Their values 1 and 2 go to (1, 1) and
  // (2, 1), indices 5 and 6; the two source positions are cleared to 0 and the other texels keep
  // the target's 9. The footprint is all ones, so the box alone limits the move.
  auto boxed = move_texel_values(PixelMoveRequest<std::uint8_t>{TexelBox{0, 0, 2, 1}, std::vector<std::uint8_t>(8, 9),
                                                                source, footprint, 4, 2, std::nullopt,
                                                                TexelTransform{1, 0, 0, 1, 1, 1}, 0});
  ASSERT_TRUE(boxed);
  EXPECT_EQ(boxed->pixels, (std::vector<std::uint8_t>{0, 0, 9, 9, 9, 1, 2, 9}));
  EXPECT_EQ(boxed->moved, 2u);
  EXPECT_EQ(boxed->cleared, 2u);
  // Without a target the result starts out as a copy of the source, which is what comes back here
  // although the footprint selects all eight texels.
  auto none = move_texel_values(PixelMoveRequest<std::uint8_t>{std::monostate{}, std::nullopt, source, footprint, 4, 2,
                                                               std::nullopt, TexelTransform{1, 0, 0, 1, 1, 1}, 0});
  ASSERT_TRUE(none);
  EXPECT_EQ(none->pixels, source);
}

TEST(MoveTexturePixels, AQuarterTurnOfATwoByOneIslandStaysInTheTurnedBox) {
  const TexelGrid grid{12, 12, 4, 4, 4, 4};
  const UvMap map = map_of_grid_faces({grid_rect(5, 5, 7, 6)}, grid);
  const UvBounds bounds{map.uv_min[0], map.uv_min[1], map.uv_max[0], map.uv_max[1]};
  const TexelTransform corners = turn_transform(bounds, TurnKind::Clockwise, grid);
  // A corner transform maps positions, while a texel is named by its lowest corner. Under x' = tx
  // - y the span from y to y + 1 becomes tx - y - 1 to tx - y, so the lowest corner is one less
  // and tx drops by 1. The y axis is not reversed, so ty stays.
  const TexelTransform texels = texel_index_form(corners);
  EXPECT_EQ(texels.tx, corners.tx - 1);
  EXPECT_EQ(texels.ty, corners.ty);
  const std::uint64_t all[] = {0, 1, 2, 3};
  auto turned_uvs = apply_uv_transform(map, all, corners, grid);
  ASSERT_TRUE(turned_uvs);
  UvMap turned = map;
  // The result holds u, v pairs in the order of the vertices asked for; that order is 0 to 3 here,
  // so pair v belongs to vertex v.
  for (std::uint64_t v = 0; v < 4; ++v) turned.set_vertex_uv(v, (*turned_uvs)[2 * v], (*turned_uvs)[2 * v + 1]);
  // No skirt here, since a skirt would hide a texel that lands one column off.
  const Footprint box = island_footprint(turned, grid, 0);
  for (const auto& [x, y] : {std::pair{5.0, 5.0}, {6.0, 5.0}}) {
    const double nx = texels.a * x + texels.b * y + texels.tx;
    const double ny = texels.c * x + texels.d * y + texels.ty;
    EXPECT_EQ(box[static_cast<std::size_t>(ny * 12 + nx)], 1) << nx << "," << ny;
  }
}

TEST(FillUnused, EveryTexelOutsideTheSkirtsTakesTheValue) {
  const TexelGrid grid = texture_grid(8, 4);
  const UvMap map = map_of_grid_faces({grid_rect(1, 1, 2, 2)}, grid);
  PaintGrid paint = rgba_grid(std::vector<std::uint32_t>(32, 5), 8, 4);
  // The count is of texels that change, not of texels visited: the grid already holds 5, so the
  // result is 0.
  EXPECT_EQ(fill_unused(paint, map, 5), 0u);
  // The island's one texel and its skirt make a 3 × 3 block, which leaves 23 of the 32 texels to
  // fill.
  EXPECT_EQ(fill_unused(paint, map, 9), 32u - 9);
  EXPECT_EQ(paint.rgba[0], 5u);  // in the skirt
  EXPECT_EQ(paint.rgba[3], 9u);
  PaintGrid indices{PaintKind::Indices, std::vector<std::uint8_t>(32, 1), {}, grid, 0};
  EXPECT_EQ(fill_unused(indices, map, 0x1202), 32u - 9);  // the low byte
  EXPECT_EQ(indices.indices[31], 2);
}

TEST(SolidifyUnused, NearestCoveredColourLeftmostOnTies) {
  const std::uint32_t red = 0xFF0000FF, blue = 0xFFFF0000;
  {
    // One row: red at x = 2 and blue at x = 6 are the covered texels; x = 4 is as near to both.
    PaintGrid paint = *build_paint_grid({}, 8, 1, nullptr, 0);
    // Index of the texture's first texel inside its margin. The 8 × 1 texture sits at (8, 1) in a
    // 24 × 3 grid, so this is 1 * 24 + 8 = 32, and grid column 10 is the texture's x = 2.
    const std::uint64_t row = paint.grid.origin_y * paint.grid.grid_width + paint.grid.origin_x;
    paint.rgba[row + 2] = red;
    paint.rgba[row + 6] = blue;
    const UvMap map = map_of_grid_faces({grid_rect(10, 1, 11, 2), grid_rect(14, 1, 15, 2)}, paint.grid);
    const std::vector<std::uint32_t> margin_before(paint.rgba.begin(), paint.rgba.begin() + row);
    // Six of the eight texture texels are uncovered and change; the margin is neither changed nor
    // counted.
    EXPECT_EQ(solidify_unused(paint, map), 6u);
    const std::vector<std::uint32_t> window = crop_grid_rgba(paint.rgba, paint.grid);
    EXPECT_EQ(window, (std::vector<std::uint32_t>{red, red, red, red, red, blue, blue, blue}));
    EXPECT_EQ(std::vector<std::uint32_t>(paint.rgba.begin(), paint.rgba.begin() + row), margin_before);
  }
  {
    PaintGrid paint = rgba_grid(std::vector<std::uint32_t>(32, blue), 8, 4);
    paint.rgba[10] = red;
    const UvMap map = map_of_grid_faces({grid_rect(2, 1, 3, 2)}, paint.grid);
    // The skirt does not count as covered here, unlike in fill_unused: the blue texels around (2,
    // 1) turn red too, giving 32 - 1 changes.
    EXPECT_EQ(solidify_unused(paint, map), 31u);
    EXPECT_EQ(paint.rgba, std::vector<std::uint32_t>(32, red));
    // Every texel covered, or none: nothing changes.
    const UvMap whole = map_of_grid_faces({grid_rect(0, 0, 8, 4)}, paint.grid);
    // One texel differs again, so a wrong spread of colour would show in the counts below. With no
    // covered texel there is no colour to spread.
    paint.rgba[0] = blue;
    EXPECT_EQ(solidify_unused(paint, whole), 0u);
    EXPECT_EQ(solidify_unused(paint, map_of_grid_faces({}, paint.grid)), 0u);
  }
}

TEST(TexelPatch, ApplyingAndUndoingRestoresTheGrid) {
  PaintGrid paint = rgba_grid(iota_values(12), 4, 3);
  const PaintGrid before = paint;
  // Positions and values run in parallel and need not be sorted.
  const TexelPatch patch{PaintKind::Rgba, {1, 5, 0, 11}, {7, 8, 9, 10}};
  const auto inverse = apply_texel_patch(paint, patch);
  ASSERT_TRUE(inverse);
  EXPECT_EQ(paint.rgba[1], 7u);
  EXPECT_EQ(inverse->positions, patch.positions);
  // The inverse holds the values that were overwritten, in the patch's own order: position 5 held
  // 100 + 5.
  EXPECT_EQ(inverse->values, (std::vector<std::uint32_t>{101, 105, 100, 111}));
  EXPECT_TRUE(apply_texel_patch(paint, *inverse));
  EXPECT_EQ(paint, before);

  PaintGrid indices{PaintKind::Indices, std::vector<std::uint8_t>(12, 3), {}, texture_grid(4, 3), 0};
  // The positions would fit this grid of 12 texels, so the differing kind alone causes the
  // refusal.
  EXPECT_FALSE(apply_texel_patch(indices, patch));
  EXPECT_EQ(indices.indices, std::vector<std::uint8_t>(12, 3));
}

TEST(ChangedTexels, PositionsWhereTheBuffersDifferWithTheFirstValues) {
  const std::vector<std::uint32_t> a = {1, 2, 3, 4};
  const std::vector<std::uint32_t> b = {1, 9, 3};
  const auto rgba = changed_texels({PaintKind::Rgba, {}, a}, {PaintKind::Rgba, {}, b});
  ASSERT_TRUE(rgba);
  // Index 3 exists in the first buffer only and counts as changed, with the first buffer's value.
  EXPECT_EQ(*rgba, (TexelPatch{PaintKind::Rgba, {1, 3}, {2, 4}}));
  const std::vector<std::uint8_t> x = {5, 6};
  const std::vector<std::uint8_t> y = {5, 7, 8};
  const auto bytes = changed_texels({PaintKind::Indices, x, {}}, {PaintKind::Indices, y, {}});
  ASSERT_TRUE(bytes);
  // Index 2 exists only in the second buffer; there is no first value to restore, so it is not
  // reported.
  EXPECT_EQ(*bytes, (TexelPatch{PaintKind::Indices, {1}, {6}}));
  EXPECT_FALSE(changed_texels({PaintKind::Indices, x, {}}, {PaintKind::Rgba, {}, a}));
  EXPECT_TRUE(changed_texels({PaintKind::Rgba, {}, a}, {PaintKind::Rgba, {}, a})->positions.empty());

  // Large buffers: changes at block edges, and a second buffer that ends inside a block.
  std::vector<std::uint32_t> big(20000, 7);
  std::vector<std::uint32_t> changed = big;
  // These sit on both sides of multiples of 4096, plus one in the middle of a block.
  for (std::size_t at : {0, 4095, 4096, 8191, 12345}) changed[at] = 8;
  // 19000 lies between 4 * 4096 = 16384 and 20480. The 1000 texels from there to 19999 all count
  // as changed, though their values were never altered.
  changed.resize(19000);
  const auto far = changed_texels({PaintKind::Rgba, {}, big}, {PaintKind::Rgba, {}, changed});
  ASSERT_TRUE(far);
  EXPECT_EQ(far->positions.size(), 5u + 1000u);
  EXPECT_EQ(std::vector<std::uint32_t>(far->positions.begin(), far->positions.begin() + 6),
            (std::vector<std::uint32_t>{0, 4095, 4096, 8191, 12345, 19000}));
  EXPECT_EQ(far->positions.back(), 19999u);

  // A step's patch undoes the step.
  PaintGrid paint = rgba_grid(iota_values(12), 4, 3);
  const PaintGrid start = paint;
  const UvMap map = map_of_grid_faces({grid_rect(0, 0, 1, 1)}, paint.grid);
  // The step must really change something, or the undo below would pass trivially.
  ASSERT_GT(fill_unused(paint, map, 0), 0u);
  // The state to return to goes first, because the patch carries the first buffer's values.
  const auto undo = changed_texels(texel_values(start), texel_values(paint));
  ASSERT_TRUE(apply_texel_patch(paint, *undo));
  EXPECT_EQ(paint, start);
}

TEST(CopyTexelRect, CopiesTheShiftedBoxClippedToTheGrid) {
  const std::vector<std::uint32_t> source = iota_values(12);
  std::vector<std::uint32_t> target(12, 0);
  copy_texel_rect(source, target, 4, 3, TexelBox{1, 0, 3, 2}, 2, 1);  // columns 3..4, rows 1..2
  // The shift moves the box, not the values: each texel is copied to its own position. The shifted
  // box keeps column 3 of rows 1 and 2, so indices 7 and 11 receive 107 and 111, while column 4 is
  // clipped.
  EXPECT_EQ(target, (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0, 0, 107, 0, 0, 0, 111}));
  std::vector<std::uint8_t> bytes(12, 0);
  const std::vector<std::uint8_t> ones(12, 1);
  copy_texel_rect(ones, bytes, 4, 3, TexelBox{0, 0, 2, 2}, -3, 0);  // column range empty past the left
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(12, 0));
  copy_texel_rect(std::span(ones).first(5), bytes, 4, 3, TexelBox{0, 0, 4, 3}, 0, 0);  // cut where the source ends
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 1), 5);
}

TEST(ShiftedOverlap, CountsWholeTexelLandings) {
  // On 3 columns, a marks (0, 0) and (1, 0), and b marks (2, 0) and (2, 1). A shift of (1, 0)
  // brings (1, 0) onto (2, 0), and a shift of (1, 1) brings it onto (2, 1).
  const std::vector<std::uint8_t> a = {1, 1, 0, 0, 0, 0};
  const std::vector<std::uint8_t> b = {0, 0, 1, 0, 0, 1};
  EXPECT_EQ(shifted_overlap(a, b, 1, 0, 3, 2), 1u);
  EXPECT_EQ(shifted_overlap(a, b, 1, 1, 3, 2), 1u);
  // A fractional shift gives 0 instead of being rounded to a whole one.
  EXPECT_EQ(shifted_overlap(a, b, 0.5, 0, 3, 2), 0u);
  EXPECT_EQ(shifted_overlap(a, b, 2, 0, 3, 2), 1u);  // (1, 0) + 2 leaves the grid
  EXPECT_EQ(shifted_overlap(a, b, 1, 0, 0, 2), 0u);
}

}  // namespace
}  // namespace vantolin::core
