// JavaScript's readings of glTF JSON values: truthiness, Number(), index values, number lists.
#include "vantolin-core/model/anim/js_value.h"

#include <cmath>
#include <limits>

#include "vantolin-core/common/js_number.h"

namespace vantolin::core {

// Converts parsed JSON values by JavaScript-like rules and never reports an error: what cannot be
// read becomes false, NaN, no index or an empty list. json_to_numbers passes its elements through
// json_number_or, and json_index accepts only real numbers before index_value tests them, so the
// string "3" is no index.
bool json_truthy(const JsonValue& value) {
  switch (value.kind()) {
    case JsonKind::Null: return false;
    case JsonKind::Bool: return *value.if_bool();
    case JsonKind::Number: {
      double x = *value.if_number();
      return x == x && x != 0;
    }
    case JsonKind::String: {
      const JsString& s = *value.if_string();
      return s.utf16() ? !s.utf16()->empty() : !s.text.empty();
    }
    case JsonKind::Array:
    case JsonKind::Object: return true;
  }
  return false;
}

double json_number_or(const JsonValue* value, double fallback) {
  if (!value || value->is_null()) return fallback;
  switch (value->kind()) {
    case JsonKind::Bool: return *value->if_bool() ? 1.0 : 0.0;
    case JsonKind::Number: return *value->if_number();
    case JsonKind::String: return parse_js_decimal_number(value->if_string()->text);
    default: return std::numeric_limits<double>::quiet_NaN();
  }
}

std::optional<std::uint64_t> index_value(double x) {
  // The negated range test also refuses NaN, and it comes before the cast because converting an
  // out-of-range double to an integer is undefined. 2.5 fails the trunc test.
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
  // A null element counts as 0, so [1, null, true] gives 1, 0, 1 and positions are kept.
  for (const JsonValue& e : *array) out.push_back(e.is_null() ? 0.0 : json_number_or(&e, 0.0));
  return out;
}

double js_max(double a, double b) {
  if (a != a || b != b) return std::numeric_limits<double>::quiet_NaN();
  // Equal operands can differ only as zeros of opposite sign, so the sign bit decides which one is
  // returned.
  if (a == b) return std::signbit(a) ? b : a;
  return a > b ? a : b;
}

double js_min(double a, double b) {
  if (a != a || b != b) return std::numeric_limits<double>::quiet_NaN();
  if (a == b) return std::signbit(a) ? a : b;
  return a < b ? a : b;
}

}  // namespace vantolin::core
