// White-space sets and lower-casing for command text.
#include "vantolin-ui/text/text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "foundation/ascii.h"
#include "foundation/utf8.h"
#include "vantolin-core/common/js_space.h"

namespace vantolin::ui {

// Supplies the white-space test, trimming, lower-casing and joining that command text needs. The
// Unicode trims pass this predicate to the core UTF-8 helpers, while the JavaScript trim uses
// core's own set.
bool is_unicode_space(char32_t c) { return (c != 0xFEFF && core::is_js_space(c)) || c == 0x85; }

std::string_view trim_js_space(std::string_view text) { return core::js_trim(text); }
std::string_view trim_unicode_space(std::string_view text) { return core::trim_utf8(text, is_unicode_space); }
std::string_view trim_unicode_space_start(std::string_view text) {
  return core::trim_utf8_start(text, is_unicode_space);
}

std::string lower_case(std::string_view text) {
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  // Pure ASCII text skips the conversion to UTF-16 and back; a single byte from 0x80 up sends the
  // whole text through ICU.
  if (ascii) return core::ascii_lower(text);
  icu::UnicodeString wide =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale keeps the result independent of the user's language: Turkish rules would turn
  // "I" into a dotless i.
  wide.toLower(icu::Locale::getRoot());
  std::string out;
  wide.toUTF8String(out);
  return out;
}

std::string join_texts(const std::vector<std::string>& texts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += separator;
    out += texts[i];
  }
  return out;
}

}  // namespace vantolin::ui
