// The animation optimiser's tolerances described once: the key, the range a command clamps to and the
// argument's words. Their defaults are the record's own.
#pragma once

#include "vantolin-core/common/settings/number_field.h"

namespace vantolin::core {

// Describes four numeric settings of the animation optimiser as compile-time constants, so code
// that needs a key, a limit or the help words can take them from one place. Being inline, they can
// be included in many sources and remain one object each. The limits are also spelled out inside
// the words, so a changed limit has to be changed in both places.
inline constexpr NumberField kRotDegField{.key = "rotDeg",
                                          .minimum = 0.01,
                                          .maximum = 5,
                                          .words = "Rotation tolerance of the key reduction, degrees (0.01–5).",
                                          .step = 0.01};
inline constexpr NumberField kPosRelField{.key = "posRel",
                                          .minimum = 0.0001,
                                          .maximum = 0.02,
                                          .words = "Translation tolerance, fraction of rig size (0.0001–0.02).",
                                          .step = 0.0001};
inline constexpr NumberField kSclEpsField{.key = "sclEps",
                                          .minimum = 0.001,
                                          .maximum = 0.05,
                                          .words = "Scale tolerance, absolute (0.001–0.05).",
                                          .step = 0.001};
// No step is given here, unlike the three above, so NumberField's own default for it applies. The
// record's default of 0.2 lies inside the range.
inline constexpr NumberField kLoopBlendField{
    .key = "loopBlend",
    .minimum = 0.05,
    .maximum = 0.5,
    .words = "For blend: the fraction of the clip the blend takes (0.05–0.5)."};

}  // namespace vantolin::core
