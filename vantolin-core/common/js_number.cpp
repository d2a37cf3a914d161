// JavaScript's Number() of a text: one reader for commands and for glTF values.
#include "vantolin-core/common/js_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "foundation/ascii.h"
#include "vantolin-core/common/js_space.h"

namespace vantolin::core {
namespace {

// Turns text into a double by JavaScript's rules, with NaN as the answer for text that is no
// number. parse_js_number trims, then tries a 0b, 0o or 0x prefix, then a sign followed by
// Infinity or a decimal literal. Prefixed digits are rounded bit by bit here; decimals are checked
// by is_decimal_literal before std::from_chars sees them. parse_js_decimal_number is the same
// reader with the prefixes refused.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Above every base for a character that is no digit.
int digit_value(char c) {
  const int value = hex_digit_value(c);
  return value < 0 ? 99 : value;
}

// The exact integer of a base 2, 8 or 16 digit string, rounded to nearest, ties to even.
double parse_power_of_two_base(std::string_view digits, int base) {
  const int bits_per_digit = base == 2 ? 1 : base == 8 ? 3 : 4;
  std::vector<bool> bits;  // most significant first, leading zeros dropped
  for (const char c : digits) {
    const int d = digit_value(c);
    // Catches both characters that are no digit, which arrive as 99, and digits too large for the
    // base, such as 8 in octal.
    if (d >= base) return kNaN;
    for (int b = bits_per_digit - 1; b >= 0; --b) {
      const bool bit = ((d >> b) & 1) != 0;
      if (bit || !bits.empty()) bits.push_back(bit);
    }
  }
  if (bits.empty()) return 0.0;
  const std::size_t n = bits.size();
  std::uint64_t mantissa = 0;
  // A double holds 53 significant bits, so anything up to that length converts exactly and returns
  // before rounding.
  const std::size_t kept = n < 53 ? n : 53;
  for (std::size_t i = 0; i < kept; ++i) mantissa = (mantissa << 1) | (bits[i] ? 1 : 0);
  if (n <= 53) return static_cast<double>(mantissa);
  const bool round_bit = bits[53];
  bool sticky = false;
  for (std::size_t i = 54; i < n && !sticky; ++i) sticky = bits[i];
  // Past halfway rounds up; exactly halfway rounds up only if the mantissa is odd. 2^53 + 1 is a
  // tie on an even mantissa and becomes 2^53, while 2^53 + 3 is a tie on an odd one and becomes
  // 2^53 + 4.
  if (round_bit && (sticky || (mantissa & 1) != 0)) ++mantissa;  // 2^53 stays exact
  const std::size_t shift = n - 53;
  // Far beyond a double's range, and tested before the cast so that a huge shift never reaches
  // int. Smaller shifts that still overflow become infinity in ldexp.
  if (shift > 1100) return kInf;
  return std::ldexp(static_cast<double>(mantissa), static_cast<int>(shift));
}

// Whether a decimal literal that the conversion found out of range is too large
// (rather than too small): the power of ten of its leading non-zero digit is positive.
bool decimal_overflows(std::string_view literal) {
  // In 0.00012e400 the first non-zero digit is at power -4, and -4 + 400 = 396 means too large. In
  // 123e-400 it is at power 2, and 2 - 400 = -398 means too small.
  std::size_t pos = 0;
  std::int64_t lead_power = 0;
  bool found = false;
  while (pos < literal.size() && literal[pos] >= '0' && literal[pos] <= '9') {
    if (!found && literal[pos] != '0') {
      found = true;
      lead_power = 0;
    } else if (found) ++lead_power;
    ++pos;
  }
  if (pos < literal.size() && literal[pos] == '.') {
    ++pos;
    std::int64_t frac_index = 0;
    while (pos < literal.size() && literal[pos] >= '0' && literal[pos] <= '9') {
      ++frac_index;
      if (!found && literal[pos] != '0') {
        found = true;
        lead_power = -frac_index;
      }
      ++pos;
    }
  }
  std::int64_t exponent = 0;
  if (pos < literal.size() && (literal[pos] == 'e' || literal[pos] == 'E')) {
    ++pos;
    bool negative = false;
    if (pos < literal.size() && (literal[pos] == '+' || literal[pos] == '-')) negative = literal[pos++] == '-';
    for (; pos < literal.size(); ++pos) {
      // Stops growing once it reaches a thousand million, so a very long exponent cannot overflow
      // the integer; the remaining digits are still passed over.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (literal[pos] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return lead_power + exponent > 0;
}

// A literal checked by is_decimal_literal, converted to the nearest double.
double convert_decimal(std::string_view literal) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
  // from_chars reports both directions with the same error and leaves `value` unset, so the
  // literal itself has to tell infinity from zero.
  if (error == std::errc::result_out_of_range) return decimal_overflows(literal) ? kInf : 0.0;
  if (error != std::errc() || end != literal.data() + literal.size()) return kNaN;
  return value;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Accepts no sign and no spaces; the caller strips those first. This check also keeps out words
// such as inf and nan, which from_chars would accept.
bool is_decimal_literal(std::string_view text) {
  std::size_t pos = 0;
  std::size_t digits = 0;
  while (pos < text.size() && is_digit(text[pos])) {
    ++pos;
    ++digits;
  }
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && is_digit(text[pos])) {
      ++pos;
      ++digits;
    }
  }
  // Digits on either side of the point are enough: "5." and ".5" pass, "." does not.
  if (digits == 0) return false;
  if (pos == text.size()) return true;
  if (text[pos] != 'e' && text[pos] != 'E') return false;
  ++pos;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  // An exponent needs a digit, so "1e" and "1e+" are refused.
  if (pos == text.size()) return false;
  for (; pos < text.size(); ++pos) {
    if (!is_digit(text[pos])) return false;
  }
  return true;
}

double parse_js_number(std::string_view text) {
  text = js_trim(text);
  // Empty or blank text is 0, not NaN, as in JavaScript.
  if (text.empty()) return 0.0;
  // A bare "0x" is too short for this branch and ends as NaN in the decimal check. A signed
  // "-0x10" does not start with 0, so it is NaN as well.
  if (text.size() > 2 && text[0] == '0') {
    const char marker = text[1];
    const int base = (marker == 'b' || marker == 'B')   ? 2
                     : (marker == 'o' || marker == 'O') ? 8
                     : (marker == 'x' || marker == 'X') ? 16
                                                        : 0;
    if (base != 0) return parse_power_of_two_base(text.substr(2), base);
  }
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    // Only one sign is removed; "+-5" or a lone "+" then fails the literal check.
    text.remove_prefix(1);
  }
  double magnitude = 0.0;
  if (text == "Infinity") magnitude = kInf;
  else if (is_decimal_literal(text)) magnitude = convert_decimal(text);
  else return kNaN;
  // Negating the finished magnitude keeps the sign of zero, so "-0" gives -0.0.
  return negative ? -magnitude : magnitude;
}

// Does not trim, so callers pass text already trimmed.
bool has_radix_prefix(std::string_view text) {
  return text.size() > 2 && text[0] == '0' &&
         (text[1] == 'b' || text[1] == 'B' || text[1] == 'o' || text[1] == 'O' || text[1] == 'x' || text[1] == 'X');
}

double parse_js_decimal_number(std::string_view text) {
  // Trimmed for the test because parse_js_number trims too; otherwise " 0x10" would get past it
  // and be read as 16.
  return has_radix_prefix(js_trim(text)) ? kNaN : parse_js_number(text);
}

}  // namespace vantolin::core
