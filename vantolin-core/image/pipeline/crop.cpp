// The crop box of the pipeline, automatic (to the mask's visible pixels plus a margin) or manual
// (pixels cut from each side), and the copy of its rows.
#include <algorithm>
#include <cassert>

#include "vantolin-core/image/pipeline/rounding.h"
#include "vantolin-core/image/pipeline/stage_ops.h"

namespace vantolin::core {

using pipeline_detail::round_clamp;
using pipeline_detail::round_half_up;
using pipeline_detail::to_u64;

namespace {

// Picks the rectangle to keep and copies its pixels out. compute_crop_box chooses between the
// manual and the automatic box, and both are limited to the image. crop_pixels then relies on
// that: the box it gets must lie inside the buffer whose row width it is given.
CropBox manual_box(const CropSettings& crop, std::uint64_t w, std::uint64_t h) {
  CropBox box{.image_width = w, .image_height = h, .state = CropState::Found};
  const double wl = double(w) - 1, hl = double(h) - 1;
  box.x = to_u64(round_clamp(crop.left, 0, wl));
  box.y = to_u64(round_clamp(crop.top, 0, hl));
  // The right cut gets only what the left one leaves, less one pixel: with w = 100, left 80 and
  // right 50, right becomes 19 and the width 1. A non-empty image thus keeps at least one column.
  const std::uint64_t r = to_u64(round_clamp(crop.right, 0, wl - double(box.x)));
  const std::uint64_t b = to_u64(round_clamp(crop.bottom, 0, hl - double(box.y)));
  box.width = w - box.x - r;
  box.height = h - box.y - b;
  return box;
}

CropBox auto_box(const CropSettings& crop, std::uint64_t w, std::uint64_t h, std::span<const std::uint8_t> mask) {
  CropBox box{.x = 0, .y = 0, .width = w, .height = h, .image_width = w, .image_height = h, .state = CropState::Empty};
  // Capped at 254 because the test below is strict: a mask value of 255 counts as visible at every
  // threshold.
  const double t = round_clamp(crop.alphaThreshold, 0, 254);
  std::uint64_t min_x = w, min_y = h, max_x = 0, max_y = 0;
  bool any = false;
  for (std::uint64_t y = 0; y < h; ++y) {
    const std::uint64_t row = y * w;
    // A mask shorter than the image ends the scan early, and the pixels it lacks count as not
    // visible.
    if (row >= mask.size()) break;
    const std::uint64_t end = std::min<std::uint64_t>(w, mask.size() - row);
    for (std::uint64_t x = 0; x < end; ++x) {
      if (double(mask[row + x]) > t) {
        any = true;
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        // Rows are visited in rising order, so the latest hit is the largest.
        max_y = y;
      }
    }
  }
  if (!any) return box;
  double m = round_half_up(crop.margin);
  // The negated test also turns a NaN margin into 0.
  if (!(m > 0)) m = 0;
  const std::uint64_t margin = to_u64(m);
  box.x = min_x > margin ? min_x - margin : 0;
  box.y = min_y > margin ? min_y - margin : 0;
  // Comparing the margin with the room left avoids overflow when it is huge. With w = 100 and
  // max_x = 89 there are 10 columns to spare: a margin of 4 ends the box at 94, one of 10 or more
  // at 100.
  const std::uint64_t right = w - max_x - 1 > margin ? max_x + 1 + margin : w;
  const std::uint64_t bottom = h - max_y - 1 > margin ? max_y + 1 + margin : h;
  box.width = right - box.x;
  box.height = bottom - box.y;
  box.state = CropState::Found;
  return box;
}

}  // namespace

CropBox compute_crop_box(const CropSettings& crop, std::uint64_t width, std::uint64_t height,
                         std::span<const std::uint8_t> mask) {
  if (!crop.enabled) return CropBox{.image_width = width, .image_height = height, .state = CropState::Off};
  if (crop.mode == CropMode::Manual) return manual_box(crop, width, height);
  return auto_box(crop, width, height, mask);
}

std::vector<std::uint8_t> crop_pixels(std::span<const std::uint8_t> pixels, std::uint64_t row_width,
                                      const CropBox& box) {
  // Empty boxes are let through first, since height - 1 would wrap at 0. For the rest, checking
  // the end of the last row covers the rows before it.
  assert(box.width == 0 || box.height == 0 ||
         (box.y + box.height - 1) * row_width * 4 + (box.x + box.width) * 4 <= pixels.size());
  std::vector<std::uint8_t> out(box.width * box.height * 4);
  for (std::uint64_t r = 0; r < box.height; ++r) {
    // Steps by the source's row width, not the box's: with row_width 100 and a box at x 6, y 2,
    // the first row starts at byte (2 * 100 + 6) * 4 = 824.
    const auto from = pixels.begin() + std::ptrdiff_t(((box.y + r) * row_width + box.x) * 4);
    std::copy(from, from + std::ptrdiff_t(box.width * 4), out.begin() + std::ptrdiff_t(r * box.width * 4));
  }
  return out;
}

}  // namespace vantolin::core
