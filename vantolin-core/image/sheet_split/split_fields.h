// The sheet splitter's numbers described once: the key, the range a command clamps to, the
// argument's words and the panel control's range and hover. Their defaults are the record's own.
#pragma once

#include "vantolin-core/common/settings/number_field.h"

namespace vantolin::core {

// The panel's drags stop short of what a command may set, except the alpha threshold's.
inline constexpr NumberField kSplitGap{.key = "gap",
                                       .minimum = 0,
                                       .maximum = 4096,
                                       .words = "Regions: areas this close are one piece.",
                                       .tip = "A sword and the sparkle beside it: one piece.",
                                       .slider_maximum = 256};
// A region goes only when both sides are under the value, so 0 and 1 drop nothing, and the default
// of 2 drops only single pixels; a 1 × 40 line stays.
inline constexpr NumberField kSplitMinSize{.key = "minSize",
                                           .minimum = 0,
                                           .maximum = 8192,
                                           .words = "Regions: a piece narrower and shorter than this is dropped.",
                                           .tip = "Both sides under this: a stray speck.",
                                           .slider_maximum = 512};
// Starts at 1, as a cell without width would hold no pixels. The drag ends at half of what a
// command may set.
inline constexpr NumberField kSplitCellWidth{
    .key = "cellWidth", .minimum = 1, .maximum = 16384, .words = "Grid: each cell's width.", .slider_maximum = 8192};
// Separate from the width, so cells need not be square.
inline constexpr NumberField kSplitCellHeight{
    .key = "cellHeight", .minimum = 1, .maximum = 16384, .words = "Grid: each cell's height.", .slider_maximum = 8192};
// The horizontal start; unlike a cell's side it may be 0, which begins the grid at the sheet's
// edge.
inline constexpr NumberField kSplitOffsetX{.key = "offsetX",
                                           .minimum = 0,
                                           .maximum = 16384,
                                           .words = "Grid: where the first cell starts.",
                                           .slider_maximum = 8192};
inline constexpr NumberField kSplitOffsetY{.key = "offsetY",
                                           .minimum = 0,
                                           .maximum = 16384,
                                           .words = "Grid: where the first cell starts.",
                                           .slider_maximum = 8192};
// Counted between neighbouring cells, not from start to start: width 32, offset 4 and spacing 2
// put the cells at 4, 38 and 72.
inline constexpr NumberField kSplitSpacingX{
    .key = "spacingX", .minimum = 0, .maximum = 4096, .words = "Grid: pixels between cells.", .slider_maximum = 512};
inline constexpr NumberField kSplitSpacingY{
    .key = "spacingY", .minimum = 0, .maximum = 4096, .words = "Grid: pixels between cells.", .slider_maximum = 512};
// Ends at 254 because at 255 even an opaque pixel would count as transparent and no sheet would
// have a visible one. At 0 a pixel of alpha 1 is still visible.
inline constexpr NumberField kSplitAlphaThreshold{
    .key = "alphaThreshold", .minimum = 0, .maximum = 254, .words = "Alpha at or under this is transparent (0–254)."};
// Counts on every side, so 4 opens a 32 × 32 piece as 40 × 40. At the maximum, an 8192 × 8192
// piece becomes 16384 × 16384, exactly the 2^28 pixels cut_sheet_frame still accepts; a larger
// piece with that border fails.
inline constexpr NumberField kSplitPadding{
    .key = "padding",
    .minimum = 0,
    .maximum = 4096,
    .words = "Transparent pixels added around each piece as it is opened (default 0).",
    .tip = "Transparent pixels around each piece as it is opened — never its neighbours' pixels.",
    .slider_maximum = 256};

}  // namespace vantolin::core
