// The PNG files of textures embedded in exported glTF models: 8-bit RGBA, no filtering,
// the scanlines in stored (uncompressed) deflate blocks, so the bytes follow from the pixels.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/result.h"

namespace vantolin::core {

// Rows top to bottom, 4 bytes a pixel (R, G, B, A); bytes past width × 4 × height are
// ignored. Refuses an empty size, too few bytes, and an image whose one IDAT chunk would
// pass the 2^31 − 1 bytes a PNG chunk may hold.
Result<std::vector<std::uint8_t>> encode_texture_png(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                     std::uint32_t height);

// Appends one chunk: length, the 4-byte type, the data and the CRC-32 of type and data.
void write_png_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data);

}  // namespace vantolin::core
