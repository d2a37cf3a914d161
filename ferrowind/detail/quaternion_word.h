// Unpacking a smallest-three rotation from its little-endian word, inline so that the reader's
// per-key loop and unpack_quaternion share one arithmetic.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace ferrowind::detail {

inline std::array<double, 4> unpack_quaternion_word(uint64_t u, uint8_t bits) {
  constexpr double kRootTwo = 1.4142135623730951;
  constexpr double kHalfRoot = 0.7071067811865476;
  const uint32_t mask = static_cast<uint32_t>((uint64_t{1} << (bits & 31)) - 1);
  const double step = kRootTwo / mask;
  auto stored = [&](unsigned position) {
    const uint64_t field = position < 64 ? (u >> position) & mask : 0;
    return static_cast<double>(field) * step + (-kHalfRoot);
  };
  // The three stored components in ascending index order, then the dropped one from the
  // unit length; named values rather than an indexed array keep the reader's loop fast.
  const double a = stored(2), b = stored(2 + bits), c = stored(2 + 2 * bits);
  const double sum = ((a * a) + b * b) + c * c;
  const double d = std::sqrt(std::max(1 - sum, 0.0));
  switch (u & 3) {
    case 0: return {d, a, b, c};
    case 1: return {a, d, b, c};
    case 2: return {a, b, d, c};
    default: return {a, b, c, d};
  }
}

}  // namespace ferrowind::detail
