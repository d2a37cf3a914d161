// The PNG reader: non-interlaced PNG files to straight-alpha 8-bit RGBA.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/result.h"

namespace vantolin::core {

struct PngImage {
  std::vector<uint8_t> rgba;  // width × height × 4, rows top to bottom
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t colour_type = 0;                      // as in IHDR
  uint8_t bit_depth = 0;                        // as in IHDR
  std::optional<std::vector<uint8_t>> palette;  // indexed only: RGBA per PLTE entry
  std::optional<std::vector<uint8_t>> indices;  // indexed only: one per pixel
  std::vector<std::string> colour_chunks;       // "iCCP", "gAMA", "cHRM", "sRGB" as met
  std::vector<std::string> warnings;
};

Result<PngImage> decode_png(std::span<const uint8_t> bytes);

}  // namespace vantolin::core
