// The ZORB indexed texture format: its records, reader, writer and SDF-plane operations.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/result.h"

namespace zorb {

template <class T>
using Result = vantolin::core::Result<T>;

// Pixel-plane and SDF-plane encodings as stored in the file.
inline constexpr uint8_t kRaw = 0;
inline constexpr uint8_t kBitpacked = 1;
inline constexpr uint8_t kOpstream = 2;

// A distance-field alpha plane: one level per texel, row-major, top row first.
struct SdfPlane {
  std::vector<uint8_t> levels;
  uint8_t bits = 1;  // 1–3 bits per level

  // Nearest-texel resampling by texel centres; `bits` is kept.
  SdfPlane resample_nearest(uint32_t src_width, uint32_t src_height, uint32_t dst_width, uint32_t dst_height) const;
  // The w × h rectangle whose top-left texel is (x, y); positions beyond the levels read 0.
  SdfPlane crop(uint32_t plane_width, uint32_t x, uint32_t y, uint32_t w, uint32_t h) const;

  bool operator==(const SdfPlane&) const = default;
};

// A decoded texture.
struct ZorbImage {
  std::vector<uint8_t> palette;  // RGBA entries; alpha 0 only for the transparent entry
  std::vector<uint8_t> indices;  // one palette index per pixel, row-major
  std::vector<std::string> warnings;
  std::optional<SdfPlane> sdf;
  uint32_t width = 0;
  uint32_t height = 0;
  std::optional<uint8_t> transparent;
  uint8_t encoding = kRaw;  // of the pixel plane

  // The RGBA8 pixels; with an SDF plane the alpha comes from its levels.
  std::vector<uint8_t> to_rgba() const;
};

Result<ZorbImage> decode_zorb(std::span<const uint8_t> bytes);

// Why a texture of this size and palette cannot be written; empty when it can.
std::vector<std::string> zorb_problems(uint32_t width, uint32_t height,
                                       std::optional<std::span<const uint8_t>> palette);

Result<std::vector<uint8_t>> encodeZorb(std::span<const uint8_t> indices, std::span<const uint8_t> palette,
                                        uint32_t width, uint32_t height, const std::optional<SdfPlane>& plane);

}  // namespace zorb
