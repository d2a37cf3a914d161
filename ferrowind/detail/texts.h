// Texts the ferrowind messages share: float forms and the UTF-8 check.
#pragma once

#include <string>
#include <string_view>

namespace ferrowind::detail {

// A key value's number: shortest round trip, at least one fractional digit, exponent form
// (1e16, 1.5e-5) from 1e16 and below 1e-4; NaN, inf, -inf.
std::string value_float_text(float v);
// Times and rates: the shortest decimal that reads back as the same f32, never an exponent,
// no fractional part when whole (0.5, 2, -0, NaN, inf).
std::string plain_float_text(float v);

bool is_utf8(std::string_view bytes);

}  // namespace ferrowind::detail
