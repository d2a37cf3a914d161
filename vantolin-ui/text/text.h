// Character-level helpers of command text: the two white-space sets, lower-casing and joining.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantolin::ui {

// core::is_js_space without U+FEFF and with U+0085.
bool is_unicode_space(char32_t c);

// core::js_trim under the command text name.
std::string_view trim_js_space(std::string_view text);
std::string_view trim_unicode_space(std::string_view text);
std::string_view trim_unicode_space_start(std::string_view text);

// Full Unicode lower-casing, as the command words are compared.
std::string lower_case(std::string_view text);

// The texts with `separator` between each two.
std::string join_texts(const std::vector<std::string>& texts, std::string_view separator);

}  // namespace vantolin::ui
