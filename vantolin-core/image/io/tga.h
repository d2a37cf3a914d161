// The TGA reader and writers (true colour and colour-mapped, optionally run-length encoded).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/result.h"

namespace vantolin::core {

// Where the file's first pixel lies.
enum class TgaOrigin : uint8_t { BottomLeft = 0, TopLeft = 1, BottomRight = 2, TopRight = 3 };

// The layout facts of a TGA source.
struct TgaInfo {
  bool rle = false;
  TgaOrigin origin = TgaOrigin::BottomLeft;
  uint8_t image_type = 0;
  uint8_t pixel_depth = 0;
  uint8_t colour_map_entry_bits = 0;  // 0 without a declared colour map
  uint8_t alpha_bits = 0;

  bool operator==(const TgaInfo&) const = default;
};

struct TgaImage {
  std::vector<uint8_t> rgba;  // width × height × 4, top row first, straight alpha
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<std::string> warnings;
  std::optional<std::vector<uint8_t>> palette;  // the adopted colour map, RGBA
  std::optional<std::vector<uint8_t>> indices;  // present exactly with the palette
  TgaInfo info;
};

Result<TgaImage> decode_tga(std::span<const uint8_t> bytes);

// The extension area's attributes type of a TGA 2.0 file, when it has a usable one.
std::optional<uint8_t> tga_attributes_type(std::span<const uint8_t> bytes);

// Empty when both sides are 1–65535.
std::vector<std::string> tga_size_problems(uint32_t width, uint32_t height);

Result<std::vector<uint8_t>> encode_tga(std::span<const uint8_t> rgba, uint32_t width, uint32_t height, bool rle);

Result<std::vector<uint8_t>> encode_tga_colour_mapped(std::span<const uint8_t> indices,
                                                      std::span<const uint8_t> palette, uint32_t width, uint32_t height,
                                                      bool rle);

}  // namespace vantolin::core
