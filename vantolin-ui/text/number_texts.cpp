// The short number texts of the panels and the readers of panel texts.
#include "vantolin-ui/text/number_texts.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/ascii.h"
#include "foundation/number_text.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {
namespace {

// Writes numbers as short panel texts and reads typed text back into numbers, colours and lists.
// The writers settle rounding and sign before handing the digits to the core formatters, while the
// float reader checks the whole text before std::from_chars converts it. Step rounding goes
// through both directions: it writes the rounded value as text and parses that again. Nothing here
// keeps state between calls.
constexpr std::string_view kMinus = "\xE2\x88\x92";  // U+2212
constexpr std::string_view kDash = "\xE2\x80\x94";   // U+2014

// floor(v), plus one when the fraction is at least a half: halves go towards +∞.
double round_half_up(double v) {
  // 2.5 gives 3 and -2.5 gives -2, where std::round would give -3. Testing the fraction also
  // avoids adding 0.5 first, which can itself round up for a value just below a half.
  const double down = std::floor(v);
  return v - down >= 0.5 ? down + 1 : down;
}

std::string whole_number_text(double r) { return core::js_to_fixed(r, 0); }

// A byte starts a character (or is the end of the text).
bool on_boundary(std::string_view text, std::size_t at) {
  // UTF-8 continuation bytes have the form 10xxxxxx, so any other byte begins a character.
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// Two bytes read as an unsigned hex number ("+f" is 15), or 255.
std::uint8_t hex_pair(std::string_view text, std::size_t at) {
  // A pair that would cut a multi-byte character reads as 255. Positions past the end count as
  // boundaries, so the caller must make sure that two bytes exist at this position.
  if (!on_boundary(text, at) || !on_boundary(text, at + 2)) return 255;
  std::string_view pair = text.substr(at, 2);
  if (pair.front() == '+') pair.remove_prefix(1);
  unsigned value = 0;
  for (const char c : pair) {
    const int digit = core::hex_digit_value(c);
    if (digit < 0) return 255;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<std::uint8_t>(value);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal exponent of the leading digit of a checked unsigned literal, for telling an
// overflow from an underflow (from_chars leaves the value untouched in both).
long leading_exponent(std::string_view literal) {
  long before_point = 0;
  long first_nonzero = -1;
  long digits = 0;
  bool point = false;
  std::size_t i = 0;
  for (; i < literal.size() && (is_digit(literal[i]) || literal[i] == '.'); ++i) {
    if (literal[i] == '.') {
      point = true;
      continue;
    }
    if (first_nonzero < 0 && literal[i] != '0') first_nonzero = digits;
    ++digits;
    if (!point) ++before_point;
  }
  long exponent = 0;
  if (i < literal.size()) {
    std::string_view e = literal.substr(i + 1);
    const bool negative = !e.empty() && e.front() == '-';
    if (!e.empty() && (e.front() == '-' || e.front() == '+')) e.remove_prefix(1);
    // The cap keeps a very long exponent from overflowing long; even 1000000 * 10 + 9 fits in 32
    // bits.
    for (const char c : e) exponent = std::min(exponent * 10 + (c - '0'), 1000000L);
    if (negative) exponent = -exponent;
  }
  // For "0.005e3" there is one digit before the point, the first nonzero digit has index 3 and the
  // exponent is 3: 1 - 3 - 1 + 3 = 0, the exponent of 5.
  return before_point - first_nonzero - 1 + exponent;
}

// Digits with an optional fraction (at least one digit), then an optional exponent.
bool is_unsigned_literal(std::string_view t) {
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  // "5." and ".5" pass, but a lone "." or ".e5" has no digit and fails.
  if (digits == 0) return false;
  if (i == t.size()) return true;
  if (t[i] != 'e' && t[i] != 'E') return false;
  ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const std::size_t exponent_start = i;
  while (i < t.size() && is_digit(t[i])) ++i;
  // At least one digit must follow the exponent letter and its sign, so "1e" and "1e+" fail.
  return i == t.size() && i > exponent_start;
}

}  // namespace

std::string format_size_or_dash(std::uint64_t bytes) {
  if (bytes == 0) return std::string(kDash);
  return core::format_byte_size(bytes);
}

std::string format_percent_change(std::optional<double> before, std::optional<double> after) {
  if (!before || !after || *before == 0 || *after == 0) return std::string(kDash);
  // From 200 to 176 saves 12, a reduction; from 200 to 210 saves -5, which is negated below and
  // written as growth.
  const double saved = (1 - *after / *before) * 100;
  if (saved >= 0) return std::string(kMinus) + core::js_to_fixed(saved, 0) + "%";
  return "+" + core::js_to_fixed(-saved, 0) + "%";
}

std::string signed_percent_text(double fraction) {
  const double r = round_half_up(fraction * 100);
  // The sign is chosen after rounding, so 0.004 becomes "0%" and not "+0%". A fraction of -0.125
  // is -12.5 percent and rounds up to -12.
  if (r > 0) return "+" + whole_number_text(r) + "%";
  if (r < 0) return std::string(kMinus) + whole_number_text(-r) + "%";
  return "0%";
}

std::string percent_readout(double fraction) {
  const double r = round_half_up(fraction * 100);
  // The comparison also holds for negative zero, so both zeros are written as a plain "0".
  return (r == 0 ? std::string("0") : whole_number_text(r)) + "%";
}

double round_to_step(double value, double step) {
  const std::string step_text = shortest_plain_text(step);
  const std::size_t point = step_text.find('.');
  // The digits after the point in the step's text set the precision: 0.25 gives 2, a whole step
  // gives 0.
  const auto decimals = static_cast<std::uint32_t>(point == std::string::npos ? 0 : step_text.size() - point - 1);
  // For 0.34 and a step of 0.1 this yields 3 * 0.1, slightly more than 0.3 in binary; writing it
  // with one decimal and reading that back gives the double nearest 0.3.
  const double r = std::round(value / step) * step;
  const std::string text = core::fixed_text(r, decimals);
  double back = 0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), back);
  // If the text does not read back in full, the caller gets the value unrounded.
  if (read.ec != std::errc() || read.ptr != text.data() + text.size()) return value;
  return back;
}

std::array<std::uint8_t, 3> parse_hex_colour(std::string_view text) {
  text = trim_unicode_space(text);
  while (!text.empty() && text.front() == '#') text.remove_prefix(1);
  std::array<std::uint8_t, 3> rgb{255, 255, 255};
  if (text.size() < 2) return rgb;
  rgb[0] = hex_pair(text, 0);
  // Each channel needs its own two bytes, and one that is missing keeps 255: "#1a2b" gives 26, 43,
  // 255.
  if (text.size() >= 4) rgb[1] = hex_pair(text, 2);
  if (text.size() >= 6) rgb[2] = hex_pair(text, 4);
  return rgb;
}

std::vector<std::string> split_comma_list(std::string_view text) {
  std::vector<std::string> pieces;
  while (true) {
    const std::size_t comma = text.find(',');
    // Without a further comma the count is npos, so substr takes the whole rest as the last piece.
    const std::string_view piece = trim_unicode_space(text.substr(0, comma));
    if (!piece.empty()) pieces.emplace_back(piece);
    if (comma == std::string_view::npos) return pieces;
    text.remove_prefix(comma + 1);
  }
}

std::string shortest_plain_text(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  // 309 integer digits, 1074 decimals of the smallest subnormal, a sign and a point.
  char buf[1100];
  // Without a precision to_chars writes the fewest digits that read back as x, and the fixed
  // format rules out an exponent.
  const auto written = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  return std::string(buf, written.ptr);
}

std::optional<double> parse_float_text(std::string_view text) {
  bool negative = false;
  // The sign is taken off here because from_chars accepts no leading "+". Only one is removed, so
  // "+-5" fails the literal check.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::string word = core::ascii_lower(text);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  if (word == "inf" || word == "infinity") return negative ? -kInf : kInf;
  if (word == "nan") return std::numeric_limits<double>::quiet_NaN();
  // from_chars would stop at the first foreign character and accept the start of "12px"; this
  // check demands that the whole text is a number, without surrounding spaces.
  if (!is_unsigned_literal(text)) return std::nullopt;
  double value = 0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
  // "1e400" has a leading exponent of 400 and becomes infinity, "1e-400" has -400 and becomes
  // zero. The sign is applied afterwards.
  if (read.ec == std::errc::result_out_of_range) value = leading_exponent(text) > 0 ? kInf : 0.0;
  else if (read.ec != std::errc()) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace vantolin::ui
