// The stored-block PNG encoder of exported textures: RGBA rows with filter 0, in a zlib
// stream of uncompressed deflate blocks (RFC 1950 around RFC 1951 block type 00).
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "vantolin-core/model/gltf/write/png.h"
#include "vantolin-core/model/gltf/write/stored_zlib.h"
#include "vantolin-core/image/io/png_common.h"

namespace vantolin::core {

namespace {

// A stored deflate block states its length in 16 bits, so this is the most one can hold.
constexpr std::uint64_t kBlock = 65535;
constexpr std::uint64_t kMaxChunk = 2147483647;

std::string size_text(std::uint32_t width, std::uint32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

void put_be32(std::uint8_t* out, std::uint32_t v) {
  // Highest byte first: 258 becomes 0, 0, 1, 2.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

std::uint32_t adler32_of(std::span<const std::uint8_t> bytes) {
  // The inner call returns Adler-32's starting value, 1, which is also the checksum of empty
  // input.
  return static_cast<std::uint32_t>(adler32_z(adler32_z(0, nullptr, 0), bytes.data(), bytes.size()));
}

}  // namespace

namespace gltf_detail {

std::vector<std::uint8_t> stored_zlib_stream(std::span<const std::uint8_t> raw) {
  const std::uint64_t d = raw.size();
  // Rounds up, but to no less than one, as even an empty stream needs a final block. 70000 bytes
  // give 2 blocks, of 65535 and 4465 bytes.
  const std::uint64_t n = std::max<std::uint64_t>(1, (d + kBlock - 1) / kBlock);
  // The exact size: 2 header bytes, 5 for each block header, the data and 4 of checksum. For 70000
  // bytes that is 70016, and the writes below fill it without further checks.
  std::vector<std::uint8_t> zlib(2 + 5 * n + d + 4);
  std::uint8_t* out = zlib.data();
  *out++ = 0x78;
  *out++ = 0x01;
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint64_t begin = i * kBlock;
    const auto length = static_cast<std::uint16_t>(std::min(kBlock, d - begin));
    // `~` works on a promoted int, so the cast cuts the result back to 16 bits: 4465 gives 61070.
    const auto complement = static_cast<std::uint16_t>(~length);
    *out++ = i + 1 == n ? 1 : 0;  // BFINAL on the last block, BTYPE 00
    *out++ = static_cast<std::uint8_t>(length);
    *out++ = static_cast<std::uint8_t>(length >> 8);
    *out++ = static_cast<std::uint8_t>(complement);
    *out++ = static_cast<std::uint8_t>(complement >> 8);
    if (length) std::memcpy(out, raw.data() + begin, length);
    out += length;
  }
  // The checksum covers the raw bytes, not the block headers around them.
  put_be32(out, adler32_of(raw));
  return zlib;
}

}  // namespace gltf_detail

void write_png_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
  append_png_chunk(out, type, data);
}

Result<std::vector<std::uint8_t>> encode_texture_png(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                     std::uint32_t height) {
  if (width == 0 || height == 0) return fail("a PNG needs a positive size; got " + size_text(width, height));
  // Widened before multiplying, since four times a large width can pass 32 bits.
  const std::uint64_t row = std::uint64_t{width} * 4;
  // Before any product that could pass 64 bits: the one IDAT chunk must fit its length field.
  const unsigned __int128 raw_length = static_cast<unsigned __int128>(height) * (row + 1);
  const unsigned __int128 blocks = (raw_length + kBlock - 1) / kBlock;
  // The same sum as the size in `stored_zlib_stream`, so what passes here fits the chunk; it also
  // keeps the 64-bit products below from overflowing.
  if (2 + 5 * blocks + raw_length + 4 > kMaxChunk) {
    return fail("a PNG chunk holds at most 2147483647 bytes; " + size_text(width, height) + " needs more");
  }
  const std::uint64_t need = row * height;
  if (rgba.size() < need) {
    return fail("encodePng: got " + std::to_string(rgba.size()) + " bytes, need " + std::to_string(need) + " for " +
                size_text(width, height));
  }

  const std::uint64_t d = static_cast<std::uint64_t>(raw_length);
  // Zero-filled, which already sets each row's filter byte. At width 2 a row takes 9 bytes, so
  // pixels are copied to offsets 1, 10 and so on.
  std::vector<std::uint8_t> raw(d);
  for (std::uint64_t y = 0; y < height; ++y) {
    std::memcpy(raw.data() + y * (row + 1) + 1, rgba.data() + y * row, row);
  }

  const std::vector<std::uint8_t> zlib = gltf_detail::stored_zlib_stream(raw);

  // The last three bytes stay zero: deflate compression, the standard filter method and no
  // interlacing.
  std::uint8_t ihdr[13] = {};
  put_be32(ihdr, width);
  put_be32(ihdr + 4, height);
  ihdr[8] = 8;  // bit depth
  ihdr[9] = 6;  // RGBA
  std::vector<std::uint8_t> png(kPngSignature.begin(), kPngSignature.end());
  // Signature 8, IHDR 12 + 13, and 12 bytes of framing each for IDAT and IEND.
  png.reserve(8 + 25 + 12 + zlib.size() + 12);
  write_png_chunk(png, "IHDR", ihdr);
  write_png_chunk(png, "IDAT", zlib);
  write_png_chunk(png, "IEND", {});
  return png;
}

}  // namespace vantolin::core
