// Range quantisation of numeric components to 1..16 bits, kept in the top bits of a u16.
#include <cmath>

#include "ferrowind/detail/slots.h"
#include "ferrowind/quant.h"

namespace ferrowind {

// With v = 0.5 over 0..1 at 8 bits, 0.5 * 255 + 0.5 = 128, shifted left by 8 to slot 32768.
// Working in double keeps the range of two finite floats from overflowing.
uint16_t quantize_component(float v, float min, float max, uint8_t bits) {
  if (bits == 0 || bits > 16) return 0;
  const double range = static_cast<double>(max) - static_cast<double>(min);
  const double top = static_cast<double>((1u << bits) - 1);
  double q = 0;
  if (range > 0 && std::isfinite(range)) {
    q = std::floor((static_cast<double>(v) - static_cast<double>(min)) / range * top + 0.5);
    if (!(q >= 0)) q = 0;  // also NaN
    if (q > top) q = top;
  }
  return static_cast<uint16_t>(static_cast<uint32_t>(q) << (16 - bits));
}

// Reads the range [first, last) but returns it from index 0. Slot 32768 at 8 bits over 0..1 gives
// 32768 / (256 * 255), about 0.502.
Numbers dequantize_components(std::span<const uint8_t> slots, size_t first, size_t last, std::span<const float> mins,
                              std::span<const float> maxs, uint8_t bits) {
  Numbers out;
  out.resize(last - first);
  for (size_t c = first; c < last; ++c) {
    const auto s = static_cast<uint16_t>(slots[2 * c] | (slots[2 * c + 1] << 8));
    out[c - first] = detail::slot_value(s, detail::slot_step(mins[c], maxs[c], bits), mins[c]);
  }
  return out;
}

}  // namespace ferrowind
