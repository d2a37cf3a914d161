// Number parsing as JavaScript's Number() does it, and the number lists of vector and colour arguments.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/js_number.h"

namespace vantolin::ui {

using core::is_decimal_literal;
using core::parse_js_number;

bool all_ascii_digits(std::string_view text);

// Decimal digits only; none past 2^64 − 1, so an overlong index is out of range rather than wrapped.
std::optional<std::uint64_t> parse_u64(std::string_view digits);

// One step over a text split at commas and Unicode white space, empty pieces skipped:
// the Number() value of the next piece, or none after the last. `rest` moves past it.
std::optional<double> split_number_list_next(std::string_view& rest);

// The argument `name`: `count` numbers 0–1 separated by commas.
core::Result<std::vector<double>> parse_unit_list(std::string_view text, std::string_view name, std::size_t count);

// The "emissive" argument: three numbers 0–1 separated by commas.
core::Result<std::array<double, 3>> parse_unit_rgb(std::string_view text);

}  // namespace vantolin::ui
