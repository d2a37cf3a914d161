// The steps of the sheet splitter, shared by its source files and the sprite packer's trim.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vantolin-core/image/sheet_split/split.h"

namespace vantolin::core::split_detail {

// The bounding rectangles of the 8-connected areas of visible pixels, in the raster order of
// each area's first pixel.
std::vector<FrameRect> label_regions(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                                     std::uint8_t alpha_threshold);

// Joins rectangles until no two lie within `gap` pixels of each other (gap ≥ 1).
std::vector<FrameRect> join_regions(std::vector<FrameRect> rects, std::uint32_t gap);

// Sorted into rows (by top, overlapping rows joined), each row left to right.
void sort_reading_order(std::vector<FrameRect>& rects);

// The bounding rectangle of the pixels inside `area` whose alpha is above the threshold, or
// nothing when there are none.
std::optional<FrameRect> visible_bounds(std::span<const std::uint8_t> pixels, std::uint32_t sheet_width,
                                        const FrameRect& area, std::uint8_t alpha_threshold);

std::vector<FrameRect> grid_frames(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                                   const SplitSettings& settings);

}  // namespace vantolin::core::split_detail
