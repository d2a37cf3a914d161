// Reading the start-up settings: the window size, environment value kinds and the script text.
#include "vantolin-app/start_settings.h"

#include "foundation/ascii.h"
#include "foundation/utf8.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace vantolin::app {

namespace {

// Sign, digits with an optional fraction, optional exponent: the whole text, nothing else.
bool is_decimal(std::string_view s) {
  // Accepts "5.", ".5" and "+1e-3"; refuses "", ".", "1e", "0x10" and " 1". Words such as "inf"
  // and "nan", which `std::from_chars` would read, are refused here as well.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == s.size();
}

// Whether a decimal's first significant digit, its exponent applied, stands above the units: what
// tells an overflow from an underflow, whichever the exponent's sign ("0.000…1" and "100…0e-1").
bool above_one(std::string_view s) {
  // The text must have passed `is_decimal`: the calls to `front` here and on the exponent rely on
  // there being a character.
  if (s.front() == '+' || s.front() == '-') s.remove_prefix(1);
  const size_t e = s.find_first_of("eE");
  const std::string_view mantissa = s.substr(0, e);
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  // Skips zeros and the point to find the first nonzero digit. A mantissa of zeros only is zero
  // whatever its exponent, so it never counts as large.
  const size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string_view::npos) return false;
  // The power of ten of that digit: "250" gives 2 and "0.004" gives -3. With an exponent,
  // "0.001e400" comes to -3 + 400 = 397, an overflow, while "1e-400" comes to -400, an underflow.
  std::int64_t magnitude = first < point ? std::int64_t(point - first - 1) : -std::int64_t(first - point);
  if (e != std::string_view::npos) {
    std::string_view digits = s.substr(e + 1);
    const bool down = digits.front() == '-';
    if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
    // Stops growing far past any mantissa's length, so the sum keeps its sign.
    std::int64_t exponent = 0;
    for (char c : digits)
      if (exponent < std::int64_t{1} << 50) exponent = exponent * 10 + (c - '0');
    magnitude += down ? -exponent : exponent;
  }
  return magnitude > 0;
}

template <class T>
std::optional<T> parse_decimal(std::string_view s) {
  if (!is_decimal(s)) return std::nullopt;
  // `std::from_chars` does not accept a leading plus sign.
  if (s.front() == '+') s.remove_prefix(1);
  T value{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (end != s.data() + s.size()) return std::nullopt;
  // On this error `std::from_chars` leaves `value` untouched and does not say in which direction
  // the range was left, so the result is worked out from the text.
  if (ec == std::errc::result_out_of_range) {
    // Too large is infinite, too small is zero, as a float reader rounds them.
    const bool negative = s.front() == '-';
    if (!above_one(s)) return negative ? -T(0) : T(0);
    return negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
  }
  if (ec != std::errc()) return std::nullopt;
  return value;
}

}  // namespace

// "1280x720" and " 1280 x 720 " both give 1280 by 720. If either half is not a plain decimal, as
// in "1280x720x2", the whole value is dropped for the default size, never just one side.
WindowSize parse_window_size(std::optional<std::string_view> value) {
  if (!value || !core::is_valid_utf8(*value)) return {};
  const size_t x = value->find('x');
  if (x == std::string_view::npos) return {};
  auto width = parse_decimal<float>(core::trim_ascii(value->substr(0, x)));
  auto height = parse_decimal<float>(core::trim_ascii(value->substr(x + 1)));
  if (!width || !height) return {};
  return {*width, *height};
}

int window_extent(float side) {
  // Written as a negation because each comparison with NaN is false. Together with the upper bound
  // it keeps the cast below within range, as converting a float that does not fit an int is
  // undefined.
  if (!(side >= 1.0f)) return 1;  // also NaN
  if (side >= 32767.0f) return 32767;
  return static_cast<int>(side);
}

WindowExtent fit_window_to_display(WindowExtent wanted, std::optional<WindowExtent> display) {
  WindowExtent limit{kMaxUnknownDisplaySide, kMaxUnknownDisplaySide};
  // A display with a zero or negative side is ignored. `std::clamp` needs its upper bound to be no
  // lower than the 1 used as its lower bound.
  if (display && display->width > 0 && display->height > 0) limit = *display;
  // Each side is limited on its own, without keeping the proportions: 3000 by 500 on a 1920 by
  // 1080 display becomes 1920 by 500.
  return {std::clamp(wanted.width, 1, limit.width), std::clamp(wanted.height, 1, limit.height)};
}

// A window opened smaller than the usual minimum takes its own opening size as the minimum, so the
// limit never forces it to grow.
WindowExtent least_window_size(WindowExtent opened) {
  return {std::min(kLeastWindow.width, opened.width), std::min(kLeastWindow.height, opened.height)};
}

// A variable that is set but empty gives an empty string, not none. The value is copied because
// later changes to the environment may invalidate the pointer.
std::optional<std::string> env_path(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> env_text(const char* name) {
  auto value = env_path(name);
  if (!value || !core::is_valid_utf8(*value)) return std::nullopt;
  return value;
}

bool env_flag(const char* name) { return env_text(name) == "1"; }

// Takes decimal digits with at most one plus sign in front: "+7" gives 7, while "-1", "1.0" and
// "++7" give none.
std::optional<std::uint64_t> parse_index(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so the value never wraps: 18446744073709551615 is still read, and
    // one more gives none.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Spaces around the number are not trimmed, so " 1" gives none. A huge value such as "1e999" gives
// infinity, so callers need their own range check.
std::optional<double> parse_number(std::string_view text) { return parse_decimal<double>(text); }

std::vector<std::string> split_script_commands(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // `start` may equal the size after a final semicolon, which gives one last empty piece. Empty
  // pieces are dropped, so "a; b;;" yields "a" and "b".
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = core::trim_ascii(text.substr(start, end - start));
    if (!piece.empty()) lines.emplace_back(piece);
    start = end + 1;
  }
  return lines;
}

}  // namespace vantolin::app
