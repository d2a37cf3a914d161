// Palette weighting: evenness, chroma bias and the six hue families.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "vantolin-core/image/quantize/histogram.h"

namespace vantolin::core {

// Sector order: red, yellow, green, cyan, blue, magenta.
inline constexpr std::array<std::string_view, 6> kHueSectorNames = {"red",  "yellow", "green",
                                                                    "cyan", "blue",   "magenta"};

struct PaletteWeights {
  std::array<double, 6> hue{1, 1, 1, 1, 1, 1};  // 1 is neutral
  double evenness = 0;                          // 0 is neutral
  double chroma_bias = 0;                       // 0 is neutral
};

struct HueFamily {
  std::string_view name;
  double chroma = 0;
};

// The OKLab hues of pure red, yellow, green, cyan, blue and magenta, ascending, in 0..2π.
const std::array<double, 6>& hue_anchors();
// Smooth interpolation of per-sector values at a hue in 0..2π.
double hue_weight_at(double hue, const std::array<double, 6>& values);
// Reshaped weights (never below 1e-6); the input itself when every weight is neutral.
ColourHistogram weight_histogram(ColourHistogram histogram, const PaletteWeights& weights);
// The hue family nearest to a straight sRGB colour, and its OKLab chroma.
HueFamily hue_anchor_distances(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// OKLab hue (0..2π) and chroma of straight sRGB bytes.
struct HueChroma {
  double hue = 0;
  double chroma = 0;
};
HueChroma oklab_hue_chroma(std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace vantolin::core
