// String.prototype.trim over UTF-8 text.
#include "vantolin-core/quantize/js_trim_adapter.h"

#include <cstdint>

namespace vantolin::core {

namespace {

bool is_js_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Decodes the well-formed sequence starting at `i`; 0 bytes when it is not one.
std::size_t decode_at(std::string_view s, std::size_t i, char32_t& c) {
  const auto b0 = std::uint8_t(s[i]);
  std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) return 0;
  c = len == 1 ? b0 : char32_t(b0 & (0x7F >> len));
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = std::uint8_t(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = c << 6 | (b & 0x3F);
  }
  return len;
}

// The start of the code point that ends at `end` (exclusive); `end` when there is none.
std::size_t start_before(std::string_view s, std::size_t end) {
  std::size_t i = end;
  while (i > 0 && end - i < 4) {
    --i;
    if ((std::uint8_t(s[i]) & 0xC0) != 0x80) return i;
  }
  return end;
}

}  // namespace

std::string_view js_trim(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    char32_t c;
    const std::size_t len = decode_at(s, begin, c);
    if (len == 0 || !is_js_space(c)) break;
    begin += len;
  }
  std::size_t end = s.size();
  while (end > begin) {
    const std::size_t start = start_before(s, end);
    char32_t c;
    if (start == end || start < begin || decode_at(s, start, c) != end - start || !is_js_space(c)) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

}  // namespace vantolin::core
