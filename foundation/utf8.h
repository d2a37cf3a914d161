// UTF-8 and UTF-16 conversions and trimming of text; invalid UTF-8 reads as U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantolin::core {

// One character read from UTF-8 bytes.
struct Utf8Char {
  char32_t code_point = 0;  // U+FFFD when the bytes are not valid UTF-8
  std::size_t length = 0;   // bytes taken (at least 1 before the end)
  bool valid = false;
};

// Reads the character at `pos` (< text.size()); an invalid sequence takes its longest
// valid-looking prefix (at least one byte) and reads as U+FFFD.
Utf8Char decode_utf8(std::string_view text, std::size_t pos);

void append_utf8(std::string& out, char32_t code_point);

// The text with each maximal ill-formed subsequence replaced by one U+FFFD (the Unicode practice).
std::string lossy_utf8(std::string_view text);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);
void append_utf16(std::u16string& out, char32_t code_point);

// The UTF-16 units of a UTF-8 text (invalid bytes as U+FFFD).
std::u16string utf8_to_utf16(std::string_view text);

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

}  // namespace vantolin::core
