// Copying one frame out of a sheet, with an optional transparent border.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vantolin-core/image/sheet_split/split.h"

namespace vantolin::core {
namespace {

// Copies a rectangle of an RGBA8 sheet row by row into a buffer of its own. `crop_rgba_rect`
// copies the rectangle alone, and `cut_sheet_frame` falls back on it when there is no border,
// otherwise centring the copy on a larger transparent canvas. A rectangle outside the sheet aborts
// the program, while a bordered piece that is too large is an ordinary error result. The pixel
// limit applies only to bordered pieces.
constexpr std::uint64_t kMaxFramePixels = std::uint64_t(1) << 28;

// A rectangle outside the sheet is a fault in the caller, in every build.
void check_inside(std::span<const std::uint8_t> pixels, std::uint32_t sheet_width, const FrameRect& r) {
  const std::uint64_t row_bytes = std::uint64_t(sheet_width) * 4;
  // The sheet's height is not passed in, so the buffer's length bounds the rows: 400 bytes at
  // width 10 hold 10 rows, and y = 8 with height 3 needs 440 and fails.
  const bool inside = std::uint64_t(r.x) + r.width <= sheet_width &&
                      (r.height == 0 || (std::uint64_t(r.y) + r.height) * row_bytes <= pixels.size());
  if (!inside) {
    std::fprintf(stderr, "cut_sheet_frame: the rectangle lies outside the sheet\n");
    std::abort();
  }
}

}  // namespace

std::vector<std::uint8_t> crop_rgba_rect(std::span<const std::uint8_t> pixels, std::uint32_t sheet_width,
                                         const FrameRect& rect) {
  check_inside(pixels, sheet_width, rect);
  const std::size_t row = std::size_t(rect.width) * 4;
  std::vector<std::uint8_t> out(row * rect.height);
  for (std::uint32_t y = 0; y < rect.height; ++y) {
    const std::uint8_t* from = pixels.data() + ((std::size_t(rect.y) + y) * sheet_width + rect.x) * 4;
    std::copy_n(from, row, out.data() + y * row);
  }
  return out;
}

Result<CutFrame> cut_sheet_frame(std::span<const std::uint8_t> pixels, std::uint32_t sheet_width, const FrameRect& rect,
                                 std::uint32_t border) {
  if (border == 0) return CutFrame{crop_rgba_rect(pixels, sheet_width, rect), rect.width, rect.height};
  check_inside(pixels, sheet_width, rect);
  const std::uint64_t w = rect.width + 2 * std::uint64_t(border), h = rect.height + 2 * std::uint64_t(border);
  // Each side is tested before the product, which then stays within 2^56 and cannot wrap.
  if (w > kMaxFramePixels || h > kMaxFramePixels || w * h > kMaxFramePixels) {
    return fail("At " + std::to_string(w) + "×" + std::to_string(h) +
                " the piece is more than the 268,435,456 pixels this tool makes: lower the padding.");
  }
  CutFrame out;
  out.width = static_cast<std::uint32_t>(w);
  out.height = static_cast<std::uint32_t>(h);
  // The zero fill is the border itself; the loop below writes only the inner rectangle.
  out.pixels.assign(std::size_t(out.width) * out.height * 4, 0);
  const std::size_t row = std::size_t(rect.width) * 4;
  for (std::uint32_t y = 0; y < rect.height; ++y) {
    const std::uint8_t* from = pixels.data() + ((std::size_t(rect.y) + y) * sheet_width + rect.x) * 4;
    // A 64×64 piece with border 2 makes a 68×68 canvas, and its first row lands at pixel 2 * 68 +
    // 2 = 138.
    std::copy_n(from, row, out.pixels.data() + ((std::size_t(border) + y) * out.width + border) * 4);
  }
  return out;
}

}  // namespace vantolin::core
