// Reading and packing the chunks of a binary glTF (.glb) file.
#include <cstring>
#include <string>

#include "vantolin-core/model/gltf/document/glb.h"

namespace vantolin::core {

namespace {

// The tags are written as little-endian numbers to match `u32_at` and `put_u32`: the low byte 0x67
// is the first in the file, the letter "g".
constexpr std::uint32_t kMagic = 0x46546C67;      // "glTF"
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
constexpr std::uint32_t kBinChunk = 0x004E4942;   // "BIN\0"

// Reads four bytes without a bounds check; the caller must know that offset + 4 is within the
// span. Each byte is widened to an unsigned 32-bit value before shifting, so that a high top byte
// does not run into the sign bit of an int.
std::uint32_t u32_at(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// Returns the position after the four bytes, so that calls can be chained in file order.
std::uint8_t* put_u32(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) *out++ = static_cast<std::uint8_t>(v >> (8 * i));
  return out;
}

// Rounds up to a multiple of four, as chunks must be aligned: 5 becomes 8, while 8 stays 8 and 0
// stays 0.
std::uint64_t padded(std::uint64_t n) { return (n + 3) & ~std::uint64_t{3}; }

// The file header, the JSON chunk and, for a binary buffer, the BIN chunk's header; the end.
std::uint8_t* put_head(std::uint8_t* p, std::span<const std::uint8_t> json, std::uint64_t total,
                       std::uint64_t bin_size) {
  // The space at p must hold 20 bytes, the padded JSON and, with a binary buffer, 8 more. The
  // narrowing casts below lose nothing because callers first pass the sizes through `glb_total`.
  const std::uint64_t json_chunk = padded(json.size());
  p = put_u32(p, kMagic);
  p = put_u32(p, 2);
  p = put_u32(p, static_cast<std::uint32_t>(total));
  p = put_u32(p, static_cast<std::uint32_t>(json_chunk));
  p = put_u32(p, kJsonChunk);
  // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!json.empty()) std::memcpy(p, json.data(), json.size());
  std::memset(p + json.size(), ' ', json_chunk - json.size());
  p += json_chunk;
  if (bin_size != 0) {
    p = put_u32(p, static_cast<std::uint32_t>(padded(bin_size)));
    p = put_u32(p, kBinChunk);
  }
  return p;
}

Result<std::uint64_t> glb_total(std::uint64_t json_size, std::uint64_t bin_size) {
  // The 20 is the 12-byte file header plus the 8-byte JSON chunk header. JSON of 5 bytes and a
  // buffer of 6 give 20 + 8 + 8 + 8 = 44; without the buffer it is 28.
  const std::uint64_t total = 20 + padded(json_size) + (bin_size == 0 ? 0 : 8 + padded(bin_size));
  if (total > 0xFFFFFFFFu) {
    return fail("The GLB would be " + std::to_string(total) + " bytes; a GLB file holds less than 4 GiB.");
  }
  return total;
}

}  // namespace

Result<GlbChunks> read_glb_container(std::span<const std::uint8_t> file) {
  // Every sum is taken in 64 bits, so no length field can wrap it.
  const std::uint64_t length = file.size();
  // The length test has to come first, since the two reads after it touch bytes 0 to 7.
  if (length < 12 || u32_at(file, 0) != kMagic || u32_at(file, 4) != 2) return fail("Invalid glTF 2.0 binary.");
  if (length < 20) return fail("GLB truncated: no room for the JSON chunk's header.");
  if (u32_at(file, 16) != kJsonChunk) return fail("Missing required GLB JSON chunk.");
  const std::uint64_t json_length = u32_at(file, 12);
  if (json_length + 20 > length) {
    return fail("GLB truncated: the JSON chunk says " + std::to_string(json_length) + " bytes and " +
                std::to_string(length - 20) + " are left.");
  }
  GlbChunks chunks{.json = file.subspan(20, json_length)};
  const std::uint64_t bin_header = 20 + json_length;
  // Too few bytes for another header, or a chunk of another type, is no error: the result then has
  // JSON only. The length test again guards the read behind it.
  if (length < bin_header + 8 || u32_at(file, bin_header + 4) != kBinChunk) return chunks;
  const std::uint64_t bin_length = u32_at(file, bin_header);
  const std::uint64_t left = length - (bin_header + 8);
  if (bin_length > left) {
    return fail("GLB truncated: the BIN chunk says " + std::to_string(bin_length) + " bytes and " +
                std::to_string(left) + " are left.");
  }
  // The view has the length stated in the chunk header, so any padding counted there is part of
  // it.
  chunks.bin = file.subspan(bin_header + 8, bin_length);
  return chunks;
}

Result<std::vector<std::uint8_t>> pack_glb(std::span<const std::uint8_t> json, std::span<const std::uint8_t> bin) {
  const std::span<const std::uint8_t> pieces[] = {bin};
  return pack_glb_pieces(json, pieces);
}

Result<std::vector<std::uint8_t>> pack_glb_pieces(std::span<const std::uint8_t> json,
                                                  std::span<const std::span<const std::uint8_t>> bin) {
  std::uint64_t bin_size = 0;
  for (const auto& piece : bin) bin_size += piece.size();
  // The size is settled before anything is allocated, so an oversized request fails without
  // claiming the memory.
  const auto counted = glb_total(json.size(), bin_size);
  if (!counted) return fail(counted.error());
  const std::uint64_t total = *counted;
  std::vector<std::uint8_t> out(total);
  std::uint8_t* p = put_head(out.data(), json, total, bin_size);
  if (bin_size != 0) {
    for (const auto& piece : bin) {
      if (!piece.empty()) std::memcpy(p, piece.data(), piece.size());
      p += piece.size();
    }
    // The padding zeros are already there.
  }
  return out;
}

Result<std::vector<std::uint8_t>> pack_glb_around(std::span<const std::uint8_t> json, std::vector<std::uint8_t> bin) {
  const std::uint64_t bin_size = bin.size();
  const auto total = glb_total(json.size(), bin_size);
  if (!total) return fail(total.error());
  // Padding goes on while the buffer still starts at zero. `bin_size` was taken before this, so it
  // still tells an empty buffer from a filled one below.
  bin.resize(padded(bin_size), 0);
  // This must agree with the sum in `glb_total` and with what `put_head` writes. For JSON of 5
  // bytes and a buffer of 6 it is 20 + 8 + 8 = 36, and the 8 padded bytes behind it complete the
  // total of 44.
  const std::uint64_t head = 20 + padded(json.size()) + (bin_size == 0 ? 0 : 8);
  bin.insert(bin.begin(), head, 0);
  put_head(bin.data(), json, *total, bin_size);
  return bin;
}

}  // namespace vantolin::core
