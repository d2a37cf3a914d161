// JavaScript's readings of glTF JSON values: truthiness, Number(), index values, number lists.
#include "vantolin-core/model/anim/js_value.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "vantolin-core/common/js_space.h"

namespace vantolin::core {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether a decimal text that from_chars found out of range lies beyond the largest double
// (else it is below the smallest): the power of ten of its first significant digit decides.
bool beyond_range(std::string_view body) {
  std::size_t e = body.find_first_of("eE");
  std::string_view mantissa = body.substr(0, e);
  long long lead = 0;
  std::size_t point = mantissa.find('.');
  std::size_t whole = point == std::string_view::npos ? mantissa.size() : point;
  std::size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string_view::npos) return false;
  lead = first < whole ? static_cast<long long>(whole - first) - 1
                       : -static_cast<long long>(first - whole);
  long long exponent = 0;
  if (e != std::string_view::npos) {
    std::size_t j = e + 1;
    bool negative = body[j] == '-';
    if (body[j] == '-' || body[j] == '+') ++j;
    for (; j < body.size(); ++j) exponent = std::min(exponent * 10 + (body[j] - '0'), 1000000000LL);
    if (negative) exponent = -exponent;
  }
  return lead + exponent > 0;
}

// A JavaScript StrDecimalLiteral without its sign: digits with an optional point and exponent.
bool is_decimal_literal(std::string_view s) {
  std::size_t i = 0, digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t start = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    if (i == start) return false;
  }
  return i == s.size();
}

}  // namespace

bool json_truthy(const JsonValue& value) {
  switch (value.kind()) {
    case JsonKind::Null:
      return false;
    case JsonKind::Bool:
      return *value.if_bool();
    case JsonKind::Number: {
      double x = *value.if_number();
      return x == x && x != 0;
    }
    case JsonKind::String: {
      const JsString& s = *value.if_string();
      return s.utf16() ? !s.utf16()->empty() : !s.text.empty();
    }
    case JsonKind::Array:
    case JsonKind::Object:
      return true;
  }
  return false;
}

double js_text_to_number(std::string_view text) {
  std::string_view s = js_trim(text);
  if (s.empty()) return 0.0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  double value = 0.0;
  if (s == "Infinity") {
    value = std::numeric_limits<double>::infinity();
  } else if (is_decimal_literal(s)) {
    auto res = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
      value = beyond_range(s) ? std::numeric_limits<double>::infinity() : 0.0;
    }
  } else {
    // Hexadecimal, octal and binary literals are JavaScript's too; they read as NaN here.
    return std::numeric_limits<double>::quiet_NaN();
  }
  return negative ? -value : value;
}

double json_number_or(const JsonValue* value, double fallback) {
  if (!value || value->is_null()) return fallback;
  switch (value->kind()) {
    case JsonKind::Bool:
      return *value->if_bool() ? 1.0 : 0.0;
    case JsonKind::Number:
      return *value->if_number();
    case JsonKind::String:
      return js_text_to_number(value->if_string()->text);
    default:
      return std::numeric_limits<double>::quiet_NaN();
  }
}

std::optional<std::uint64_t> index_value(double x) {
  if (!(x >= 0 && x < kJsIndexLimit) || std::trunc(x) != x) return std::nullopt;
  return static_cast<std::uint64_t>(x);
}

std::optional<std::uint64_t> json_index(const JsonValue* value) {
  const double* x = value ? value->if_number() : nullptr;
  return x ? index_value(*x) : std::nullopt;
}

std::vector<double> json_to_numbers(const JsonValue& value) {
  std::vector<double> out;
  const JsonArray* array = value.if_array();
  if (!array) return out;
  out.reserve(array->size());
  for (const JsonValue& e : *array) out.push_back(e.is_null() ? 0.0 : json_number_or(&e, 0.0));
  return out;
}

double js_max(double a, double b) {
  if (a != a || b != b) return std::numeric_limits<double>::quiet_NaN();
  if (a == b) return std::signbit(a) ? b : a;
  return a > b ? a : b;
}

double js_min(double a, double b) {
  if (a != a || b != b) return std::numeric_limits<double>::quiet_NaN();
  if (a == b) return std::signbit(a) ? a : b;
  return a < b ? a : b;
}

}  // namespace vantolin::core
