// How values are written in QESH messages: JSON string literals, hexadecimal and number texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qesh {

// The characters as a JSON string literal in UTF-8: quoted, `"` and `\` escaped, 8, 9, 10, 12
// and 13 as \b \t \n \f \r, other controls below 32 as \u00xx, everything else as it is.
std::string json_string_literal(std::u32string_view text);

// `value` as `digits` lower-case hexadecimal digits with leading zeros.
std::string hex_lower(std::uint32_t value, int digits);

// A double as JavaScript's String() writes it, or "undefined" for a missing value.
std::string value_text(std::optional<double> value);

}  // namespace qesh
