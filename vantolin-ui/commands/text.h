// Character-level helpers of command text: the two white-space sets and lower-casing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantolin::ui {

// U+0009..U+000D, U+0020, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000, U+FEFF.
bool is_js_space(char32_t c);
// The same without U+FEFF and with U+0085.
bool is_unicode_space(char32_t c);

std::string_view trim_js_space(std::string_view text);
std::string_view trim_unicode_space(std::string_view text);
std::string_view trim_unicode_space_start(std::string_view text);

// Full Unicode lower-casing, as the command words are compared.
std::string lower_case(std::string_view text);

}  // namespace vantolin::ui
