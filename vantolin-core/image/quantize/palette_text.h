// Palette colour texts: "#rrggbb" or "#rrggbbaa" read, normalised and written.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"

namespace vantolin::core {

// Four bytes per text, in order. On failure the message is the first bad text exactly as given.
Result<std::vector<std::uint8_t>> parse_hex_colors(std::span<const std::string> texts);
// "#rrggbbaa" in lower case, or nothing when the text is not a colour text.
std::optional<std::string> normalize_hex_color(std::string_view text);
// "#rrggbb" for an opaque entry, else "#rrggbbaa".
std::string format_palette_hex(std::span<const std::uint8_t> palette, std::size_t n);

}  // namespace vantolin::core
