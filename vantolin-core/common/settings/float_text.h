// Float texts of the settings forms: shortest digits, ".0" on integral values, "e" exponents.
#pragma once

#include <string>

namespace vantolin::core {

// JSON number text of a finite float: plain digits from 1e-5 up to (not including) 1e16,
// the exponent form without a plus sign outside ("1e21", "1e-7"). Not for NaN or infinities.
std::string json_float_text(double x);

// The diagnostic text of a float: plain from 0.0001 up to (not including) 1e16, else the
// exponent form ("1e-5", "1e16"); "NaN", "inf", "-inf"; negative zero "-0.0".
std::string diagnostic_float_text(double x);

// The plain text of a float: the same shortest digits, never an exponent and no forced fraction
// ("1", "0.5", "0.00001", "1000000000000000000000"); "NaN", "inf", "-inf"; negative zero "-0".
std::string plain_float_text(double x);

}  // namespace vantolin::core
