// Float texts of the settings forms, built from the shortest round-trip digits.
#include "vantolin-core/common/settings/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "foundation/number_text.h"

namespace vantolin::core {
namespace {

// Turns a double into text by taking the shortest round-trip digits from js_number_to_string,
// reducing them to bare digits plus a power of ten, and laying them out again. decompose does the
// reduction, so the layout code never depends on which form the number was printed in.
// json_float_text and diagnostic_float_text share format and differ in where plain notation
// starts; plain_float_text has its own layout without exponents.
struct Digits {
  std::string digits;  // significant digits, no leading or trailing zeros
  int exponent = 0;    // |x| = d1.d2d3... times ten to this power
};

// Takes a number text in any of the plain or exponent forms apart into digits and exponent.
Digits decompose(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  int exp10 = 0;
  if (auto e = text.find_first_of("eE"); e != std::string_view::npos) {
    std::string_view ex = text.substr(e + 1);
    // std::from_chars rejects a leading plus, so "1e+21" would otherwise leave exp10 at 0.
    if (!ex.empty() && ex.front() == '+') ex.remove_prefix(1);
    std::from_chars(ex.data(), ex.data() + ex.size(), exp10);
    text = text.substr(0, e);
  }
  std::string all;
  int point = static_cast<int>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '.') point = static_cast<int>(i);
    else all += text[i];
  }
  std::size_t lead = all.find_first_not_of('0');
  // An all-zero text has no first significant digit; returning here keeps npos out of substr.
  if (lead == std::string::npos) return {"0", 0};
  Digits d;
  d.digits = all.substr(lead);
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  // For "0.00025", point is 1 and lead is 4, giving -4; for "1.5e-7" it is 1 - 1 - 0 - 7 = -7.
  d.exponent = point - 1 - static_cast<int>(lead) + exp10;
  return d;
}

// The digits JavaScript prints for the number, whatever form it prints them in.
Digits shortest_digits(double magnitude) { return decompose(js_number_to_string(magnitude)); }

std::string format(double x, double plain_from) {
  // signbit is used because -0.0 < 0 is false, which would lose the sign of negative zero.
  std::string out = std::signbit(x) ? "-" : "";
  double a = std::fabs(x);
  if (a == 0.0) return out + "0.0";
  Digits d = shortest_digits(a);
  const int k = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  if (a >= plain_from && a < 1e16) {
    if (e >= 0) {
      // No digit falls after the point: 1200 has digits "12" and e = 3, so two zeros are added
      // before ".0".
      if (k <= e + 1) {
        out += d.digits;
        out.append(static_cast<std::size_t>(e + 1 - k), '0');
        out += ".0";
      } else {
        out += d.digits.substr(0, static_cast<std::size_t>(e + 1));
        out += '.';
        out += d.digits.substr(static_cast<std::size_t>(e + 1));
      }
    } else {
      out += "0.";
      out.append(static_cast<std::size_t>(-e - 1), '0');
      out += d.digits;
    }
    return out;
  }
  out += d.digits[0];
  if (k > 1) {
    out += '.';
    out += d.digits.substr(1);
  }
  out += 'e';
  out += std::to_string(e);
  return out;
}

}  // namespace

std::string json_float_text(double x) { return format(x, 1e-5); }

std::string diagnostic_float_text(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  return format(x, 1e-4);
}

std::string plain_float_text(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  std::string out = std::signbit(x) ? "-" : "";
  const double a = std::fabs(x);
  if (a == 0.0) return out + "0";
  const Digits d = shortest_digits(a);
  const int k = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  if (e < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out += d.digits;
  } else if (k <= e + 1) {
    out += d.digits;
    out.append(static_cast<std::size_t>(e + 1 - k), '0');
  } else {
    out += d.digits.substr(0, static_cast<std::size_t>(e + 1));
    out += '.';
    out += d.digits.substr(static_cast<std::size_t>(e + 1));
  }
  return out;
}

}  // namespace vantolin::core
