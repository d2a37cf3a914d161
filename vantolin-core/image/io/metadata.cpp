// Cutting byte ranges out of a file: what the JPEG and WebP profile strippers build on.
#include "vantolin-core/image/io/metadata.h"

namespace vantolin::core {

std::vector<uint8_t> cut_byte_ranges(std::span<const uint8_t> bytes, std::span<const ByteRange> kept) {
  size_t total = 0;
  for (const ByteRange& r : kept) total += r.end - r.start;
  std::vector<uint8_t> out;
  out.reserve(total);
  for (const ByteRange& r : kept) {
    out.insert(out.end(), bytes.begin() + static_cast<ptrdiff_t>(r.start),
               bytes.begin() + static_cast<ptrdiff_t>(r.end));
  }
  return out;
}

}  // namespace vantolin::core
