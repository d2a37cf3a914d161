// Writing recipe value trees as object-notation text.
#include "vantolin-core/common/notation/notation_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "vantolin-core/common/notation/notation_limits.h"
#include "vantolin-core/common/notation/unicode_text.h"

namespace vantolin::core {
namespace {

// Turns a recipe value tree into text by walking it recursively and appending to one string.
// Writer::value picks the form for a value's kind, hands floats, strings and names to the append
// functions, and is called again for children, directly or through inline_items and laid_out. Two
// counters steer the walk: one chooses between separate lines and a single line, the other bounds
// the nesting. A name that no form can carry, or nesting over the limit, ends in writer_fault,
// which aborts the process, so the caller gets no error to handle.
[[noreturn]] void writer_fault() {
  std::fputs("a recipe writes\n", stderr);
  std::abort();
}

void append_float(std::string& out, double value) {
  // NaN, infinity and zero are settled first because the digit layout below needs a finite,
  // non-zero value. The sign of NaN and of zero comes from signbit, since a comparison with 0
  // cannot see it.
  if (std::isnan(value)) {
    out += std::signbit(value) ? "-NaN" : "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  if (value == 0.0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  // Shortest round-trip digits as d.ddde±x; laid out again below.
  std::array<char, 64> buf{};
  // For 1234.5 this gives "1.2345e+03", which is split below into the digits "12345" and the
  // exponent 3.
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
  std::string_view sci(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
  bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  // atoi accepts the sign and the leading zero, so "+03" becomes 3 and "-07" becomes -7; to_string
  // later writes the exponent without either padding or plus.
  int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  if (negative) out.push_back('-');
  double magnitude = std::fabs(value);
  // Very large and very small values keep an exponent: 1e16 is written "1e16" and 0.00000025 is
  // written "2.5e-7".
  if (magnitude >= 1e16 || magnitude < 1e-4) {
    out.push_back(digits[0]);
    if (digits.size() > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('e');
    out += std::to_string(exponent);
    return;
  }
  int point = exponent + 1;  // digits before the decimal point
  // For 0.00125 the digits are "125" and the exponent is -3, so point is -2 and two zeros go
  // between "0." and the digits.
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    // For 1500 the digits are "15" and point is 4, so two zeros fill up the whole part. The ".0"
    // keeps the text distinct from that of an integer.
    out += digits;
    out.append(static_cast<std::size_t>(point) - digits.size(), '0');
    out += ".0";
  } else {
    // For 1234.5 point is 4, which cuts "12345" into "1234" and "5".
    out.append(digits, 0, static_cast<std::size_t>(point));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(point));
  }
}

void append_hex_escape(std::string& out, char32_t c) {
  std::array<char, 16> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), static_cast<unsigned long>(c), 16);
  out += "\\u{";
  out.append(buf.data(), res.ptr);
  out.push_back('}');
}

void append_string(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t i = 0;
  while (i < text.size()) {
    Utf8Char ch = decode_utf8(text, i);
    // Text that is not UTF-8 cannot be carried; it becomes the replacement character.
    char32_t c = ch.valid ? ch.code_point : U'\uFFFD';
    switch (c) {
      case U'\0': out += "\\0"; break;
      case U'\t': out += "\\t"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'"': out += "\\\""; break;
      case U'\'': out += "\\'"; break;
      case U'\\': out += "\\\\"; break;
      default:
        // A valid character that needs no escape is copied as its source bytes. An invalid one has
        // no usable bytes, so the replacement character is encoded instead.
        if (needs_unicode_escape(c)) {
          append_hex_escape(out, c);
        } else if (ch.valid) {
          out.append(text.substr(i, ch.length));
        } else {
          append_utf8(out, c);
        }
    }
    i += ch.length;
  }
  out.push_back('"');
}

// These words mean something else when they stand bare: a variant named "None" would have the same
// text as an absent value. append_name gives them the raw form.
bool is_reserved_word(std::string_view name) {
  static constexpr std::array<std::string_view, 10> words = {"true",   "false",  "Some", "None",   "inf",
                                                             "inff32", "inff64", "NaN",  "NaNf32", "NaNf64"};
  for (std::string_view w : words) {
    if (w == name) return true;
  }
  return false;
}

// Writes a name bare if it is an identifier and not reserved, else with the r# prefix if its
// characters allow that. So "crease" stays as it is, "2d" becomes r#2d, "a-b" becomes r#a-b, and
// "a b" stops the program, as do an empty name and invalid UTF-8.
void append_name(std::string& out, std::string_view name) {
  if (name.empty()) writer_fault();
  bool plain = true;
  bool raw_ok = true;
  std::size_t i = 0;
  while (i < name.size()) {
    Utf8Char ch = decode_utf8(name, i);
    if (!ch.valid) writer_fault();
    // The underscore is named here because XID_Start does not include it, while XID_Continue does.
    bool first_ok = ch.code_point == U'_' || is_xid_start(ch.code_point);
    bool cont = is_xid_continue(ch.code_point);
    if (i == 0 ? !first_ok : !cont) plain = false;
    if (!cont && ch.code_point != U'.' && ch.code_point != U'+' && ch.code_point != U'-') raw_ok = false;
    i += ch.length;
  }
  if (plain && !is_reserved_word(name)) {
    out.append(name);
  } else if (raw_ok) {
    out += "r#";
    out.append(name);
  } else {
    writer_fault();
  }
}

// Holds a reference to the output, so the string must outlive the writer.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  // Kinds without children return from the first switch and never count towards the nesting limit;
  // the others pass through enter.
  void value(const RecipeValue& v) {
    switch (v.kind()) {
      case RecipeKind::Bool: out_ += v.as_bool() ? "true" : "false"; return;
      case RecipeKind::Int: out_ += std::to_string(v.as_int()); return;
      case RecipeKind::UInt: out_ += std::to_string(v.as_uint()); return;
      case RecipeKind::Float: append_float(out_, v.as_float()); return;
      case RecipeKind::String: append_string(out_, v.text()); return;
      case RecipeKind::Unit: out_ += "()"; return;
      case RecipeKind::None: out_ += "None"; return;
      case RecipeKind::UnitVariant: append_name(out_, v.text()); return;
      default: break;
    }
    enter();
    switch (v.kind()) {
      case RecipeKind::Some:
        out_ += "Some(";
        value(v.inner());
        out_.push_back(')');
        break;
      case RecipeKind::NewtypeVariant:
        append_name(out_, v.text());
        out_.push_back('(');
        value(v.inner());
        out_.push_back(')');
        break;
      case RecipeKind::Tuple: inline_items(v); break;
      case RecipeKind::TupleVariant:
        append_name(out_, v.text());
        inline_items(v);
        break;
      case RecipeKind::List: laid_out(v, '[', ']'); break;
      case RecipeKind::Map: laid_out(v, '{', '}'); break;
      case RecipeKind::Struct: laid_out(v, '(', ')'); break;
      case RecipeKind::StructVariant:
        append_name(out_, v.text());
        laid_out(v, '(', ')');
        break;
      default: break;
    }
    // Balances enter. The cases above must leave by break, not return, or siblings written later
    // would start too deep.
    --depth_;
  }

