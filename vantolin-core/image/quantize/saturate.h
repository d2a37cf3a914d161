// Palette saturation: scaling each entry's OKLab chroma by hue family, kept inside sRGB.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vantolin::core {

struct SaturateParams {
  std::array<double, 6> factors{1, 1, 1, 1, 1, 1};  // red, yellow, green, cyan, blue, magenta
  double saturate = 1;                              // global factor
};

// Same length as `palette`; lightness, hue and alpha kept; transparent entries untouched.
std::vector<std::uint8_t> saturate_palette(std::span<const std::uint8_t> palette, const SaturateParams& params,
                                           bool has_transparent, std::uint32_t transparent_index);

}  // namespace vantolin::core
