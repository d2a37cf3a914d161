// Access to the high and low 32-bit words of doubles, as the fdlibm algorithms work on them.
#pragma once

#include <bit>
#include <cstdint>

namespace vantolin::core::jsmath_detail {

inline std::int32_t high_word(double x) { return static_cast<std::int32_t>(std::bit_cast<std::uint64_t>(x) >> 32); }

inline std::uint32_t low_word(double x) { return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(x)); }

inline double from_words(std::uint32_t high, std::uint32_t low) {
  return std::bit_cast<double>((static_cast<std::uint64_t>(high) << 32) | low);
}

inline double with_high_word(double x, std::uint32_t high) { return from_words(high, low_word(x)); }

inline double with_low_word(double x, std::uint32_t low) {
  return from_words(static_cast<std::uint32_t>(high_word(x)), low);
}

// The canonical quiet NaN.
inline double quiet_nan() { return std::bit_cast<double>(std::uint64_t{0x7ff8000000000000}); }

}  // namespace vantolin::core::jsmath_detail
