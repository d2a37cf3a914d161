// Cutting a supplied (fixed or imported) palette down to the entry budget.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vantolin-core/image/quantize/palette.h"

namespace vantolin::core {

struct SuppliedPaletteParams {
  std::vector<std::uint8_t> locked;  // four bytes per locked colour
  double size = 256;
  double alpha_weight = 0.5;
  PaletteMethod method = PaletteMethod::Variance;
  PaletteSpace space = PaletteSpace::Oklab;
  bool binary = false;  // Binary alpha mode: keep the first fully transparent entry
};

// Only supplied colours, never added or moved. No pixels (width or height 0) means no usage.
// colour_count and coarse are left 0 and false.
BuiltPalette reduce_supplied_palette(std::span<const std::uint8_t> supplied, std::span<const std::uint8_t> pixels,
                                     std::uint32_t width, std::uint32_t height, const SuppliedPaletteParams& params);

// For each locked colour in order, the lowest index of the entry holding it exactly.
std::vector<std::uint32_t> locked_palette_indices(std::span<const std::uint8_t> palette,
                                                  std::span<const std::uint8_t> locked);

}  // namespace vantolin::core
