// White-space sets and lower-casing for command text.
#include "vantolin-ui/commands/text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "vantolin-core/scene/utf8.h"

namespace vantolin::ui {

namespace {
// Trims white space and lower-cases text that may hold any UTF-8. Two public sets share this
// common core and differ in one code point each; the trimming templates take the set as a
// predicate. The trimmed results are views into the caller's text, which must outlive them, while
// lower_case returns a new string.
bool is_shared_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

template <class IsSpace>
std::string_view trim_start(std::string_view text, IsSpace is_space) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const core::Utf8Char ch = core::decode_utf8(text, pos);
    if (!is_space(ch.code_point)) break;
    pos += ch.length;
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
    const core::Utf8Char ch = core::decode_utf8(text, pos);
    pos += ch.length;
    // For "a b " the end moves to 1, stays there over the inner space, moves to 3 and stays, which
    // leaves "a b". Text of spaces alone ends up empty.
    if (!is_space(ch.code_point)) end = pos;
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
  // Pure ASCII needs no conversion to UTF-16 and back.
  if (ascii) {
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  icu::UnicodeString wide = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale keeps the result independent of the user's language; Turkish rules would turn
  // "I" into a dotless i.
  wide.toLower(icu::Locale::getRoot());
  out.clear();
  wide.toUTF8String(out);
  return out;
}

}  // namespace vantolin::ui
