// A key value as the packer's messages show it: Numbers([1.0, inf]), Flag(true), Text("a\"b").
#include <cstdio>

#include "ferrowind/detail/texts.h"
#include "ferrowind/tides.h"

namespace ferrowind {

namespace {

void append_code_escape(std::string& out, uint32_t code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u{%x}", code);
  out += buf;
}

// Double-quoted with backslash escapes; control characters as \u{..}, and bytes that are
// not UTF-8 as \xNN so that two different texts never look alike.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<uint8_t>(s[i]);
    switch (b) {
      case '"':
        out += "\\\"";
        ++i;
        continue;
      case '\\':
        out += "\\\\";
        ++i;
        continue;
      case '\n':
        out += "\\n";
        ++i;
        continue;
      case '\r':
        out += "\\r";
        ++i;
        continue;
      case '\t':
        out += "\\t";
        ++i;
        continue;
      case 0:
        out += "\\0";
        ++i;
        continue;
      default: break;
    }
    if (b < 0x20 || b == 0x7F) {
      append_code_escape(out, b);
      ++i;
      continue;
    }
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    if (len > s.size() - i || !detail::is_utf8(s.substr(i, len))) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
      ++i;
      continue;
    }
    // The C1 controls U+0080..U+009F are the two-byte forms C2 80..C2 9F.
    const auto second = static_cast<uint8_t>(s[i + 1]);
    if (b == 0xC2 && second < 0xA0) {
      append_code_escape(out, second);
    } else {
      out.append(s.substr(i, len));
    }
    i += len;
  }
  return out + "\"";
}

}  // namespace

std::string key_value_text(const KeyValue& value) {
  if (const auto* numbers = std::get_if<Numbers>(&value)) {
    std::string out = "Numbers([";
    for (size_t i = 0; i < numbers->size(); ++i) {
      if (i > 0) out += ", ";
      out += detail::value_float_text((*numbers)[i]);
    }
    return out + "])";
  }
  if (const auto* flag = std::get_if<Flag>(&value)) {
    return flag->value ? "Flag(true)" : "Flag(false)";
  }
  return "Text(" + quoted(std::get<Text>(value).value) + ")";
}

}  // namespace ferrowind
