// The CRC-32 of PNG chunks, through zlib's table-driven crc32.
#include <zlib.h>

#include "vantolin-core/io/png_common.h"

namespace vantolin::core {

uint32_t png_crc(std::span<const uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes lengths as uInt; feed large spans in pieces.
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t piece = std::min<size_t>(bytes.size() - at, 1u << 30);
    crc = crc32(crc, bytes.data() + at, static_cast<uInt>(piece));
    at += piece;
  }
  return static_cast<uint32_t>(crc);
}

}  // namespace vantolin::core