 private:
  void enter() {
    if (++depth_ > kRecipeNestingLimit) writer_fault();
  }

  void inline_items(const RecipeValue& v) {
    out_.push_back('(');
    bool first = true;
    for (const RecipeValue& item : v.items()) {
      if (!first) out_ += ", ";
      first = false;
      value(item);
    }
    out_.push_back(')');
  }

  // Only lists, maps and structs raise level_, so a struct inside Some or a tuple is laid out as
  // if that wrapper were not there. With a list in a struct in a list, the outer two get lines and
  // the innermost is written like [1, 2].
  void laid_out(const RecipeValue& v, char open, char close) {
    ++level_;
    const int level = level_;
    const bool lines = level <= 2;
    // Struct and StructVariant share the last branch, as both keep their children in entries.
    std::size_t count = v.kind() == RecipeKind::List  ? v.items().size()
                        : v.kind() == RecipeKind::Map ? v.pairs().size()
                                                      : v.entries().size();
    out_.push_back(open);
    if (count > 0 && lines) out_.push_back('\n');
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) out_ += lines ? ",\n" : ", ";
      if (lines) indent(level);
      if (v.kind() == RecipeKind::List) {
        value(v.items()[i]);
      } else if (v.kind() == RecipeKind::Map) {
        value(v.pairs()[i].key);
        out_ += ": ";
        value(v.pairs()[i].value);
      } else {
        append_name(out_, v.entries()[i].name);
        out_ += ": ";
        value(v.entries()[i].value);
      }
    }
    // An empty collection skips both line breaks and stays "[]", "{}" or "()". Otherwise the last
    // entry gets its comma here and the closing bracket lines up with the line that opened it.
    if (count > 0 && lines) {
      out_ += ",\n";
      indent(level - 1);
    }
    out_.push_back(close);
    --level_;
  }

  void indent(int units) { out_.append(static_cast<std::size_t>(units) * 4, ' '); }

  std::string& out_;
  int level_ = 0;  // laid-out collections open around the current value
  int depth_ = 0;  // every nested collection, for the nesting limit
};

}  // namespace

std::string write_recipe_notation(const RecipeValue& tree) {
  std::string out;
  Writer(out).value(tree);
  return out;
}

}  // namespace vantolin::core
