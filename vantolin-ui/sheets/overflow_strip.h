// The over-budget sprites of a sheet stacked into one strip beside it, each outlined and named.
#pragma once

#include <cstdint>
#include <vector>

#include "vantolin-core/image/sheet/pack.h"
#include "vantolin-ui/widgets/texture_view.h"

namespace vantolin::ui {

struct OverflowStrip {
  std::vector<std::uint8_t> pixels;   // RGBA8, clear where no sprite is
  std::uint32_t width = 0;            // the widest sprite
  std::uint32_t height = 0;           // the heights added up, 4 pixels between sprites
  std::vector<ViewOutline> outlines;  // "{name} — over budget"
};

// Empty when nothing is over budget; without `with_pixels` only the size and the outlines.
OverflowStrip make_overflow_strip(const std::vector<core::LeftOutSprite>& sprites, bool with_pixels = true);

// Where the strip starts, in the sheet's pixels: its width and a gap of 1/16 of it when it is wider
// than 143 pixels, else 8.
std::uint32_t overflow_strip_offset(std::uint32_t sheet_width);

}  // namespace vantolin::ui
