// Removing the ICC profile (APP2 "ICC_PROFILE" segments) from an encoded JPEG.
#include <cstring>

#include "vantolin-core/image/io/metadata.h"

namespace vantolin::core {

std::optional<std::vector<uint8_t>> strip_jpeg_metadata(std::span<const uint8_t> b) {
  if (b.size() < 4 || b[0] != 0xff || b[1] != 0xd8) return std::nullopt;
  std::vector<ByteRange> kept = {{0, 2}};
  bool dropped = false;
  size_t at = 2;
  while (b.size() - at >= 4 && b[at] == 0xff && b[at + 1] != 0xda) {
    const size_t length = (size_t{b[at + 2]} << 8) | b[at + 3];
    // The length counts its own two bytes: less is no segment, and the walk ends there.
    if (length < 2 || length + 2 > b.size() - at) break;
    // The profile's name must lie inside this segment, not in the bytes after it.
    const bool icc = b[at + 1] == 0xe2 && length - 2 >= 12 && std::memcmp(b.data() + at + 4, "ICC_PROFILE\0", 12) == 0;
    if (icc) dropped = true;
    else kept.push_back({at, at + 2 + length});
    at += 2 + length;
  }
  if (!dropped) return std::nullopt;
  kept.push_back({at, b.size()});
  return cut_byte_ranges(b, kept);
}

}  // namespace vantolin::core
