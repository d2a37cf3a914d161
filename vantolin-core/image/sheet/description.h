// The sprite sheet's one-line JSON description: image name, size, and each placed sprite's
// name, rectangle, trim, quarter turn and free-turn angle.
#pragma once

#include <string>
#include <string_view>

#include "vantolin-core/image/sheet/pack.h"

namespace vantolin::core {

// Keys "image", "size", "names", "rects", then "trim", "rot" and "angle" when any sprite needs
// them; no white space.
std::string write_sheet_json(std::string_view image_name, const PackedSheet& sheet);

// The text as a JSON string literal: only `"`, `\` and characters below U+0020 are escaped
// (the latter always as \u00xx); bytes that are not UTF-8 become U+FFFD.
std::string json_quote(std::string_view text);

}  // namespace vantolin::core
