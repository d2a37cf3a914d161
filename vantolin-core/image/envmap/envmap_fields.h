// The environment-map conversion's numbers described once: the key, the range a command clamps to,
// the argument's words and the panel control's range. Their defaults are the record's own.
#pragma once

#include "vantolin-core/common/settings/number_field.h"

namespace vantolin::core {

inline constexpr NumberField kEnvSize{.key = "size",
                                      .minimum = 0,
                                      .maximum = 16384,
                                      .words = "Output width / face / diameter in pixels (0: from the input)."};
// The panel's slider keeps whole degrees; a command keeps what it is given.
inline constexpr NumberField kEnvYaw{
    .key = "yaw", .minimum = -360, .maximum = 360, .words = "Degrees about up, clockwise from above."};
// The panel offers each count as a button.
inline constexpr NumberField kEnvSamples{
    .key = "samples", .minimum = 1, .maximum = 4, .words = "Samples per pixel per axis, 1–4."};
// The view exposure, not a conversion setting: the panel's slider spans half what a save may ask for.
inline constexpr NumberField kEnvExposure{.key = "exposure",
                                          .minimum = -20,
                                          .maximum = 20,
                                          .words = "The view exposure in EV, for a .png (and the view).",
                                          .slider_minimum = -10,
                                          .slider_maximum = 10};

}  // namespace vantolin::core
