// Texture mip chains made on the processor, averaged in linear light.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vantolin::ui {

// Linear light of each sRGB byte, as f32.
const std::array<float, 256>& srgb_to_linear_table();

// The sRGB byte of a linear value in 0..1, exactly as 255 × the sRGB curve (f32) rounded half away
// from zero, found in a table of the 255 thresholds between bytes rather than by a power per texel.
std::uint8_t linear_to_srgb_byte(float linear);

struct MipLevel {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Half the size (at least 1), each pixel the average of a 2 × 2 block (edges repeated): colour in
// linear light through `table`, alpha as it is.
MipLevel downsample_mip(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                        const std::array<float, 256>& table);

// The levels a texture is uploaded with: the pixels (a 1 × 1 white pixel for a zero size or a wrong
// byte count, then without mipmaps), halved until both sides fit `largest_side`, then with
// `mipmaps` every half down to 1 × 1.
std::vector<MipLevel> texture_levels(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                     bool mipmaps, std::uint32_t largest_side);

}  // namespace vantolin::ui
