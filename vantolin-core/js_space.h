// JavaScript white space and String.prototype.trim over UTF-8 text.
#pragma once

#include <cstddef>
#include <string_view>

#include "vantolin-core/scene/utf8.h"

namespace vantolin::core {

// U+0009..U+000D, U+0020, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000, U+FEFF
// (U+0085 is not JavaScript white space).
bool is_js_space(char32_t c);

// The text without the leading characters `is_space` accepts; invalid bytes are never space.
template <class IsSpace>
std::string_view trim_utf8_start(std::string_view text, IsSpace is_space) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Utf8Char ch = decode_utf8(text, pos);
    if (!ch.valid || !is_space(ch.code_point)) break;
    pos += ch.length;
  }
  return text.substr(pos);
}

// The text without leading and trailing characters `is_space` accepts.
template <class IsSpace>
std::string_view trim_utf8(std::string_view text, IsSpace is_space) {
  text = trim_utf8_start(text, is_space);
  // Scan forwards so that the end always falls on a character boundary.
  std::size_t end = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Utf8Char ch = decode_utf8(text, pos);
    pos += ch.length;
    if (!ch.valid || !is_space(ch.code_point)) end = pos;
  }
  return text.substr(0, end);
}

// The text without leading and trailing JavaScript white space.
std::string_view js_trim(std::string_view text);

}  // namespace vantolin::core
