// The two decimal forms of an f32 in ferrowind's messages.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "ferrowind/detail/texts.h"

namespace ferrowind::detail {

namespace {

// Room for any f32 in the shortest scientific form.
constexpr size_t kBuffer = 32;

std::string non_finite_text(float v) {
  if (std::isnan(v)) return "NaN";
  return v < 0 ? "-inf" : "inf";
}

// The shortest digits that read back as the same f32, and the decimal exponent of the
// first: 0.0123 is "123" and -2.
struct Digits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

Digits shortest_digits(float v) {
  char buf[kBuffer];
  const auto end = std::to_chars(buf, buf + kBuffer, v, std::chars_format::scientific).ptr;
  const std::string s(buf, end);  // "-1.2345e-05"
  Digits d;
  size_t i = 0;
  if (s[0] == '-') {
    d.negative = true;
    i = 1;
  }
  const size_t e = s.find('e');
  for (; i < e; ++i) {
    if (s[i] != '.') d.digits += s[i];
  }
  d.exponent = std::atoi(s.c_str() + e + 1);
  return d;
}

// The digits laid out without an exponent, padded with zeros: 1e20 is
// "100000000000000000000", not the f32's exact 100000002004087734272.
std::string positional(const Digits& d) {
  std::string out = d.negative ? "-" : "";
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-d.exponent - 1), '0');
    out += d.digits;
  } else if (d.exponent + 1 >= n) {
    out += d.digits;
    out.append(static_cast<size_t>(d.exponent + 1 - n), '0');
  } else {
    out += d.digits.substr(0, static_cast<size_t>(d.exponent + 1));
    out += '.';
    out += d.digits.substr(static_cast<size_t>(d.exponent + 1));
  }
  return out;
}

}  // namespace

std::string value_float_text(float v) {
  if (!std::isfinite(v)) return non_finite_text(v);
  const Digits d = shortest_digits(v);
  const float magnitude = std::fabs(v);
  if (v != 0 && (magnitude < 1e-4f || magnitude >= 1e16f)) {
    std::string out = d.negative ? "-" : "";
    out += d.digits[0];
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    return out + "e" + std::to_string(d.exponent);
  }
  std::string out = positional(d);
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

std::string plain_float_text(float v) {
  if (!std::isfinite(v)) return non_finite_text(v);
  return positional(shortest_digits(v));
}

}  // namespace ferrowind::detail
