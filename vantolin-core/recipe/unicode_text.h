// UTF-8 decoding and encoding, and the Unicode character properties the notation needs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantolin::core {

// One decoded character: its code point and byte length; an ill-formed sequence gives
// `valid` false and a length of one byte.
struct Utf8Char {
  char32_t code = 0;
  std::size_t length = 1;
  bool valid = false;
};

Utf8Char decode_utf8(std::string_view text, std::size_t at);
void append_utf8(std::string& out, char32_t code);

bool is_xid_start(char32_t c);
bool is_xid_continue(char32_t c);
bool is_white_space(char32_t c);  // the Unicode White_Space property
// Other control characters, separators but U+0020, format, private-use, surrogate and
// unassigned code points; and Grapheme_Extend characters. Written as \u{…} in strings.
bool needs_unicode_escape(char32_t c);

}  // namespace vantolin::core
