// Quoting of texts in the diagnostic text of settings records.
#include "vantolin-core/common/settings/diagnostic_text.h"

#include <cstdint>
#include <cstdio>

#include "foundation/utf8.h"

namespace vantolin::core {
namespace {

void append_code(std::string& out, std::uint32_t code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u{%x}", code);
  out += buf;
}

}  // namespace

std::string diagnostic_string_text(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char ch = decode_utf8(text, i);
    if (!ch.valid) {
      // A byte that is not UTF-8 keeps a mark of its own, so that texts stay distinct.
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(text[i]));
      out += buf;
      ++i;
      continue;
    }
    const std::uint32_t code = ch.code_point;
    const std::size_t len = ch.length;
    switch (code) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case 0: out += "\\0"; break;
      default:
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0xAD || (code >= 0x2028 && code <= 0x2029) ||
            code == 0xFEFF)
          append_code(out, code);
        else out.append(text.substr(i, len));
    }
    i += len;
  }
  out += '"';
  return out;
}

}  // namespace vantolin::core
