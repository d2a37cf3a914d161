// How values are written in QESH messages.
#include "qesh/message_text.h"

#include "foundation/number_text.h"
#include "foundation/utf8.h"

namespace qesh {

// Builds the pieces of text that messages quote: strings as JSON literals, integers as fixed-width
// hexadecimal and optional numbers as JavaScript would print them.
std::string json_string_literal(std::u32string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char32_t c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case 8: out += "\\b"; break;
      case 9: out += "\\t"; break;
      case 10: out += "\\n"; break;
      case 12: out += "\\f"; break;
      case 13: out += "\\r"; break;
      default:
        if (c < 32) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          vantolin::core::append_utf8(out, c);
        }
    }
  }
  return out + "\"";
}

// Filled from the right over a string of zeros: 0xab with 4 digits gives 00ab. Higher digits that
// do not fit are dropped, so 0x1234 with 2 digits gives 34.
std::string hex_lower(std::uint32_t value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0 && value != 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kHex[value & 15];
  return out;
}

std::string value_text(std::optional<double> value) {
  return value ? vantolin::core::js_number_to_string(*value) : "undefined";
}

}  // namespace qesh
