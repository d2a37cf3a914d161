// The ordered and error-diffusion passes behind match_to_palette.
#pragma once

#include <cstdint>
#include <span>

#include "vantolin-core/image/dither/dither.h"
#include "vantolin-core/image/quantize/matcher.h"

namespace vantolin::core {

struct DitherImage {
  std::span<const std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool transparent_key = false;
  std::uint8_t transparent_index = 0;
  std::span<const MetricPoint> points;  // the pixels' own, when the caller keeps them
};

// s and sa are the clamped colour and alpha strengths; `out` has one byte per pixel.
void ordered_dither(const DitherImage& image, const PaletteMatcher& matcher, std::span<const std::uint8_t> palette,
                    PaletteSpace space, double alpha_weight, BayerMatrix matrix, double s, double sa,
                    std::span<std::uint8_t> out);
void diffuse_error(const DitherImage& image, const PaletteMatcher& matcher, PaletteSpace space, DitherMethod method,
                   bool serpentine, double s, double sa, std::span<std::uint8_t> out);

}  // namespace vantolin::core
