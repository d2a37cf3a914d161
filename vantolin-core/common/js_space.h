// JavaScript white space and String.prototype.trim over UTF-8 text.
#pragma once

#include <string_view>

namespace vantolin::core {

// U+0009..U+000D, U+0020, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000, U+FEFF
// (U+0085 is not JavaScript white space).
bool is_js_space(char32_t c);

// The text without leading and trailing JavaScript white space.
std::string_view js_trim(std::string_view text);

}  // namespace vantolin::core
