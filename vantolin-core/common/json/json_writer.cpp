// Writing a JsonValue as compact JSON text, keeping every unchanged number, string and key
// as it stood in the text it was read from.
#include "vantolin-core/common/json/json_writer.h"

#include <bit>
#include <cmath>

#include "foundation/ascii.h"
#include "foundation/number_text.h"
#include "foundation/utf8.h"

namespace vantolin::core {
namespace {

// Turns a value tree into compact JSON while walking an optional tree of recorded source text
// beside it. write_json_value picks the writer for the value's kind and hands down the matching
// source node, or null where there is none. A scalar is copied from its recorded text when that
// text still parses to the same value, and is formatted anew otherwise. Output is appended to one
// string that the caller owns, so the order of calls is the order of the text.
bool has_point_or_exponent(std::string_view s) { return s.find_first_of(".eE") != std::string_view::npos; }

void write_number(double x, const JsonSource* source, std::string& out) {
  const ScalarSource* scalar = source ? source->if_scalar() : nullptr;
  const bool parsed = scalar && !scalar->raw.empty() && scalar->raw[0] != '"';
  // Comparing bits instead of using == tells 0 from -0 and lets a NaN match itself. With "1.50"
  // recorded, 1.5 is written back as "1.50", a change to 2 gives "2.0", and a change to 2 from "3"
  // gives "2".
  if (parsed && std::bit_cast<std::uint64_t>(std::get<double>(scalar->parsed())) == std::bit_cast<std::uint64_t>(x)) {
    out += scalar->raw;
    return;
  }
  if (!std::isfinite(x)) {
    out += "null";
    return;
  }
  // A number written with a fraction or an exponent keeps looking like one.
  if (parsed && has_point_or_exponent(scalar->raw)) {
    out += pointed_number_text(x);
    return;
  }
  out += js_number_to_string(x);
}

}  // namespace

std::string pointed_number_text(double x) {
  if (!std::isfinite(x)) return "null";
  std::string t = js_number_to_string(x);
  if (has_point_or_exponent(t)) return t;
  // The number text has no sign for negative zero, so that case is spelled out. 100 becomes
  // "100.0", while 1e21 already carries an exponent and returned above.
  return std::signbit(x) && x == 0 ? "-0.0" : t + ".0";
}

void write_unicode_escape(std::uint16_t unit, std::string& out) {
  out += "\\u";
  // Emits four digits, high nibble first: 0x001F gives 0, 0, 1, F. The higher bits are not masked
  // off here, so hex_digit has to look at the low four alone.
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(hex_digit(unit >> shift));
}

void write_escaped_char(char32_t cp, std::string& out) {
  switch (cp) {
    case 0x08: out += "\\b"; return;
    case 0x09: out += "\\t"; return;
    case 0x0A: out += "\\n"; return;
    case 0x0C: out += "\\f"; return;
    case 0x0D: out += "\\r"; return;
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    default: break;
  }
  // Control characters without a short form land here; 0x7F and above go out as plain UTF-8.
  if (cp < 0x20) {
    write_unicode_escape(static_cast<std::uint16_t>(cp), out);
  } else {
    append_utf8(out, cp);
  }
}

void escape_json_string(const JsString& string, std::string& out) {
  out.push_back('"');
  if (string.utf16()) {
    const std::u16string& u = *string.utf16();
    for (std::size_t i = 0; i < u.size(); ++i) {
      char16_t c = u[i];
      // A high and a low half are joined into one code point: D83D DE00 gives 0x10000 + (0x3D <<
      // 10) + 0x200 = 0x1F600. The bounds test on i + 1 lets a high half at the very end fall
      // through to the lone-surrogate branch.
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
        write_escaped_char(0x10000 + ((char32_t(c) - 0xD800) << 10) + (u[i + 1] - 0xDC00), out);
        ++i;
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        write_unicode_escape(c, out);
      } else {
        write_escaped_char(c, out);
      }
    }
  } else {
    const std::string_view t = string.text;
    for (std::size_t i = 0; i < t.size();) {
      auto b = static_cast<unsigned char>(t[i]);
      if (b >= 0x20 && b < 0x80 && b != '"' && b != '\\') {
        out.push_back(static_cast<char>(b));
        ++i;
        continue;
      }
      Utf8Char ch = decode_utf8(t, i);
      write_escaped_char(ch.code_point, out);
      i += ch.length;
    }
  }
  out.push_back('"');
}

void write_json_string(const JsString& string, const ScalarSource* source, std::string& out) {
  const bool parsed = source && source->raw.size() >= 2 && source->raw[0] == '"';
  if (parsed && std::get<JsString>(source->parsed()) == string) {
    out += source->raw;
  } else {
    escape_json_string(string, out);
  }
}

void write_json_object(const JsonObject& object, const JsonSource* source, std::string& out) {
  const JsonSource::Object* nodes = source ? source->if_object() : nullptr;
  out.push_back('{');
  bool first = true;
  for (const auto& m : object) {
    if (!first) out.push_back(',');
    first = false;
    if (nodes) {
      // Nodes are looked up by key, not by place, so members keep their recorded text when the
      // object is reordered or others are added or removed.
      write_json_string(m.key, nodes->find_key(m.key), out);
      out.push_back(':');
      write_json_value(m.value, nodes->find_value(m.key), out);
    } else {
      escape_json_string(m.key, out);
      out.push_back(':');
      write_json_value(m.value, nullptr, out);
    }
  }
  out.push_back('}');
}

void write_json_value(const JsonValue& value, const JsonSource* source, std::string& out) {
  switch (value.kind()) {
    case JsonKind::Null: out += "null"; break;
    case JsonKind::Bool: out += *value.if_bool() ? "true" : "false"; break;
    case JsonKind::Number: write_number(*value.if_number(), source, out); break;
    case JsonKind::String: write_json_string(*value.if_string(), source ? source->if_scalar() : nullptr, out); break;
    case JsonKind::Array: {
      const JsonSource::Array* nodes = source ? source->if_array() : nullptr;
      const JsonArray& elements = *value.if_array();
      out.push_back('[');
      for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) out.push_back(',');
        // Element nodes match by position only.
        if (nodes && i < nodes->pointed && elements[i].if_number()) {
          out += pointed_number_text(*elements[i].if_number());
          continue;
        }
        // Elements past the recorded ones get a null node and are written fresh.
        const JsonSource* node = nodes && i < nodes->elements.size() ? &nodes->elements[i] : nullptr;
        write_json_value(elements[i], node, out);
      }
      out.push_back(']');
      break;
    }
    case JsonKind::Object: write_json_object(*value.if_object(), source, out); break;
  }
}

std::string json_to_string_preserving(const JsonValue& value, const JsonSource* source) {
  std::string out;
  write_json_value(value, source, out);
  return out;
}

}  // namespace vantolin::core
