// Reading object-notation text: lexing, struct fields, options and the generic value form.
#include "vantolin-core/common/notation/notation_reader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "vantolin-core/common/notation/notation_limits.h"
#include "vantolin-core/common/notation/unicode_text.h"

namespace vantolin::core {
namespace {

// Parses text by recursive descent over one moving position, with no separate token list. Struct
// readers drive it through open_struct, read_fields and close_struct, while read_value builds a
// generic tree for values of any shape and also serves to skip unknown fields. Both routes share
// the position and the nesting depth, so a successful enter needs a matching leave. Failures are
// passed straight up and depth is not unwound on the way, so a reader that has failed inside a
// collection is not fit to go on with.
std::string position_text(TextPosition p) { return std::to_string(p.line) + ":" + std::to_string(p.column); }

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// The spelling of a number literal at the reader's position.
struct NumberLiteral {
  // A view into the text being read, so it must not outlive that text.
  std::string_view text;  // sign included
  bool integer = true;    // no fraction and no exponent
  bool negative = false;
};

std::string quoted(std::string_view name) { return "`" + std::string(name) + "`"; }

std::string expected_names(std::span<const std::string_view> names) {
  if (names.size() == 2) return "expected " + quoted(names[0]) + " or " + quoted(names[1]);
  std::string text = "expected one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    text += quoted(names[i]);
  }
  return text;
}

// Returns from the enclosing function on failure and evaluates the expression once. The do/while
// makes it a single statement, so it can stand as the body of an unbraced if. A successful value
// is dropped, so results whose value is needed are checked by hand.
#define VANTOLIN_TRY(expr)                                   \
  do {                                                       \
    auto try_result_ = (expr);                               \
    if (!try_result_.ok()) return fail(try_result_.error()); \
  } while (false)

}  // namespace

// Checks the whole text before any parsing, which is why peek and advance can decode without
// testing validity again.
Result<NotationReader> NotationReader::open(std::string_view text) {
  NotationReader reader(text);
  std::size_t i = 0;
  while (i < text.size()) {
    Utf8Char ch = decode_utf8(text, i);
    if (!ch.valid) {
      reader.rewind(TextPosition{});
      while (reader.pos_.offset < i) reader.advance();
      return reader.error("The text is not valid UTF-8.");
    }
    i += ch.length;
  }
  return reader;
}

Failure NotationReader::error(std::string_view message) const {
  return fail(position_text(pos_) + ": " + std::string(message));
}

Failure NotationReader::error_from(TextPosition from, std::string_view message) const {
  // An empty range is printed as a single position, "3:14" and not "3:14-3:14".
  if (from.offset == pos_.offset) return error(message);
  return fail(position_text(from) + "-" + position_text(pos_) + ": " + std::string(message));
}

char32_t NotationReader::peek() const {
  // The 0 given at the end looks the same as a NUL character in the text, so loops that must tell
  // them apart test at_end as well.
  if (at_end()) return 0;
  return decode_utf8(text_, pos_.offset).code_point;
}

void NotationReader::advance() {
  if (at_end()) return;
  Utf8Char ch = decode_utf8(text_, pos_.offset);
  pos_.offset += ch.length;
  // Only a line feed starts a new line; a carriage return counts as one more column.
  if (ch.code_point == U'\n') {
    ++pos_.line;
    pos_.column = 1;
  } else {
    ++pos_.column;
  }
}

bool NotationReader::eat(char c) {
  // Compares one byte, so `c` must be ASCII. In valid UTF-8 such a byte is never part of a longer
  // character.
  if (at_end() || text_[pos_.offset] != c) return false;
  advance();
  return true;
}

Result<void> NotationReader::skip_blank() {
  while (!at_end()) {
    char32_t c = peek();
    if (is_white_space(c)) {
      advance();
      continue;
    }
    std::string_view rest = text_.substr(pos_.offset);
    if (rest.starts_with("//")) {
      while (!at_end() && peek() != U'\n') advance();
      continue;
    }
    if (rest.starts_with("/*")) {
      TextPosition start = pos_;
      int open = 0;
      do {
        rest = text_.substr(pos_.offset);
        if (rest.starts_with("/*")) {
          ++open;
          advance();
          advance();
        } else if (rest.starts_with("*/")) {
          --open;
          advance();
          advance();
        } else if (at_end()) {
          // Going back makes the message point at the comment's opening instead of the end of the
          // text.
          rewind(start);
          return error("Unterminated block comment.");
        } else {
          advance();
        }
      } while (open > 0);
      continue;
    }
    break;
  }
  return ok();
}

