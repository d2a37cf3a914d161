// JavaScript's Number() of a text, and the decimal literal it accepts.
#pragma once

#include <string_view>

namespace vantolin::core {

// An unsigned decimal literal: digits with an optional fraction (or a fraction alone),
// then an optional exponent.
bool is_decimal_literal(std::string_view text);

// JavaScript's Number(text): JavaScript white space trimmed, empty 0, 0b/0o/0x integers exact
// to the nearest double, an optional sign before Infinity or a decimal literal; else NaN.
double parse_js_number(std::string_view text);

// Number(text) where the 0b, 0o and 0x forms count as NaN, as glTF values are read.
double parse_js_decimal_number(std::string_view text);

}  // namespace vantolin::core
