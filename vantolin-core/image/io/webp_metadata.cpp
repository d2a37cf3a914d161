// The WebP container walk: removing "ICCP" chunks and telling lossless files apart.
#include <algorithm>
#include <cstring>

#include "vantolin-core/image/io/metadata.h"

namespace vantolin::core {
namespace {

uint64_t le32(const uint8_t* p) {
  return uint64_t{p[0]} | (uint64_t{p[1]} << 8) | (uint64_t{p[2]} << 16) | (uint64_t{p[3]} << 24);
}

bool tag_is(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// A chunk's whole extent: header, content and the padding byte of an odd size.
uint64_t extent(const uint8_t* chunk) {
  const uint64_t size = le32(chunk + 4);
  return 8 + size + (size & 1);
}

}  // namespace

bool is_webp_lossless(std::span<const uint8_t> b) {
  if (b.size() < 20) return false;
  uint64_t at = 12;
  while (at + 8 <= b.size()) {
    if (tag_is(b.data() + at, "VP8L")) return true;
    if (tag_is(b.data() + at, "VP8 ")) return false;
    at += extent(b.data() + at);
  }
  return false;
}

std::optional<std::vector<uint8_t>> strip_webp_metadata(std::span<const uint8_t> b) {
  if (b.size() < 12 || !tag_is(b.data(), "RIFF") || !tag_is(b.data() + 8, "WEBP")) return std::nullopt;
  std::vector<ByteRange> kept = {{0, 12}};
  std::optional<size_t> vp8x_out;  // where the kept VP8X chunk lands in the output
  size_t out_length = 12;
  bool dropped = false;
  uint64_t at = 12;
  while (at + 8 <= b.size()) {
    const uint64_t end = std::min<uint64_t>(at + extent(b.data() + at), b.size());
    if (tag_is(b.data() + at, "ICCP")) {
      dropped = true;
    } else {
      if (tag_is(b.data() + at, "VP8X") && end - at > 8) vp8x_out = out_length;
      kept.push_back({static_cast<size_t>(at), static_cast<size_t>(end)});
      out_length += static_cast<size_t>(end - at);
    }
    at = end;
  }
  if (!dropped) return std::nullopt;
  std::vector<uint8_t> out = cut_byte_ranges(b, kept);
  const uint64_t riff = out.size() - 8;
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
  if (vp8x_out) out[*vp8x_out + 8] &= static_cast<uint8_t>(~0x20);
  return out;
}

}  // namespace vantolin::core
