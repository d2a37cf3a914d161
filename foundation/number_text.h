// JavaScript number texts (Number toString and toFixed) and byte-size texts.
#pragma once

#include <cstdint>
#include <string>

namespace vantolin::core {

// The largest decimal count js_to_fixed takes; larger counts are treated as this one.
inline constexpr std::uint32_t kJsToFixedMaxDigits = 65495;

// JavaScript's String(x) of a number, digit for digit.
std::string js_number_to_string(double x);

// JavaScript's x.toFixed(d): exactly d decimals for finite x, exact ties away from zero.
// Unlike toFixed, values of 1e21 and more stay positional and negative zero keeps its sign;
// NaN and the infinities give "NaN", "inf" and "-inf".
std::string js_to_fixed(double x, std::uint32_t d);

// x with exactly `decimals` decimals, correctly rounded from its exact binary value (ties to
// even), a minus sign whenever the sign bit is set, never an exponent; "nan", "inf", "-inf".
std::string fixed_text(double x, std::uint32_t decimals);

// The decimal digits of n with "," between groups of three.
std::string format_thousands(std::uint64_t n);

// "{n} B", "{x.x} KB" or "{x.xx} MB", rounded as JavaScript's toFixed does.
std::string format_byte_size(std::uint64_t n);

// Like format_byte_size, but byte counts are grouped and the rounding is ties to even.
std::string format_byte_size_grouped(std::uint64_t n);

}  // namespace vantolin::core
