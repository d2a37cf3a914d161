// Tests of cutting a supplied palette down to the entry budget.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "vantolin-core/image/quantize/palette_reduce.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Eight well-separated opaque colours.
const Bytes kEight = {0, 0, 0,   255, 255, 255, 255, 255, 255, 0,   0,   255, 0,   255, 0,   255,
                      0, 0, 255, 255, 255, 255, 0,   255, 0,   255, 255, 255, 255, 0,   255, 255};

// Copies the four bytes of entry i into a vector of their own, so that entries can be compared and
// put in a set. Entry i must exist: the iterators are formed without a bounds check.
Bytes entry(const Bytes& palette, std::size_t i) {
  return Bytes(palette.begin() + std::ptrdiff_t(i * 4), palette.begin() + std::ptrdiff_t(i * 4 + 4));
}

// The set forgets order and repeats, so a test that compares these sets checks which colours are
// present and needs a separate check for their order.
std::set<Bytes> entries(const Bytes& palette) {
  std::set<Bytes> out;
  for (std::size_t i = 0; i < palette.size() / 4; ++i) out.insert(entry(palette, i));
  return out;
}

// An image of `counts[i]` pixels of supplied colour i.
Bytes image_of(const Bytes& colours, const std::vector<int>& counts) {
  // Pixels of one colour end up next to each other. Callers pass the result as a single row, with
  // the width taken as the byte count divided by 4.
  Bytes pixels;
  for (std::size_t i = 0; i < counts.size(); ++i)
    for (int k = 0; k < counts[i]; ++k)
      pixels.insert(pixels.end(), colours.begin() + std::ptrdiff_t(i * 4), colours.begin() + std::ptrdiff_t(i * 4 + 4));
  return pixels;
}

SuppliedPaletteParams params_of(double size, Bytes locked = {}, bool binary = false) {
  SuppliedPaletteParams p;
  p.size = size;
  p.locked = std::move(locked);
  p.binary = binary;
  return p;
}

TEST(ReduceSuppliedPalette, AListThatFitsComesBackWhole) {
  Bytes supplied = kEight;
  supplied.insert(supplied.end(), kEight.begin(), kEight.begin() + 4);  // a duplicate
  // Nine supplied entries hold eight distinct colours, so the list fits a budget of 8 only because
  // the repeat does not count against it.
  const BuiltPalette built = reduce_supplied_palette(supplied, {}, 0, 0, params_of(8));
  EXPECT_EQ(built.palette, order_palette(kEight));
  EXPECT_FALSE(built.has_transparent);
  EXPECT_EQ(built.colour_count, 0u);
  // An empty supplied list gives an empty palette; nothing is made up to fill the budget.
  EXPECT_TRUE(reduce_supplied_palette({}, {}, 0, 0, params_of(8)).palette.empty());
}

TEST(ReduceSuppliedPalette, KeepsLockedEntriesAndChoosesByUsage) {
  // Budget 4, two locked (white and red); the image is mostly green and blue.
  const Bytes locked = {255, 255, 255, 255, 255, 0, 0, 255, 1, 2, 3, 255};  // the last is not supplied
  // Green (3) and blue (4) get 40 pixels each; yellow, cyan and magenta get one each, 83 pixels in
  // all. Black, white and red do not occur, so white and red can only come in through the lock.
  const Bytes pixels = image_of(kEight, {0, 0, 0, 40, 40, 1, 1, 1});
  const BuiltPalette built =
      reduce_supplied_palette(kEight, pixels, std::uint32_t(pixels.size() / 4), 1, params_of(4, locked));
  // The two locked colours leave two of the four slots, and usage gives them to green and blue.
  // The locked (1, 2, 3) is not in the supplied list, so it neither appears nor uses up a slot.
  const std::set<Bytes> expected = {entry(kEight, 1), entry(kEight, 2), entry(kEight, 3), entry(kEight, 4)};
  EXPECT_EQ(entries(built.palette), expected);
  EXPECT_EQ(built.palette, order_palette(built.palette));
}

TEST(ReduceSuppliedPalette, UnusedColoursStillWeighOne) {
  // No pixels at all: every candidate weighs 1 and the split still picks distinct colours.
  const BuiltPalette built = reduce_supplied_palette(kEight, {}, 0, 0, params_of(3));
  EXPECT_EQ(built.palette.size(), 3u * 4);
  // The entries must be supplied colours byte for byte, not averages of a group.
  for (const Bytes& e : entries(built.palette)) EXPECT_EQ(entries(kEight).count(e), 1u);
}

TEST(ReduceSuppliedPalette, MoreLockedThanTheBudget) {
  const Bytes locked = {0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255};
  const BuiltPalette built = reduce_supplied_palette(kEight, {}, 0, 0, params_of(2, locked));
  // Blue and red come first in the locked list, so they take both slots and green is dropped. The
  // order of the locked list decides here, not the order of the supplied one.
  EXPECT_EQ(entries(built.palette), (std::set<Bytes>{entry(kEight, 4), entry(kEight, 2)}));
}

TEST(ReduceSuppliedPalette, BinaryModeKeepsTheFirstTransparentEntry) {
  Bytes supplied = kEight;
  supplied.insert(supplied.end(), {9, 9, 9, 0, 8, 8, 8, 0});
  const Bytes locked = {255, 0, 0, 255, 0, 255, 0, 255};
  // The transparent entry counts against this budget: of two slots it takes one, red takes the
  // other as the first locked colour, and green no longer fits.
  const BuiltPalette binary = reduce_supplied_palette(supplied, {}, 0, 0, params_of(2, locked, true));
  EXPECT_TRUE(binary.has_transparent);
  EXPECT_EQ(binary.transparent_index, 0u);
  EXPECT_EQ(binary.palette, (Bytes{9, 9, 9, 0, 255, 0, 0, 255}));
  // Outside Binary mode an alpha-0 colour is an ordinary entry.
  const BuiltPalette full = reduce_supplied_palette(supplied, {}, 0, 0, params_of(10));
  // Eight opaque and two alpha-0 colours make ten, which just fits the budget of 10.
  EXPECT_FALSE(full.has_transparent);
  EXPECT_EQ(full.palette.size(), 10u * 4);
  // Binary mode without a supplied transparent colour.
  EXPECT_FALSE(reduce_supplied_palette(kEight, {}, 0, 0, params_of(3, {}, true)).has_transparent);
}

TEST(LockedPaletteIndices, LowestIndexAndMissingColours) {
  const Bytes palette = {1, 1, 1, 255, 2, 2, 2, 255, 1, 1, 1, 255};
  const Bytes locked = {2, 2, 2, 255, 7, 7, 7, 255, 1, 1, 1, 255};
  // The result follows the order of the locked list, not of the palette. (2, 2, 2) is at 1; (7, 7,
  // 7) is absent and adds nothing; (1, 1, 1) is at both 0 and 2 and reports 0. The result can
  // therefore be shorter than the locked list.
  EXPECT_EQ(locked_palette_indices(palette, locked), (std::vector<std::uint32_t>{1, 0}));
}

}  // namespace
}  // namespace vantolin::core
