// Mapping an image to palette indices: plainly, by ordered (Bayer) dither or by error diffusion.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "vantolin-core/image/quantize/metric.h"
#include "vantolin-core/common/settings/dither_settings.h"
#include "vantolin-core/common/settings/palette_settings.h"

namespace vantolin::core {

struct DitherParams {
  double strength = 0.35;
  double alpha_strength = 0.35;  // the pipeline passes `strength` when alpha is linked
  DitherMethod method = DitherMethod::Floyd;
  BayerMatrix matrix = BayerMatrix::S4;
  bool serpentine = true;  // odd rows of error diffusion run right to left
};

// One index per pixel, rows from the top. `pixels` holds width * height * 4 bytes and the
// palette at most 256 entries. With `transparent_key` on, alpha-0 pixels take `transparent_index`.
// `points`, when given, are pixel_points(pixels, space): a caller that matches the same pixels
// again keeps them instead of having every dither encode them anew.
std::vector<std::uint8_t> match_to_palette(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                           std::uint32_t height, std::span<const std::uint8_t> palette,
                                           bool transparent_key, std::uint8_t transparent_index, PaletteSpace space,
                                           double alpha_weight, const DitherParams& params,
                                           std::span<const MetricPoint> points = {});

// Whether match_to_palette reads the pixels' metric points with these parameters (it dithers).
bool match_reads_points(const DitherParams& params);
// The metric point of every pixel (four bytes each) in `space`.
std::vector<MetricPoint> pixel_points(std::span<const std::uint8_t> pixels, PaletteSpace space);

// The mean absolute per-axis difference from each entry to its nearest other entry.
std::array<float, 4> palette_spread(std::span<const std::uint8_t> palette, PaletteSpace space, double alpha_weight);

}  // namespace vantolin::core
