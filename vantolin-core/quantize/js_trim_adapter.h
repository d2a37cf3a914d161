// String.prototype.trim for UTF-8 text, until the shared text helpers provide it.
#pragma once

#include <string_view>

namespace vantolin::core {

// The text without leading and trailing JavaScript white space (U+0085 is not white space).
std::string_view js_trim(std::string_view text);

}  // namespace vantolin::core
