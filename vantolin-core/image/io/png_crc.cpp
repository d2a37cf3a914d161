// PNG chunks and their CRC-32, through zlib's table-driven crc32.
#include <zlib.h>

#include "vantolin-core/image/io/png_common.h"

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

void append_png_chunk(std::vector<uint8_t>& out, std::string_view type, std::span<const uint8_t> data) {
  auto put32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
  };
  put32(static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  put32(png_crc(std::span<const uint8_t>(out).subspan(start)));
}

}  // namespace vantolin::core
