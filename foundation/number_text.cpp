// JavaScript number texts (Number toString and toFixed) and byte-size texts.
#include "foundation/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace vantolin::core {
namespace {

// A positive finite number as significant digits d1...dk and the exponent e of d1.
struct Decimal {
  // Holds neither sign nor point: 123.456 is "123456" with exponent 2.
  std::string digits;
  int exponent = 0;
};

// Splits to_chars' scientific text "d[.ddd]e±x" into digits and exponent.
Decimal split_scientific(std::string_view text) {
  Decimal out;
  std::size_t e = text.find('e');
  for (char c : text.substr(0, e)) {
    if (c != '.') out.digits.push_back(c);
  }
  std::string_view exp = text.substr(e + 1);
  bool negative = exp.front() == '-';
  // from_chars takes no leading '+', so the sign is stripped here and applied below: "-07" is read
  // as 7 and becomes -7.
  if (exp.front() == '-' || exp.front() == '+') exp.remove_prefix(1);
  std::from_chars(exp.data(), exp.data() + exp.size(), out.exponent);
  if (negative) out.exponent = -out.exponent;
  return out;
}

// Shortest round-trip digits, preferring the correctly rounded string of the same length.
Decimal shortest_decimal(double a) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
  Decimal shortest = split_scientific(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
  int k = static_cast<int>(shortest.digits.size());

  char buf2[64];
  // k - 1 decimals after the leading digit ask for k digits again, now rounded from the exact
  // value. That text is used only if it reads back as the same double; otherwise the shortest one
  // stands.
  auto res2 = std::to_chars(buf2, buf2 + sizeof buf2, a, std::chars_format::scientific, k - 1);
  double back = 0;
  auto parsed = std::from_chars(buf2, res2.ptr, back);
  if (parsed.ec == std::errc() && back == a) {
    return split_scientific(std::string_view(buf2, static_cast<std::size_t>(res2.ptr - buf2)));
  }
  return shortest;
}

}  // namespace

std::string fixed_text(double x, std::uint32_t decimals) {
  // 309 integer digits at most, a sign and a point.
  std::string buf(320 + static_cast<std::size_t>(decimals), '\0');
  auto res =
      std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, static_cast<int>(decimals));
  // to_chars writes no terminator and reports its end in ptr, so the unused zero bytes are cut
  // off.
  buf.resize(static_cast<std::size_t>(res.ptr - buf.data()));
  return buf;
}

std::string js_number_to_string(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  // Negative zero compares equal to 0 and loses its sign here.
  if (x == 0) return "0";

  Decimal dec = shortest_decimal(std::fabs(x));
  const std::string& digits = dec.digits;
  const int k = static_cast<int>(digits.size());
  const int e = dec.exponent;
  // n is the number of digits before the point when positive: 123.456 has k = 6, e = 2 and n = 3.
  const int n = e + 1;

  std::string out;
  if (x < 0) out.push_back('-');
  // Whole numbers below 1e21: 1e20 has k = 1 and n = 21, so twenty zeros follow the 1.
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 <= e && e <= 20) {
    // Here k > n, so the point falls inside the digits and both parts are non-empty.
    out.append(digits, 0, static_cast<std::size_t>(n));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(n));
  } else if (e >= 21 || e <= -7) {
    out.push_back(digits[0]);
    if (k > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('e');
    out.push_back(e >= 0 ? '+' : '-');
    out += std::to_string(e >= 0 ? e : -e);
  } else {
    out += "0.";
    // Here e lies between -6 and -1, which means zero to five zeros: 0.000001 has n = -5 and gets
    // five.
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  }
  return out;
}

std::string js_to_fixed(double x, std::uint32_t d) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  d = std::min(d, kJsToFixedMaxDigits);

  std::string a = fixed_text(x, d);
  // Forty further decimals show what follows the rounding place. Taking them from the absolute
  // value keeps a sign out of the digits that the carry below walks through.
  std::string b = fixed_text(std::fabs(x), d + 40);
  std::size_t point = b.find('.');
  std::string_view rest = std::string_view(b).substr(point + 1 + d);
  // A tie reads as 5 and then 39 zeros. 0.125 with d = 2 is one; 1.005 is stored slightly below
  // its decimal text and is not.
  bool tie = rest.size() == 40 && rest[0] == '5' && rest.substr(1).find_first_not_of('0') == std::string_view::npos;
  if (!tie) return a;

  // Exact tie at the rounding place: away from zero.
  std::string digits = b.substr(0, point) + b.substr(point + 1, d);
  // Adds one at the last kept place: trailing nines turn to zeros and the digit before them grows.
  // When all are nines, i reaches 0 and a 1 goes in front, as for 9.5 with d = 0, where "9"
  // becomes "10".
  std::size_t i = digits.size();
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i == 0) {
    digits.insert(digits.begin(), '1');
  } else {
    ++digits[i - 1];
  }
  std::string out;
  if (x < 0) out.push_back('-');
  // The point is placed by counting d from the end, because the carry may have added a digit in
  // front.
  out.append(digits, 0, digits.size() - d);
  if (d > 0) {
    out.push_back('.');
    out.append(digits, digits.size() - d);
  }
  return out;
}

std::string format_thousands(std::uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left, this one included, are a multiple of three: in 1234567
    // before the 2 and the 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string format_byte_size(std::uint64_t n) {
  if (n < 1024) return std::to_string(n) + " B";
  // Scaling by a power of two adds no rounding error, so 1280 is exactly 1.25 and the tie gives
  // "1.3 KB". The unit is chosen before rounding: 1048575 gives "1024.0 KB".
  if (n < 1048576) return js_to_fixed(static_cast<double>(n) * 0x1p-10, 1) + " KB";
  return js_to_fixed(static_cast<double>(n) * 0x1p-20, 2) + " MB";
}

std::string format_byte_size_grouped(std::uint64_t n) {
  if (n < 1024) return format_thousands(n) + " B";
  if (n < 1048576) return fixed_text(static_cast<double>(n) * 0x1p-10, 1) + " KB";
  return fixed_text(static_cast<double>(n) * 0x1p-20, 2) + " MB";
}

}  // namespace vantolin::core
