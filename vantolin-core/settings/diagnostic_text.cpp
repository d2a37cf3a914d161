// Quoting of texts in the diagnostic text of settings records.
#include "vantolin-core/settings/diagnostic_text.h"

#include <cstdint>
#include <cstdio>

namespace vantolin::core {
namespace {

void append_code(std::string& out, std::uint32_t code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u{%x}", code);
  out += buf;
}

// Length of the UTF-8 sequence at text[i] and its code point, or 0 when it is not valid.
std::size_t utf8_sequence(std::string_view text, std::size_t i, std::uint32_t& code) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > text.size()) return 0;
  code = len == 1 ? b0 : len == 2 ? (b0 & 0x1Fu) : len == 3 ? (b0 & 0x0Fu) : (b0 & 0x07u);
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b >> 6) != 0x2) return 0;
    code = (code << 6) | (b & 0x3Fu);
  }
  static constexpr std::uint32_t min_code[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < min_code[len] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

std::string diagnostic_string_text(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t code = 0;
    std::size_t len = utf8_sequence(text, i, code);
    if (len == 0) {
      // A byte that is not UTF-8 keeps a mark of its own, so that texts stay distinct.
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(text[i]));
      out += buf;
      ++i;
      continue;
    }
    switch (code) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case 0: out += "\\0"; break;
      default:
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0xAD ||
            (code >= 0x2028 && code <= 0x2029) || code == 0xFEFF)
          append_code(out, code);
        else
          out.append(text.substr(i, len));
    }
    i += len;
  }
  out += '"';
  return out;
}

}  // namespace vantolin::core