Result<void> NotationReader::expect(char c, std::string_view message) {
  VANTOLIN_TRY(skip_blank());
  if (!eat(c)) return error(message);
  return ok();
}

Result<void> NotationReader::expect_end() {
  VANTOLIN_TRY(skip_blank());
  if (!at_end()) return error("Unexpected trailing characters.");
  return ok();
}

std::optional<std::string> NotationReader::identifier() {
  std::string_view rest = text_.substr(pos_.offset);
  if (rest.starts_with("r#")) {
    TextPosition start = pos_;
    advance();
    advance();
    std::size_t from = pos_.offset;
    while (!at_end()) {
      char32_t c = peek();
      // Raw names also take dots, plus and minus signs, so "r#a-b" gives "a-b" where the plain
      // form would stop after "a".
      if (!is_xid_continue(c) && c != U'.' && c != U'+' && c != U'-') break;
      advance();
    }
    if (pos_.offset > from) return std::string(text_.substr(from, pos_.offset - from));
    // With nothing after "r#", the text is read again as a plain identifier, giving "r" and
    // leaving "#" unread.
    rewind(start);
  }
  if (at_end()) return std::nullopt;
  char32_t first = peek();
  if (first != U'_' && !is_xid_start(first)) return std::nullopt;
  std::size_t from = pos_.offset;
  advance();
  while (!at_end() && is_xid_continue(peek())) advance();
  return std::string(text_.substr(from, pos_.offset - from));
}

bool NotationReader::at_word(std::string_view word) const {
  std::string_view rest = text_.substr(pos_.offset);
  if (!rest.starts_with(word)) return false;
  // Returns before the decode below, which would otherwise start past the last character.
  if (rest.size() == word.size()) return true;
  return !is_xid_continue(decode_utf8(rest, word.size()).code_point);
}

Result<bool> NotationReader::read_bool() {
  for (bool value : {true, false}) {
    std::string_view word = value ? "true" : "false";
    if (at_word(word)) {
      // The word is ASCII, so its byte count equals the number of characters to advance.
      for (std::size_t i = 0; i < word.size(); ++i) advance();
      return value;
    }
  }
  return error("Expected a boolean.");
}

namespace {

// Scans [+-]digits[.digits][(e|E)[+-]digits] at `text`; none when no digit starts it.
std::optional<NumberLiteral> scan_number(std::string_view text) {
  // Accepts "1." as a non-integer and rejects ".5", because a digit must come before the point.
  // The result covers just the literal; what follows it is left for the caller to judge.
  NumberLiteral lit;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    lit.negative = text[i] == '-';
    ++i;
  }
  std::size_t digits = i;
  while (i < text.size() && is_digit(static_cast<unsigned char>(text[i]))) ++i;
  if (i == digits) return std::nullopt;
  if (i < text.size() && text[i] == '.') {
    lit.integer = false;
    ++i;
    while (i < text.size() && is_digit(static_cast<unsigned char>(text[i]))) ++i;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t exp_digits = j;
    while (j < text.size() && is_digit(static_cast<unsigned char>(text[j]))) ++j;
    // An exponent is taken only if digits follow it. In "1e+" the literal is "1", still an
    // integer, and "e+" stays unread.
    if (j > exp_digits) {
      lit.integer = false;
      i = j;
    }
  }
  lit.text = text.substr(0, i);
  return lit;
}

