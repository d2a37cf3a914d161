// Stacking the over-budget sprites.
#include "vantolin-ui/sheets/overflow_strip.h"

#include <algorithm>
#include <cstring>

namespace vantolin::ui {

// Stacks left-out sprites from top to bottom against the left edge, with an outline for each. A
// first pass over the sprites finds the strip's size, a second copies their rows and moves y on.
// The offset function tells where that strip starts to the right of the sheet.
OverflowStrip make_overflow_strip(const std::vector<core::LeftOutSprite>& sprites, bool with_pixels) {
  OverflowStrip strip;
  if (sprites.empty()) return strip;
  std::uint64_t height = 0;
  for (const core::LeftOutSprite& s : sprites) {
    strip.width = std::max(strip.width, s.width);
    height += s.height;
  }
  // Three sprites have two gaps: heights 10, 20 and 30 give 60 + 8 = 68. The early return above
  // keeps size() − 1 from wrapping.
  height += 4 * (sprites.size() - 1);
  strip.height = static_cast<std::uint32_t>(std::min<std::uint64_t>(height, UINT32_MAX));
  if (with_pixels) strip.pixels.assign(std::size_t{strip.width} * strip.height * 4, 0);
  std::uint64_t y = 0;
  for (const core::LeftOutSprite& s : sprites) {
    const std::size_t row_bytes = std::size_t{s.width} * 4;
    for (std::uint32_t row = 0; with_pixels && row < s.height && y + row < strip.height; ++row) {
      // A sprite with too few bytes keeps its full rows; the rest stay clear.
      if (s.pixels.size() < (std::size_t{row} + 1) * row_bytes) break;
      std::memcpy(strip.pixels.data() + (y + row) * strip.width * 4, s.pixels.data() + row * row_bytes, row_bytes);
    }
    strip.outlines.push_back({0, static_cast<std::uint32_t>(y), s.width, s.height, s.name + " — over budget"});
    y += std::uint64_t{s.height} + 4;
  }
  return strip;
}

std::uint32_t overflow_strip_offset(std::uint32_t sheet_width) {
  // 144 gives 144 + 9 = 153, and 100 gives 108.
  return sheet_width + (sheet_width > 143 ? sheet_width / 16 : 8);
}

}  // namespace vantolin::ui
