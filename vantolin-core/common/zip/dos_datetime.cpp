// MS-DOS time and date fields of ZIP entries, from a date and time text.
#include <cstdint>
#include <optional>
#include <string_view>

#include "vantolin-core/common/zip/zip.h"

namespace vantolin::core {
namespace {

bool on_char_boundary(std::string_view text, std::size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// An unsigned decimal field at fixed byte positions; a single leading "+" is accepted.
std::optional<std::uint32_t> field(std::string_view text, std::size_t from, std::size_t to) {
  if (!on_char_boundary(text, from) || !on_char_boundary(text, to)) return std::nullopt;
  std::string_view digits = text.substr(from, to - from);
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

}  // namespace

DosDateTime dos_datetime_from_text(std::string_view text) {
  const DosDateTime fallback;  // 1980-01-01 00:00:00
  if (text.size() < 19) return fallback;
  const auto year = field(text, 0, 4), month = field(text, 5, 7), day = field(text, 8, 10);
  const auto hour = field(text, 11, 13), minute = field(text, 14, 16), second = field(text, 17, 19);
  if (!year || !month || !day || !hour || !minute || !second || *year < 1980) return fallback;
  // Fields beyond their DOS ranges wrap as 16-bit values; the clock's own text never has them.
  return DosDateTime{static_cast<std::uint16_t>(*hour * 2048 + *minute * 32 + *second / 2),
                     static_cast<std::uint16_t>((*year - 1980) * 512 + *month * 32 + *day)};
}

}  // namespace vantolin::core
