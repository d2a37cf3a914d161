// Range quantisation of numeric components to 1..16 bits, kept in the top bits of a u16.
#include <cmath>

#include "ferrowind/quant.h"

namespace ferrowind {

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

Numbers dequantize_components(std::span<const uint8_t> slots, size_t first, size_t last,
                              std::span<const float> mins, std::span<const float> maxs,
                              uint8_t bits) {
  // Both powers in double, divided before the multiplication by the slot, so that a
  // component whose minimum equals its maximum reads back exactly.
  const double denominator = std::ldexp(1.0, 16 - bits) * (std::ldexp(1.0, bits) - 1);
  std::array<float, Numbers::kInline> small{};
  std::vector<float> large;
  float* out = small.data();
  if (last - first > Numbers::kInline) {
    large.resize(last - first);
    out = large.data();
  }
  for (size_t c = first; c < last; ++c) {
    const double s = slots[2 * c] | (slots[2 * c + 1] << 8);
    const double lo = mins[c];
    const double hi = maxs[c];
    out[c - first] = static_cast<float>((hi - lo) / denominator * s + lo);
  }
  return Numbers(std::span<const float>(out, last - first));
}

}  // namespace ferrowind
