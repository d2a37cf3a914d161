// What the PNG reader and writers share: the signature, chunks and their CRC, the Paeth predictor.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

namespace vantolin::core {

inline constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};

// CRC-32 of a chunk's type and data (ISO 3309, table-driven).
uint32_t png_crc(std::span<const uint8_t> type_and_data);

// Appends one chunk: the data length (big-endian), the 4-byte type, the data and the CRC.
void append_png_chunk(std::vector<uint8_t>& out, std::string_view type, std::span<const uint8_t> data);

// The PNG Paeth predictor: left, then above, then upper-left on ties.
inline uint8_t paeth(uint8_t left, uint8_t above, uint8_t upper_left) {
  const int p = int{left} + int{above} - int{upper_left};
  const int pa = std::abs(p - left);
  const int pb = std::abs(p - above);
  const int pc = std::abs(p - upper_left);
  if (pa <= pb && pa <= pc) return left;
  if (pb <= pc) return above;
  return upper_left;
}

}  // namespace vantolin::core
