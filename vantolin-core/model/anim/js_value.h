// JavaScript's readings of glTF JSON values: truthiness, Number(), index values, number lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

// References below 2^53 are the whole numbers JavaScript holds exactly.
inline constexpr double kJsIndexLimit = 9007199254740992.0;

// JavaScript truthiness: null false; a boolean itself; numbers but 0 and NaN; non-empty
// strings; every array and object.
bool json_truthy(const JsonValue& value);
inline bool json_truthy(const JsonValue* value) { return value && json_truthy(*value); }

// JavaScript's Number(value ?? fallback); absent and null give the fallback.
double json_number_or(const JsonValue* value, double fallback);

// A number that is not negative, whole and below 2^53 (-0 counts as 0); none otherwise.
std::optional<std::uint64_t> index_value(double x);
std::optional<std::uint64_t> json_index(const JsonValue* value);

// Each element of an array through Number(); anything but an array gives no numbers.
std::vector<double> json_to_numbers(const JsonValue& value);

// Math.max and Math.min of two numbers: a NaN on either side gives NaN, +0 is above -0.
double js_max(double a, double b);
double js_min(double a, double b);

}  // namespace vantolin::core
