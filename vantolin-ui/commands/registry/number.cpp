// JavaScript Number() parsing, number lists and the unit colour triple.
#include "vantolin-ui/commands/registry/number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "foundation/ascii.h"
#include "foundation/utf8.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {
namespace {

// Reads numbers from text under two sets of rules. split_number_list_next steps through a loose
// list split at commas or white space and reports a bad piece as NaN, while parse_unit_list splits
// at commas alone and answers with an error message. parse_unit_rgb is the latter with a fixed
// name and a count of three.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

// Empty text passes too, so true does not promise that there is a digit.
bool all_ascii_digits(std::string_view text) {
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Expects digits only: the characters are not checked here, so a caller tests them first. Empty
// text gives 0.
std::optional<std::uint64_t> parse_u64(std::string_view digits) {
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (const char c : digits) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, since unsigned arithmetic would wrap silently. With value
    // 1844674407370955161 a next digit 5 still fits exactly, while 6 lowers the limit to
    // 1844674407370955160 and is refused.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<double> split_number_list_next(std::string_view& rest) {
  const auto is_separator = [](char32_t c) { return c == ',' || is_unicode_space(c); };
  std::size_t pos = 0;
  while (pos < rest.size()) {
    const core::Utf8Char ch = core::decode_utf8(rest, pos);
    if (!is_separator(ch.code_point)) break;
    pos += ch.length;
  }
  // Trailing separators are used up here, which leaves `rest` empty, so a further call returns
  // none again.
  if (pos == rest.size()) {
    rest = rest.substr(pos);
    return std::nullopt;
  }
  const std::size_t start = pos;
  while (pos < rest.size()) {
    const core::Utf8Char ch = core::decode_utf8(rest, pos);
    if (is_separator(ch.code_point)) break;
    pos += ch.length;
  }
  const std::string_view piece = rest.substr(start, pos - start);
  rest = rest.substr(pos);
  return parse_js_number(piece);
}

namespace {

// The platform's decimal float conversion: an optional sign, then a decimal literal
// or inf, infinity, nan in any case; correctly rounded.
std::optional<double> parse_decimal_float(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  double magnitude = 0.0;
  const std::string lowered = core::ascii_lower(text);
  if (lowered == "inf" || lowered == "infinity") magnitude = kInf;
  else if (lowered == "nan") magnitude = kNaN;
  else if (is_decimal_literal(text)) magnitude = parse_js_number(text);
  else return std::nullopt;
  return negative ? -magnitude : magnitude;
}

}  // namespace

core::Result<std::vector<double>> parse_unit_list(std::string_view text, std::string_view name, std::size_t count) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // Empty pieces are kept and counted: "1,,0" makes three, and empty text makes one.
    pieces.push_back(trim_unicode_space(
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  const std::string arg(name);
  if (pieces.size() != count)
    return core::fail("--" + arg + " takes " + std::to_string(count) + " numbers separated by commas, 0\u20131 each");
  std::vector<double> values;
  for (const std::string_view piece : pieces) {
    const std::optional<double> value = parse_decimal_float(piece);
    if (!value) return core::fail("--" + arg + ": \"" + std::string(piece) + "\" is not a number");
    // Written as a negated range test so that NaN, which parse_decimal_float accepts, is refused:
    // it fails both comparisons.
    if (!(*value >= 0.0 && *value <= 1.0)) {
      return core::fail("--" + arg + ": " + std::string(piece) + " is outside 0\u20131");
    }
    values.push_back(*value);
  }
  return values;
}

core::Result<std::array<double, 3>> parse_unit_rgb(std::string_view text) {
  core::Result<std::vector<double>> values = parse_unit_list(text, "emissive", 3);
  if (!values) return core::fail(values.error());
  // The indexes hold because parse_unit_list fails on any count but three.
  return std::array<double, 3>{(*values)[0], (*values)[1], (*values)[2]};
}

}  // namespace vantolin::ui
