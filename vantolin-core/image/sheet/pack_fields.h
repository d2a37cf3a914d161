// The sprite-sheet packer's numbers described once: the key, the range a command clamps to, the
// argument's words and the panel control's range and hover. Their defaults are the record's own.
#pragma once

#include "vantolin-core/common/settings/number_field.h"

namespace vantolin::core {

// The panel picks the max size from a list (256…8192); a command takes any side up to 16384.
inline constexpr NumberField kPackMaxSize{
    .key = "maxSize", .minimum = 1, .maximum = 16384, .words = "Each side of the sheet at most this, in pixels."};
// The panel's drags stop short of what a command may set.
inline constexpr NumberField kPackMargin{.key = "margin",
                                         .minimum = 0,
                                         .maximum = 256,
                                         .words = "Pixels between the sprites and the sheet's edges (default 0).",
                                         .tip = "Between the sprites and the sheet's edges.",
                                         .slider_maximum = 64};
inline constexpr NumberField kPackPadding{.key = "padding",
                                          .minimum = 0,
                                          .maximum = 64,
                                          .words = "Pixels between sprites (default 0).",
                                          .tip = "Between sprites.",
                                          .slider_maximum = 32};
inline constexpr NumberField kPackExtrude{.key = "extrude",
                                          .minimum = 0,
                                          .maximum = 32,
                                          .words = "Edge pixels repeated outwards into the padding.",
                                          .tip = "Edge pixels repeated outwards, into the padding.",
                                          .slider_maximum = 16};
inline constexpr NumberField kPackAlphaThreshold{
    .key = "alphaThreshold",
    .minimum = 0,
    .maximum = 254,
    .words = "Trim: alpha at or under this counts as transparent (0–254)."};
// The panel's slider runs 1–100 in whole per cent; a command may enlarge up to 1000 %.
inline constexpr NumberField kPackScale{.key = "scale",
                                        .minimum = 1,
                                        .maximum = 1000,
                                        .words = "Every sprite at this percentage of its size.",
                                        .slider_maximum = 100};
inline constexpr NumberField kPackSpriteMax{.key = "spriteMax",
                                            .minimum = 0,
                                            .maximum = 16384,
                                            .words = "A sprite's longest side at most this (0: no cap).",
                                            .slider_maximum = 8192};

}  // namespace vantolin::core
