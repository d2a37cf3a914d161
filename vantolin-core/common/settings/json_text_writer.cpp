// Strings and floats of the compact JSON text.
#include "vantolin-core/common/settings/json_text_writer.h"

#include <cmath>
#include <cstdio>

#include "vantolin-core/common/settings/float_text.h"

namespace vantolin::core {

// Appends JSON strings and floats to the end of the caller's buffer, leaving what it already holds
// untouched.
void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    // Compared as unsigned, because where char is signed the bytes of a multi-byte UTF-8 character
    // are negative and would be escaped as control characters.
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", u);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void append_json_float(std::string& out, double x) {
  // JSON has no spelling for infinity or NaN.
  if (!std::isfinite(x)) out += "null";
  else out += json_float_text(x);
}

}  // namespace vantolin::core
