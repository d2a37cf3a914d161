// Little-endian field access and CRC-32 shared by the ZIP reader and writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <zlib.h>

namespace vantolin::core::zip_detail {

// Reads and appends the little-endian integers of ZIP headers, and holds the signatures and fixed
// sizes that go with them. The getters check no bounds, so callers first make sure that the two or
// four bytes at the position exist.
inline std::uint16_t get16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

inline std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
  // Each byte is widened before its shift, since a plain int could overflow into its sign bit at
  // 24.
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

inline void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

inline std::uint32_t crc32_of(std::span<const std::uint8_t> bytes) {
  // crc32_z takes a size_t length, where crc32 takes a narrower uInt.
  return static_cast<std::uint32_t>(::crc32_z(0, bytes.data(), bytes.size()));
}

// In the archive the low byte comes first: 50 4B 03 04.
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndRecordSize = 22;

}  // namespace vantolin::core::zip_detail
