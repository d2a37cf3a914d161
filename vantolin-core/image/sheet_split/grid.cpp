// Grid splitting: fixed cells from an offset with spacing, each kept whole, trimmed to its
// visible pixels, or skipped when empty; and the visible bounds inside a rectangle.
#include <algorithm>

#include "vantolin-core/image/sheet_split/split_steps.h"

namespace vantolin::core::split_detail {

// Finds the tight box around pixels whose alpha exceeds a threshold, and cuts a sheet into equal
// cells using that box to trim or drop them. The scan does not check the area against the buffer,
// so the caller must pass one inside the sheet; the grid loops do so by their end conditions.
std::optional<FrameRect> visible_bounds(std::span<const std::uint8_t> pixels, std::uint32_t sheet_width,
                                        const FrameRect& area, std::uint8_t alpha_threshold) {
  std::uint32_t min_x = UINT32_MAX, max_x = 0, min_y = UINT32_MAX, max_y = 0;
  for (std::uint32_t y = area.y; y < area.y + area.height; ++y) {
    const std::uint8_t* row = pixels.data() + std::size_t(y) * sheet_width * 4;
    for (std::uint32_t x = area.x; x < area.x + area.width; ++x) {
      if (row[std::size_t(x) * 4 + 3] <= alpha_threshold) continue;
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      min_y = std::min(min_y, y);
      max_y = y;
    }
  }
  // The untouched starting value means no pixel passed the threshold.
  if (min_x == UINT32_MAX) return std::nullopt;
  return FrameRect{min_x, min_y, max_x - min_x + 1, max_y - min_y + 1};
}

std::vector<FrameRect> grid_frames(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                                   const SplitSettings& settings) {
  // At least 1, so that the loops advance even with zero spacing.
  const std::uint64_t cw = std::max<std::uint32_t>(settings.cellWidth, 1);
  const std::uint64_t ch = std::max<std::uint32_t>(settings.cellHeight, 1);
  std::vector<FrameRect> out;
  for (std::uint64_t y = settings.offsetY; y + ch <= height; y += ch + settings.spacingY) {
    // Cells that would cross the edge are dropped: width 100 with cells of 32 and spacing 2 gives
    // x = 0, 34 and 68, width 99 only the first two.
    for (std::uint64_t x = settings.offsetX; x + cw <= width; x += cw + settings.spacingX) {
      const FrameRect cell{std::uint32_t(x), std::uint32_t(y), std::uint32_t(cw), std::uint32_t(ch)};
      const std::optional<FrameRect> visible = visible_bounds(pixels, width, cell, settings.alphaThreshold);
      if (!visible) {
        // A kept empty cell stays full size even with trim on.
        if (!settings.skipEmpty) out.push_back(cell);
        continue;
      }
      out.push_back(settings.trim ? *visible : cell);
    }
  }
  return out;
}

}  // namespace vantolin::core::split_detail
