// Triangle indices as zigzag-coded LEB128 varints of the step from the index before.
#include <algorithm>
#include <string>

#include "hubo/read.h"
#include "hubo/write.h"

namespace hubo {

using vantolin::core::fail;

std::vector<uint8_t> encode_indices(std::span<const uint32_t> indices) {
  std::vector<uint8_t> out;
  out.reserve(indices.size() + indices.size() / 2);
  uint32_t previous = 0;
  for (const uint32_t index : indices) {
    const uint32_t delta = index - previous;  // wraps: a signed 32-bit step
    uint32_t z = (delta << 1) ^ static_cast<uint32_t>(static_cast<int32_t>(delta) >> 31);
    while (z > 127) {
      out.push_back(static_cast<uint8_t>((z & 127) | 128));
      z >>= 7;
    }
    out.push_back(static_cast<uint8_t>(z));
    previous = index;
  }
  return out;
}

Result<std::vector<uint32_t>> decode_indices(std::span<const uint8_t> data, uint32_t count) {
  std::vector<uint32_t> out;
  // Each index takes at least one byte, so a claimed count never sizes more than the data.
  out.reserve(std::min<size_t>(count, data.size()));
  size_t pos = 0;
  int64_t s = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t z = 0;
    for (int byte = 0;; ++byte) {
      if (pos == data.size()) return fail("indices: the varints end early");
      const uint8_t b = data[pos++];
      if (byte == 4) {
        if (b & 0x80) {
          return fail(pos == data.size() ? "indices: the varints end early"
                                         : "indices: a varint longer than five bytes");
        }
        z |= uint32_t{b & 0x0Fu} << 28;
        break;
      }
      z |= uint32_t{b & 0x7Fu} << (7 * byte);
      if (!(b & 0x80)) break;
    }
    s += static_cast<int32_t>((z >> 1) ^ (0u - (z & 1)));
    if (s < 0 || s > 0xFFFFFFFFll) return fail("indices: index " + std::to_string(s) + " out of range");
    out.push_back(static_cast<uint32_t>(s));
  }
  if (pos != data.size()) {
    return fail("indices: " + std::to_string(data.size() - pos) + " byte(s) after the last index");
  }
  return out;
}

}  // namespace hubo
