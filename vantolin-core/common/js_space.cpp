// JavaScript white space and String.prototype.trim over UTF-8 text.
#include "vantolin-core/common/js_space.h"

#include "foundation/utf8.h"

namespace vantolin::core {

bool is_js_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

std::string_view js_trim(std::string_view text) { return trim_utf8(text, is_js_space); }

}  // namespace vantolin::core
