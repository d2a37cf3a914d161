// Byte planes: byte j of every fixed-size record together, so bytes of like significance
// lie side by side.
#include "ferrowind/packed.h"

namespace ferrowind {

std::vector<uint8_t> shuffle_bytes(std::span<const uint8_t> bytes, size_t w) {
  if (w <= 1) return {bytes.begin(), bytes.end()};
  const size_t n = bytes.size() / w;
  std::vector<uint8_t> out(n * w);
  for (size_t j = 0; j < w; ++j) {
    uint8_t* plane = out.data() + j * n;
    for (size_t i = 0; i < n; ++i) plane[i] = bytes[i * w + j];
  }
  return out;
}

std::vector<uint8_t> unshuffle_bytes(std::span<const uint8_t> bytes, size_t w) {
  if (w <= 1) return {bytes.begin(), bytes.end()};
  const size_t n = bytes.size() / w;
  std::vector<uint8_t> out(bytes.size());
  for (size_t j = 0; j < w; ++j) {
    const uint8_t* plane = bytes.data() + j * n;
    for (size_t i = 0; i < n; ++i) out[i * w + j] = plane[i];
  }
  return out;
}

}  // namespace ferrowind
