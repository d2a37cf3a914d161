// Splitting a sprite sheet into frames, by connected regions or by a grid, and cutting one
// frame out.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/image/sheet_split/split_settings.h"

namespace vantolin::core {

// A rectangle inside the sheet, in pixels.
struct FrameRect {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const FrameRect&) const = default;
};

// The frames in reading order (rows of frames top to bottom, each row left to right). A pixel
// length other than width × height × 4, or a zero side, gives none.
std::vector<FrameRect> find_sheet_frames(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                         std::uint32_t height, const SplitSettings& settings);

struct CutFrame {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The rectangle's pixels, row after row. The rectangle must lie inside the sheet.
std::vector<std::uint8_t> crop_rgba_rect(std::span<const std::uint8_t> pixels, std::uint32_t sheet_width,
                                         const FrameRect& rect);

// The frame with `border` transparent pixels on every side. The rectangle must lie inside the
// sheet. Fails only when the bordered frame passes 2^28 pixels.
Result<CutFrame> cut_sheet_frame(std::span<const std::uint8_t> pixels, std::uint32_t sheet_width, const FrameRect& rect,
                                 std::uint32_t border);

}  // namespace vantolin::core
