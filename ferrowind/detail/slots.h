// The arithmetic of reading a component slot back, shared by dequantize_components and the
// reader's per-channel loop so that both give the same bits.
#pragma once

#include <cstdint>

namespace ferrowind::detail {

// One slot unit of a component: (max - min) / (2^(16 - b) * (2^b - 1)), both powers in
// double and the division before any multiplication by a slot.
inline double slot_step(float min, float max, uint8_t bits) {
  const double denominator =
      static_cast<double>(uint32_t{1} << (16 - bits)) * static_cast<double>((uint32_t{1} << bits) - 1);
  return (static_cast<double>(max) - static_cast<double>(min)) / denominator;
}

inline float slot_value(uint16_t slot, double step, float min) {
  return static_cast<float>(step * slot + static_cast<double>(min));
}

}  // namespace ferrowind::detail
