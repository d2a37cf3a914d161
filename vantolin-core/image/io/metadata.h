// Byte-level metadata of encoded JPEG and WebP files: cutting the ICC profile, the lossless flag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantolin::core {

// A kept range of input bytes, [start, end).
struct ByteRange {
  size_t start = 0;
  size_t end = 0;
};

// True when the file's first image chunk is "VP8L".
bool is_webp_lossless(std::span<const uint8_t> bytes);

// The file without its ICC profile, or nothing when it stays as it is.
std::optional<std::vector<uint8_t>> strip_jpeg_metadata(std::span<const uint8_t> bytes);
std::optional<std::vector<uint8_t>> strip_webp_metadata(std::span<const uint8_t> bytes);

// The kept ranges' bytes one after another.
std::vector<uint8_t> cut_byte_ranges(std::span<const uint8_t> bytes, std::span<const ByteRange> kept);

}  // namespace vantolin::core