// The 64-bit float nearest to a literal; beyond the range, an infinity or a zero.
double literal_to_double(const NumberLiteral& lit) {
  std::string_view body = lit.text;
  // from_chars does not accept a plus sign, so the sign is removed here and applied at the end,
  // which also makes "-0.0" a negative zero.
  if (body.front() == '+' || body.front() == '-') body.remove_prefix(1);
  double value = 0.0;
  auto res = std::from_chars(body.data(), body.data() + body.size(), value);
  // The out-of-range result does not say which end was passed and leaves the value unset, so the
  // direction is worked out from the spelling: "1e-400" becomes 0 and "1e400" infinity. Without an
  // exponent, a zero whole part means too small.
  if (res.ec == std::errc::result_out_of_range) {
    std::size_t e = body.find_first_of("eE");
    std::string_view mantissa = body.substr(0, e);
    bool whole_part_zero = mantissa.find_first_not_of("0.") == std::string_view::npos ||
                           mantissa.substr(0, mantissa.find('.')).find_first_not_of('0') == std::string_view::npos;
    bool small = (e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-') ||
                 (e == std::string_view::npos && whole_part_zero);
    value = small ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return lit.negative ? -value : value;
}

}  // namespace

Result<double> NotationReader::read_f64() {
  TextPosition start = pos_;
  bool negative = false;
  // The sign is consumed first so that the words after it can be tested; the rewind below gives it
  // back to the number scan.
  if (peek() == U'+' || peek() == U'-') {
    negative = peek() == U'-';
    advance();
  }
  // A NaN with its sign bit set is written "-NaN"; x86 arithmetic makes such NaNs.
  if (at_word("inf") || at_word("NaN")) {
    bool inf = at_word("inf");
    for (int i = 0; i < 3; ++i) advance();
    double v = inf ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    // A NaN's sign bit is not shown by comparison, so copysign pins it to positive when no minus
    // was written.
    return negative ? -v : std::copysign(v, 1.0);
  }
  rewind(start);
  std::optional<NumberLiteral> lit = scan_number(text_.substr(pos_.offset));
  if (!lit) return error("Expected a number.");
  for (std::size_t i = 0; i < lit->text.size(); ++i) advance();
  return literal_to_double(*lit);
}

Result<std::uint64_t> NotationReader::read_unsigned(std::uint64_t max) {
  TextPosition start = pos_;
  std::optional<NumberLiteral> lit = scan_number(text_.substr(pos_.offset));
  std::string message = "Expected a whole number from 0 to " + std::to_string(max) + ".";
  if (!lit) return error(message);
  // The whole literal is consumed before it is judged, so the error range covers all of it.
  for (std::size_t i = 0; i < lit->text.size(); ++i) advance();
  std::string_view body = lit->text;
  if (body.front() == '+' || body.front() == '-') body.remove_prefix(1);
  std::uint64_t value = 0;
  auto res = std::from_chars(body.data(), body.data() + body.size(), value);
  // from_chars leaves the value at 0 on overflow, so the error code is needed to recognise a real
  // zero. That makes "-0" acceptable but not "-1" or a minus before an overflowing number. With a
  // max of 255, "256" and "2.0" are refused too.
  bool zero = value == 0 && res.ec == std::errc();
  if (!lit->integer || res.ec != std::errc() || value > max || (lit->negative && !zero)) {
    return error_from(start, message);
  }
  return value;
}

// The position must already be at the opening quote, since blanks are not skipped here.
Result<std::string> NotationReader::read_string() {
  if (peek() != U'"') return error("Expected a string.");
  advance();
  std::string out;
  while (true) {
    if (at_end()) return error("Unterminated string.");
    char32_t c = peek();
    if (c == U'"') {
      advance();
      return out;
    }
    // Any other character is copied byte for byte, line breaks included, so a string may span
    // lines.
    if (c != U'\\') {
      std::size_t from = pos_.offset;
      advance();
      out.append(text_.substr(from, pos_.offset - from));
      continue;
    }
    TextPosition escape = pos_;
    advance();
    // If the text ends after the backslash, peek gives 0, the advance does nothing and the default
    // case reports the escape.
    char32_t e = peek();
    advance();
    switch (e) {
      case U'0': out.push_back('\0'); break;
      case U't': out.push_back('\t'); break;
      case U'n': out.push_back('\n'); break;
      case U'r': out.push_back('\r'); break;
      case U'"': out.push_back('"'); break;
      case U'\'': out.push_back('\''); break;
      case U'\\': out.push_back('\\'); break;
      case U'u': {
        if (!eat('{')) return error_from(escape, "Invalid Unicode escape.");
        std::size_t from = pos_.offset;
        while (!at_end() && peek() != U'}') advance();
        std::string_view hex = text_.substr(from, pos_.offset - from);
        std::uint32_t code = 0;
        auto res = std::from_chars(hex.data(), hex.data() + hex.size(), code, 16);
        // Eating the brace comes first so that the error range includes it. The end-pointer test
        // catches input such as "12g", where from_chars stops early without an error. Surrogate
        // codes are refused because UTF-8 cannot encode them; 1F600 passes.
        if (!eat('}') || hex.empty() || hex.size() > 6 || res.ptr != hex.data() + hex.size() || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF)) {
          return error_from(escape, "Invalid Unicode escape.");
        }
        append_utf8(out, static_cast<char32_t>(code));
        break;
      }
      default: return error_from(escape, "Invalid escape sequence.");
    }
  }
}

