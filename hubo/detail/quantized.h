// The arithmetic of quantised streams that the reader, the helpers and the rebuild share.
#pragma once

#include <cmath>
#include <cstdint>

#include "hubo/stored_mesh.h"

namespace hubo::detail {

// Component k of vertex v, in f64.
inline double dequantize_component(const QuantizedStream& s, uint32_t v, size_t k) {
  return s.values[size_t{v} * s.offset.size() + k] * s.scale[k] + double{s.offset[k]};
}

// The step of a b-bit value stored left-aligned in its container, over a range.
inline double quantized_scale(double range, unsigned bits, unsigned container) {
  return range / (std::ldexp(1.0, static_cast<int>(container - bits)) * (std::ldexp(1.0, static_cast<int>(bits)) - 1));
}

// floor(t * (2^b - 1) + 0.5) clamped to 0..2^b - 1; NaN gives 0.
inline uint32_t quantize_unit(double t, unsigned bits) {
  const double top = std::ldexp(1.0, static_cast<int>(bits)) - 1;
  const double q = std::floor(t * top + 0.5);
  if (!(q > 0)) return 0;
  return q > top ? static_cast<uint32_t>(top) : static_cast<uint32_t>(q);
}

}  // namespace hubo::detail
