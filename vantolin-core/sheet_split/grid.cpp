// Grid splitting: fixed cells from an offset with spacing, each kept whole, trimmed to its
// visible pixels, or skipped when empty.
#include <algorithm>

#include "vantolin-core/sheet_split/split_steps.h"

namespace vantolin::core::split_detail {

// Steps over the sheet cell by cell, row by row from the top left, and scans each cell's alpha
// bytes to choose its frame. Pixels are four bytes each with alpha last, and visible means alpha
// above the threshold, so 255 leaves nothing visible.
std::vector<FrameRect> grid_frames(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                                   const SplitSettings& settings) {
  // At least 1, since a zero size without spacing would never advance the loops. The 64-bit type
  // keeps x + cw from wrapping.
  const std::uint64_t cw = std::max<std::uint32_t>(settings.cellWidth, 1);
  const std::uint64_t ch = std::max<std::uint32_t>(settings.cellHeight, 1);
  const std::uint8_t threshold = settings.alphaThreshold;
  std::vector<FrameRect> out;
  // Cells that would cross the border are dropped.
  for (std::uint64_t y = settings.offsetY; y + ch <= height; y += ch + settings.spacingY) {
    for (std::uint64_t x = settings.offsetX; x + cw <= width; x += cw + settings.spacingX) {
      const FrameRect cell{std::uint32_t(x), std::uint32_t(y), std::uint32_t(cw), std::uint32_t(ch)};
      // The minima start past the cell and the maxima at 0, so the first visible pixel replaces
      // them.
      std::uint64_t min_x = x + cw, max_x = 0, min_y = y + ch, max_y = 0;
      bool any = false;
      for (std::uint64_t py = y; py < y + ch; ++py) {
        const std::uint8_t* row = pixels.data() + py * width * 4;
        for (std::uint64_t px = x; px < x + cw; ++px) {
          if (row[px * 4 + 3] <= threshold) continue;
          any = true;
          if (!settings.trim) break;
          min_x = std::min(min_x, px);
          max_x = std::max(max_x, px);
          min_y = std::min(min_y, py);
          max_y = py;
        }
        if (any && !settings.trim) break;
      }
      if (!any) {
        if (!settings.skipEmpty) out.push_back(cell);
        continue;
      }
      if (!settings.trim) {
        out.push_back(cell);
        continue;
      }
      // Both bounds are inclusive: columns 3 to 5 give width 3.
      out.push_back({std::uint32_t(min_x), std::uint32_t(min_y), std::uint32_t(max_x - min_x + 1),
                     std::uint32_t(max_y - min_y + 1)});
    }
  }
  return out;
}

}  // namespace vantolin::core::split_detail
