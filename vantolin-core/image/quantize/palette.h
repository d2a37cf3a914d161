// The automatic palette of one image, and the finishing steps every palette shares.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vantolin-core/common/settings/palette_settings.h"
#include "vantolin-core/image/quantize/weight.h"

namespace vantolin::core {

struct QuantizeParams {
  std::optional<PaletteWeights> weights;
  std::vector<std::uint8_t> locked;  // four bytes per locked colour
  double size = 256;                 // entries, the transparent entry included
  double alpha_weight = 0.5;
  PaletteMethod method = PaletteMethod::Variance;
  PaletteSpace space = PaletteSpace::Oklab;
  bool refine = false;
  bool reserve_transparent = false;  // Binary alpha mode: every alpha is 0 or 255
};

struct BuiltPalette {
  std::vector<std::uint8_t> palette;  // four bytes per entry, final order
  bool has_transparent = false;
  std::uint32_t transparent_index = 0;  // meaningful only with has_transparent
  std::uint64_t colour_count = 0;       // distinct colours counted (coarse keys when coarse)
  bool coarse = false;
};

// `pixels` holds at least width * height * 4 bytes. Never fails.
BuiltPalette build_palette(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                           const QuantizeParams& params);

// The entry budget of a palette size: NaN gives 1, else the floor clamped to 1..256.
std::size_t palette_budget(double size);

// Keeps the first occurrence of each exact RGBA value.
std::vector<std::uint8_t> dedupe_colours(std::span<const std::uint8_t> palette);
// Stable order by alpha, then red, green, blue ascending.
std::vector<std::uint8_t> order_palette(std::span<const std::uint8_t> palette);
// Dedupe, order and, when asked, the first entry whose alpha is 0 as the transparent entry.
BuiltPalette finish_palette(std::span<const std::uint8_t> palette, bool find_transparent);

}  // namespace vantolin::core
