// One-line summaries of image settings for command answers: the grade, the palette weighting and
// saturation boost, and a cube-map layout.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-core/image/envmap/settings.h"
#include "vantolin-core/common/settings/adjust_settings.h"
#include "vantolin-core/common/settings/palette_settings.h"

namespace vantolin::ui {

// The six hue families in the order of their arguments and settings keys.
inline constexpr std::array<std::string_view, 6> HUE_FAMILY_NAMES = {"red",  "yellow", "green",
                                                                     "cyan", "blue",   "magenta"};

// The texts joined by ", ".
std::string join_comma(const std::vector<std::string>& texts);

// JavaScript's Math.round: floor, plus one from a fraction of one half.
double js_round(double x);

// "off", the pieces that differ from neutral, or "on, but every value is neutral".
std::string describe_adjust(const core::AdjustSettings& adjust);
// None when every weight is neutral.
std::optional<std::string> describe_palette_weights(const core::PaletteSettings& palette);
// None when the boost is off or every knob is neutral.
std::optional<std::string> describe_palette_saturation(const core::PaletteSettings& palette);

std::string describe_cube_layout(const core::CubeLayout& layout);

}  // namespace vantolin::ui