Result<NotationReader::OptionForm> NotationReader::open_option() {
  if (at_word("None")) {
    for (int i = 0; i < 4; ++i) advance();
    return OptionForm::None;
  }
  if (at_word("Some")) {
    for (int i = 0; i < 4; ++i) advance();
    VANTOLIN_TRY(skip_blank());
    if (!eat('(')) return error("Expected `(` after `Some`.");
    // Balanced by the leave in close_some, so a caller that gets Some must finish with that call.
    VANTOLIN_TRY(enter());
    VANTOLIN_TRY(skip_blank());
    return OptionForm::Some;
  }
  // Nothing has been consumed, so the caller can read the value from the same position.
  return OptionForm::Bare;
}

Result<void> NotationReader::close_some() {
  VANTOLIN_TRY(skip_blank());
  // One trailing comma is allowed, as in "Some(5,)".
  if (eat(',')) VANTOLIN_TRY(skip_blank());
  if (!eat(')')) return error("Expected closing `)` of `Some(`.");
  leave();
  return ok();
}

Result<void> NotationReader::open_struct(std::string_view name) {
  TextPosition start = pos_;
  std::optional<std::string> found = identifier();
  // The name may be left out, so a bare "(" opens any struct; a name that is present must match.
  if (found && *found != name) {
    return error_from(start, "Expected struct " + quoted(name) + " but found " + quoted(*found) + ".");
  }
  VANTOLIN_TRY(skip_blank());
  if (!eat('(')) return error("Expected opening `(` for struct " + quoted(name) + ".");
  // The depth taken here is given back by close_struct.
  return enter();
}

Result<void> NotationReader::read_fields(std::string_view struct_name, std::span<const std::string_view> keys,
                                         const KeyPath& path, UnknownKeys& unknown,
                                         const std::function<Result<void>(std::size_t, const KeyPath&)>& read_field) {
  std::vector<bool> seen(keys.size(), false);
  while (true) {
    VANTOLIN_TRY(skip_blank());
    if (peek() == U')') return ok();
    TextPosition key_start = pos_;
    std::optional<std::string> key = identifier();
    if (!key) return error("Expected a field name of struct " + quoted(struct_name) + ".");
    // An index equal to keys.size() stands for an unknown key in the steps below.
    std::size_t index = keys.size();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == *key) index = i;
    }
    // Duplicates are refused before their value is read. Unknown keys are not tracked in `seen`,
    // so a repeated one is recorded again at each occurrence.
    if (index < keys.size() && seen[index]) {
      return error_from(key_start, "Duplicate field " + quoted(*key) + " in struct " + quoted(struct_name) + ".");
    }
    VANTOLIN_TRY(expect(':', "Expected `:` after field " + quoted(*key) + "."));
    VANTOLIN_TRY(skip_blank());
    KeyPath key_path = path.key(*key);
    if (index < keys.size()) {
      seen[index] = true;
      // The callback starts at the value's first character and must consume exactly that value,
      // because a comma or the closing bracket is expected next.
      VANTOLIN_TRY(read_field(index, key_path));
    } else {
      record_unknown_key(unknown, key_path);
      // An unknown field is tolerated but its value must still be well formed, or the whole read
      // fails.
      VANTOLIN_TRY(skip_value());
    }
    VANTOLIN_TRY(skip_blank());
    // Looping back after a comma permits a trailing one, since the closing bracket is tested at
    // the top.
    if (eat(',')) continue;
    if (peek() != U')') return error("Expected `,` or `)` after field " + quoted(*key) + ".");
  }
}

Result<void> NotationReader::close_struct(std::string_view name) {
  VANTOLIN_TRY(skip_blank());
  if (!eat(')')) return error("Expected closing `)` of struct " + quoted(name) + ".");
  leave();
  return ok();
}

