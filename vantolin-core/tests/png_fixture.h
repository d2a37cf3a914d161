// Small PNG files built in code for the reader and writer tests.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vantolin-core/image/io/png_common.h"

namespace vantolin::core::testing {

using Bytes = std::vector<uint8_t>;

inline void put32(Bytes& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

inline uint32_t get32(const Bytes& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

inline Bytes zlib(const Bytes& raw, int level = 6) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level);
  out.resize(size);
  return out;
}

// All of `raw` flushed out, but the stream never finished.
inline Bytes zlib_unfinished(const Bytes& raw) {
  z_stream z{};
  deflateInit(&z, 6);
  Bytes out(compressBound(static_cast<uLong>(raw.size())) + 64);
  z.next_in = const_cast<Bytef*>(raw.data());
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_SYNC_FLUSH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline Bytes inflate_all(const Bytes& z) {
  Bytes out(1 << 20);
  uLongf size = static_cast<uLongf>(out.size());
  if (uncompress(out.data(), &size, z.data(), static_cast<uLong>(z.size())) != Z_OK) return {};
  out.resize(size);
  return out;
}

// A PNG under construction: signature, then chunks in the order added.
struct PngBuilder {
  Bytes bytes = Bytes(kPngSignature.begin(), kPngSignature.end());

  PngBuilder& chunk(const std::string& type, const Bytes& data) {
    put32(bytes, static_cast<uint32_t>(data.size()));
    Bytes td(type.begin(), type.end());
    td.insert(td.end(), data.begin(), data.end());
    bytes.insert(bytes.end(), td.begin(), td.end());
    put32(bytes, png_crc(td));
    return *this;
  }
  PngBuilder& ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t colour, uint8_t interlace = 0) {
    Bytes d;
    put32(d, w);
    put32(d, h);
    d.insert(d.end(), {depth, colour, 0, 0, interlace});
    return chunk("IHDR", d);
  }
  // Filtered rows (each with its filter byte), compressed into one IDAT.
  PngBuilder& idat(const Bytes& rows) { return chunk("IDAT", zlib(rows)); }
  PngBuilder& iend() { return chunk("IEND", {}); }
};

// The chunk types of a PNG file in order, with their data.
struct Chunk {
  std::string type;
  Bytes data;
};

inline std::vector<Chunk> chunks_of(const Bytes& png) {
  std::vector<Chunk> out;
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const uint32_t len = get32(png, at);
    out.push_back({std::string(png.begin() + at + 4, png.begin() + at + 8),
                   Bytes(png.begin() + at + 8, png.begin() + at + 8 + len)});
    at += 12 + len;
  }
  return out;
}

}  // namespace vantolin::core::testing
