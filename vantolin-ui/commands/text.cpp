// UTF-8 scanning, white-space sets and lower-casing for command text.
#include "vantolin-ui/commands/text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace vantolin::ui {

Utf8Char utf8_char_at(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return {lead, 1};
  std::size_t size = 0;
  char32_t code = 0;
  char32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) { size = 2; code = lead & 0x1F; min = 0x80; }
  else if (lead >= 0xE0 && lead <= 0xEF) { size = 3; code = lead & 0x0F; min = 0x800; }
  else if (lead >= 0xF0 && lead <= 0xF4) { size = 4; code = lead & 0x07; min = 0x10000; }
  else return {0xFFFD, 1};
  if (pos + size > text.size()) return {0xFFFD, 1};
  for (std::size_t i = 1; i < size; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
    code = (code << 6) | (next & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0xFFFD, 1};
  return {code, size};
}

namespace {
bool is_shared_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

template <class IsSpace>
std::string_view trim_start(std::string_view text, IsSpace is_space) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Utf8Char ch = utf8_char_at(text, pos);
    if (!is_space(ch.code)) break;
    pos += ch.size;
  }
  return text.substr(pos);
}

template <class IsSpace>
std::string_view trim_both(std::string_view text, IsSpace is_space) {
  text = trim_start(text, is_space);
  // Scan forwards so that the end always falls on a character boundary.
  std::size_t end = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Utf8Char ch = utf8_char_at(text, pos);
    pos += ch.size;
    if (!is_space(ch.code)) end = pos;
  }
  return text.substr(0, end);
}
}  // namespace

bool is_js_space(char32_t c) { return is_shared_space(c) || c == 0xFEFF; }
bool is_unicode_space(char32_t c) { return is_shared_space(c) || c == 0x85; }

std::string_view trim_js_space(std::string_view text) { return trim_both(text, is_js_space); }
std::string_view trim_unicode_space(std::string_view text) { return trim_both(text, is_unicode_space); }
std::string_view trim_unicode_space_start(std::string_view text) {
  return trim_start(text, is_unicode_space);
}

std::string lower_case(std::string_view text) {
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  std::string out(text);
  if (ascii) {
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  icu::UnicodeString wide = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  wide.toLower(icu::Locale::getRoot());
  out.clear();
  wide.toUTF8String(out);
  return out;
}

}  // namespace vantolin::ui
