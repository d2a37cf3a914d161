// HUBO helpers for cooking and the preview: image sniffing, normal bits and decoding.
#include "hubo/helpers.h"

#include <cassert>
#include <cmath>
#include <numbers>

#include "hubo/detail/quantized.h"

namespace hubo {

// Turns stored HUBO data into plain values for cooking and the preview: an image's kind from its
// leading bytes, a bit count from an angle, and doubles or 32-bit indices from packed streams.
// Every quantised component goes through detail::dequantize_component. The functions keep no state
// of their own; a walk over positions keeps its place in the caller's DequantizedPositions.
uint8_t sniff_image_kind(std::span<const uint8_t> b) {
  if (b.size() >= 4 && b[0] == 0x89 && b[1] == 0x50 && b[2] == 0x4E && b[3] == 0x47) return kImagePng;
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return kImageJpeg;
  if (b.size() >= 12 && b[0] == 'R' && b[1] == 'I' && b[2] == 'F' && b[3] == 'F' && b[8] == 'W' && b[9] == 'E' &&
      b[10] == 'B' && b[11] == 'P') {
    return kImageWebp;
  }
  return kImageUnknown;
}

uint8_t rotation_bits_for_degrees(float tolerance_degrees) {
  const double a = double{tolerance_degrees} * std::numbers::pi / 180;
  // Tries bit counts upwards, so the first hit is the smallest. For 1 degree a is about 0.01745: 7
  // bits give 4.3 / 127 = 0.0339, too coarse, and 8 give 4.3 / 255 = 0.0169, so the result is 8.
  // Zero, negative and NaN tolerances match nothing and get 16.
  for (int b = 1; b <= 15; ++b) {
    if (a >= 4.3 / (std::ldexp(1.0, b) - 1)) return static_cast<uint8_t>(b);
  }
  return 16;
}

std::vector<double> dequantize_vertex(const QuantizedStream& stream, uint32_t v) {
  assert((size_t{v} + 1) * stream.offset.size() <= stream.values.size());
  std::vector<double> out(stream.offset.size());
  for (size_t k = 0; k < out.size(); ++k) out[k] = detail::dequantize_component(stream, v, k);
  return out;
}

std::array<double, 3> hubo_vertex_position(const PositionStream& positions, uint32_t v) {
  if (const auto* f = std::get_if<FloatPositions>(&positions)) {
    const float* p = f->values.data() + size_t{v} * 3;
    return {p[0], p[1], p[2]};
  }
  const auto& q = std::get<QuantizedStream>(positions);
  return {detail::dequantize_component(q, v, 0), detail::dequantize_component(q, v, 1),
          detail::dequantize_component(q, v, 2)};
}

std::vector<uint32_t> hubo_indices_u32(const MeshIndices& indices) {
  if (const auto* wide = std::get_if<MeshIndices::U32>(&indices.values)) return *wide;
  const auto& narrow = std::get<MeshIndices::U16>(indices.values);
  return std::vector<uint32_t>(narrow.begin(), narrow.end());
}

std::optional<double> dequantized_positions_next(DequantizedPositions& it) {
  // An empty offset must stop here: component would be 1 after its first increment, never equal to
  // a size of 0, and vertex would not advance.
  if (it.stream == nullptr || it.vertex >= it.vertex_count || it.stream->offset.empty()) return std::nullopt;
  const double value = detail::dequantize_component(*it.stream, it.vertex, it.component);
  if (++it.component == it.stream->offset.size()) {
    it.component = 0;
    ++it.vertex;
  }
  return value;
}

}  // namespace hubo
