// Finding a sheet's frames: checking the sheet, then regions (labelled, joined, dropped and put
// in reading order) or grid cells.
#include <algorithm>

#include "vantolin-core/image/sheet_split/split_steps.h"

namespace vantolin::core {

namespace split_detail {

// Both modes share one check of the sheet's size, then part ways. Grid mode hands back what
// grid_frames gives, while region mode labels, joins when a gap is set, filters by size and sorts.
// Joining runs before the filter, so a speck merged with its neighbour is judged by the merged
// size. The sort orders by top edge first, which lets a single pass find the rows, and then orders
// each row by left edge.
void sort_reading_order(std::vector<FrameRect>& rects) {
  std::stable_sort(rects.begin(), rects.end(),
                   [](const FrameRect& a, const FrameRect& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  const auto by_x = [](const FrameRect& a, const FrameRect& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
  std::size_t row_start = 0;
  std::uint64_t bottom = 0;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const std::uint64_t y = rects[i].y, end = y + rects[i].height;
    // Rows chain: with height 10, tops 0, 8 and 15 make one row, as the bottom grows from 10 to 18
    // to 25. A top equal to the bottom starts a new row.
    if (i > 0 && y < bottom) {
      bottom = std::max(bottom, end);
      continue;
    }
    std::stable_sort(rects.begin() + std::ptrdiff_t(row_start), rects.begin() + std::ptrdiff_t(i), by_x);
    row_start = i;
    bottom = end;
  }
  std::stable_sort(rects.begin() + std::ptrdiff_t(row_start), rects.end(), by_x);
}

}  // namespace split_detail

std::vector<FrameRect> find_sheet_frames(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                         std::uint32_t height, const SplitSettings& settings) {
  const std::uint64_t w = width, h = height;
  // The division comes first because w * h fits 64 bits, but times 4 it might not; once the first
  // bound holds, the exact comparison cannot wrap.
  if (w == 0 || h == 0 || w * h > pixels.size() / 4 || pixels.size() != w * h * 4) return {};
  if (settings.mode == SplitMode::Grid) return split_detail::grid_frames(pixels, width, height, settings);
  std::vector<FrameRect> rects = split_detail::label_regions(pixels, width, height, settings.alphaThreshold);
  if (settings.gap > 0) rects = split_detail::join_regions(std::move(rects), settings.gap);
  const std::uint32_t min_size = settings.minSize;
  std::erase_if(rects, [&](const FrameRect& r) { return r.width < min_size && r.height < min_size; });
  split_detail::sort_reading_order(rects);
  return rects;
}

}  // namespace vantolin::core
