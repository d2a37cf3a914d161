// The PNG writers: 8-bit RGBA, indexed and greyscale files, one IDAT, never interlaced.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/result.h"

namespace vantolin::core {

// `level` is the zlib level; values above 9 are used as 9.
Result<std::vector<uint8_t>> encodeRgba8(std::span<const uint8_t> rgba, uint32_t width, uint32_t height, uint8_t level);

// Samples are 16-bit; with `sixteen_bit` false each must fit 8 bits.
Result<std::vector<uint8_t>> encodeGrey(std::span<const uint16_t> samples, uint32_t width, uint32_t height,
                                        bool sixteen_bit, uint8_t level);

// The palette is RGBA, 1–256 entries; indices past it are written as 0.
Result<std::vector<uint8_t>> encodeIndexed(std::span<const uint8_t> indices, std::span<const uint8_t> palette,
                                           uint32_t width, uint32_t height, uint8_t level);

}  // namespace vantolin::core