Result<std::size_t> NotationReader::read_variant_name(std::string_view enumeration,
                                                      std::span<const std::string_view> names) {
  TextPosition start = pos_;
  std::optional<std::string> name = identifier();
  if (!name) return error("Expected a " + quoted(enumeration) + " name, " + expected_names(names) + ".");
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The result is a place in `names`, so the order of that list is part of what the caller
    // relies on.
    if (names[i] == *name) return i;
  }
  return error_from(
      start, "Unknown variant " + quoted(*name) + " of " + quoted(enumeration) + ", " + expected_names(names) + ".");
}

Result<void> NotationReader::enter() {
  if (++depth_ > kRecipeNestingLimit) {
    // The count is put back on failure, as no matching leave follows. Level 128 is accepted and
    // level 129 refused.
    --depth_;
    return error("Nesting deeper than " + std::to_string(kRecipeNestingLimit) + " levels.");
  }
  return ok();
}

Result<RecipeValue> NotationReader::read_number_value() {
  TextPosition start = pos_;
  std::optional<NumberLiteral> lit = scan_number(text_.substr(pos_.offset));
  // Besides fractions and exponents, this route takes signed words such as "-inf", which
  // scan_number does not recognise, and reports the error when there is no number at all.
  if (!lit || !lit->integer) {
    Result<double> f = read_f64();
    if (!f) return fail(f.error());
    return RecipeValue::float64(*f);
  }
  for (std::size_t i = 0; i < lit->text.size(); ++i) advance();
  std::string_view body = lit->text;
  if (body.front() == '+') body.remove_prefix(1);
  // The minus stays in the text because signed from_chars accepts it, which lets
  // -9223372036854775808 fit. "-5" and "-0" become signed values, "5" and "+5" unsigned ones.
  if (lit->negative) {
    std::int64_t v = 0;
    auto res = std::from_chars(body.data(), body.data() + body.size(), v);
    if (res.ec != std::errc()) return error_from(start, "The integer does not fit in 64 bits.");
    return RecipeValue::signed_int(v);
  }
  std::uint64_t v = 0;
  auto res = std::from_chars(body.data(), body.data() + body.size(), v);
  if (res.ec != std::errc()) return error_from(start, "The integer does not fit in 64 bits.");
  return RecipeValue::unsigned_int(v);
}

bool NotationReader::at_field_key() {
  TextPosition start = pos_;
  // Looks ahead for a name followed by a colon and then restores the position whatever the
  // outcome. An unclosed comment counts as no key here and is reported when the text is read for
  // real.
  bool key = identifier().has_value() && skip_blank().ok() && peek() == U':';
  rewind(start);
  return key;
}

Result<void> NotationReader::read_items(char close, std::vector<RecipeValue>& items) {
  while (true) {
    VANTOLIN_TRY(skip_blank());
    // Testing the closer before each item handles both an empty list and a trailing comma. The
    // closer is consumed here, but enter and leave are up to the caller.
    if (eat(close)) return ok();
    Result<RecipeValue> item = read_value();
    if (!item) return fail(item.error());
    items.push_back(std::move(*item));
    VANTOLIN_TRY(skip_blank());
    if (eat(',')) continue;
    if (eat(close)) return ok();
    return error(std::string("Expected `,` or `") + close + "`.");
  }
}

Result<RecipeValue> NotationReader::read_parenthesised(std::optional<std::string> name) {
  // The position must be at the bracket. Entering before consuming it makes a nesting error point
  // at the bracket itself.
  VANTOLIN_TRY(enter());
  advance();  // "("
  VANTOLIN_TRY(skip_blank());
  // The first item settles the form: "(a: 1)" is read as fields and "(a, b)" as positional items.
  // The two cannot be mixed.
  if (at_field_key()) {
    std::vector<RecipeEntry> entries;
    while (true) {
      VANTOLIN_TRY(skip_blank());
      if (eat(')')) break;
      std::optional<std::string> key = identifier();
      if (!key) return error("Expected a field name.");
      VANTOLIN_TRY(expect(':', "Expected `:` after field " + quoted(*key) + "."));
      VANTOLIN_TRY(skip_blank());
      Result<RecipeValue> value = read_value();
      if (!value) return fail(value.error());
      // The generic form is a map from field names: a repeated name keeps the last value.
      bool replaced = false;
      for (RecipeEntry& e : entries) {
        if (e.name == *key) {
          // The entry keeps its first place, so "(a: 1, b: 2, a: 3)" gives a: 3, then b: 2.
          e.value = std::move(*value);
          replaced = true;
          break;
        }
      }
      if (!replaced) entries.push_back(RecipeEntry{std::move(*key), std::move(*value)});
      VANTOLIN_TRY(skip_blank());
      if (eat(',')) continue;
      if (eat(')')) break;
      return error("Expected `,` or `)`.");
    }
    leave();
    if (name) return RecipeValue::struct_variant(std::move(*name), std::move(entries));
    return RecipeValue::structure(std::move(entries));
  }
  std::vector<RecipeValue> items;
  VANTOLIN_TRY(read_items(')', items));
  leave();
  // Without a name, one item still makes a tuple: "(5)" is a tuple of one. With a name, "X(5)" is
  // a newtype variant, and so is "X(5,)", since a trailing comma adds no item.
  if (!name) {
    if (items.empty()) return RecipeValue::unit();
    return RecipeValue::tuple(std::move(items));
  }
  if (items.empty()) return RecipeValue::struct_variant(std::move(*name));
  if (items.size() == 1) return RecipeValue::newtype_variant(std::move(*name), std::move(items[0]));
  return RecipeValue::tuple_variant(std::move(*name), std::move(items));
}

