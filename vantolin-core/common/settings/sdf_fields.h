// The SDF settings' numbers described once: the key, the range a command clamps to, the argument's words and the
// panel row's range and tip. Their defaults are the record's own.
#pragma once

#include <string_view>

#include "vantolin-core/common/settings/number_field.h"
#include "vantolin-core/common/settings/sdf_settings.h"

namespace vantolin::core {

using SdfNumberField = NumberField;

// Describes each SDF number as a constant that holds its key, limits and help texts, so that the
// command side and the panel can draw on one source. The constants are data only: nothing here
// clamps a value. Designated initialisers must follow the member order of NumberField, and members
// left out take that type's own defaults.
inline constexpr SdfNumberField kSdfThreshold{
    .key = "threshold",
    .minimum = 0,
    .maximum = 1,
    .words = "Coverage at or above this is inside, 0–1.",
    .tip = "Coverage at or above this is inside.",
    // The panel's slider stops short of 0, where everything would be inside; a command may still set it.
    .slider_minimum = 0.01,
    .step = 0.01,
};
inline constexpr SdfNumberField kSdfUpscale{.key = "upscale",
                                            .minimum = 1,
                                            .maximum = 16,
                                            .words = "High-resolution pixels per source pixel, 1–16.",
                                            .tip =
                                                "High-resolution pixels per source pixel. Keeps a small glyph's "
                                                "corners: measured at 1×, a corner reads as rounded."};
// The lower limit stays above 0, so a spread within range has some width on its side of the edge.
inline constexpr SdfNumberField kSdfInside{.key = "inside",
                                           .minimum = 0.05,
                                           .maximum = 256,
                                           .words = "Spread inside the edge, output texels.",
                                           .tip = "This far in is white."};
// Repeats the limits of kSdfInside by hand. Keep them equal, because a value accepted for both
// spreads at once must also fit this one.
inline constexpr SdfNumberField kSdfOutside{.key = "outside",
                                            .minimum = 0.05,
                                            .maximum = 256,
                                            .words = "Spread outside the edge, output texels.",
                                            .tip = "This far out is black."};
// Takes its limits from kSdfInside, so it must come after that constant and follows any change to
// it.
inline constexpr SdfNumberField kSdfSpread{.key = "spread",
                                           .minimum = kSdfInside.minimum,
                                           .maximum = kSdfInside.maximum,
                                           .words = "Both spreads at once, output texels."};
// The tip's example is 0.5 × 255 = 127.5, rounded up to 128. A step of 0.005 divides the range
// into 200 steps, each about 1.3 grey levels of 255.
inline constexpr SdfNumberField kSdfEdge{.key = "edge",
                                         .minimum = 0,
                                         .maximum = 1,
                                         .words = "The value on the edge, 0–1.",
                                         .tip = "The value on the edge: 0.5 is grey 128 of 255.",
                                         .step = 0.005};
// Zero is a mode and not a count, which is why the minimum is 0 although real counts start at 2.
// The maximum is the number of values in 16 bits.
inline constexpr SdfNumberField kSdfLevels{
    .key = "levels",
    .minimum = 0,
    .maximum = 65536,
    .words = "Grey levels, 2 up to the format's; 0 for all.",
    .tip = "Grey levels, spread over the full range: 0 for all the format has (256 or 65536)."};
// Width and height share one tip: the panel shows them on one row.
inline constexpr std::string_view kSdfSizeTip =
    "The image's size in the field, before padding: auto is the source's, or keeps its aspect.";
// The minimum must stay 0, since that value means auto; a larger minimum would clamp auto into a
// real width.
inline constexpr SdfNumberField kSdfWidth{.key = "width",
                                          .minimum = 0,
                                          .maximum = 8192,
                                          .words = "Width in the field before padding, 0: auto.",
                                          .tip = kSdfSizeTip};
inline constexpr SdfNumberField kSdfHeight{.key = "height",
                                           .minimum = 0,
                                           .maximum = 8192,
                                           .words = "Height in the field before padding, 0: auto.",
                                           .tip = kSdfSizeTip};
// Counted per side, so a padding of 8 adds 16 to both width and height. At the limits one side
// reaches 8192 + 2 × 1024 = 10240 texels.
inline constexpr SdfNumberField kSdfPadding{
    .key = "padding",
    .minimum = 0,
    .maximum = 1024,
    .words = "Texels of outside round every side.",
    .tip = "Outside added round every side, so the field has room to fall off."};
inline constexpr SdfNumberField kSdfPlaneBits{
    .key = "planeBits", .minimum = 1, .maximum = 3, .words = "A ZORB plane's bits, 1–3."};

}  // namespace vantolin::core