Result<RecipeValue> NotationReader::read_value() {
  VANTOLIN_TRY(skip_blank());
  char32_t c = peek();
  if (c == U'"') {
    Result<std::string> s = read_string();
    if (!s) return fail(s.error());
    return RecipeValue::string(std::move(*s));
  }
  if (c == U'[') {
    VANTOLIN_TRY(enter());
    advance();
    std::vector<RecipeValue> items;
    VANTOLIN_TRY(read_items(']', items));
    leave();
    return RecipeValue::list(std::move(items));
  }
  if (c == U'{') {
    VANTOLIN_TRY(enter());
    advance();
    std::vector<RecipePair> pairs;
    while (true) {
      VANTOLIN_TRY(skip_blank());
      if (eat('}')) break;
      // A map key can be any value, not just a string, and pairs with equal keys are all kept in
      // the order read.
      Result<RecipeValue> key = read_value();
      if (!key) return fail(key.error());
      VANTOLIN_TRY(expect(':', "Expected `:` after a map key."));
      Result<RecipeValue> value = read_value();
      if (!value) return fail(value.error());
      pairs.push_back(RecipePair{std::move(*key), std::move(*value)});
      VANTOLIN_TRY(skip_blank());
      if (eat(',')) continue;
      if (eat('}')) break;
      return error("Expected `,` or `}`.");
    }
    leave();
    return RecipeValue::map(std::move(pairs));
  }
  if (c == U'(') return read_parenthesised(std::nullopt);
  if (is_digit(c) || c == U'+' || c == U'-') return read_number_value();
  // The reserved words are tested before the identifier branch, which would otherwise take them as
  // unit variants. A raw "r#true" does not match here and so becomes a variant named "true".
  if (at_word("true") || at_word("false")) {
    Result<bool> b = read_bool();
    if (!b) return fail(b.error());
    return RecipeValue::boolean(*b);
  }
  if (at_word("inf") || at_word("NaN")) {
    Result<double> f = read_f64();
    if (!f) return fail(f.error());
    return RecipeValue::float64(*f);
  }
  if (at_word("None") || at_word("Some")) {
    Result<OptionForm> form = open_option();
    if (!form) return fail(form.error());
    // The word test above rules out the bare form, so anything but None here has an open "Some("
    // to close.
    if (*form == OptionForm::None) return RecipeValue::none();
    Result<RecipeValue> inner = read_value();
    if (!inner) return fail(inner.error());
    VANTOLIN_TRY(close_some());
    return RecipeValue::some(std::move(*inner));
  }
  std::optional<std::string> name = identifier();
  if (!name) return error("Expected a value.");
  TextPosition after = pos_;
  VANTOLIN_TRY(skip_blank());
  if (peek() == U'(') return read_parenthesised(std::move(name));
  // Blanks were skipped just to look for a bracket. Going back leaves the position right after the
  // name, so later error ranges do not take in trailing space or comments.
  rewind(after);
  return RecipeValue::unit_variant(std::move(*name));
}

Result<void> NotationReader::skip_value() {
  // Builds the full value and drops it, so skipping enforces the same syntax and nesting limit as
  // reading.
  Result<RecipeValue> value = read_value();
  if (!value) return fail(value.error());
  return ok();
}

}  // namespace vantolin::core
