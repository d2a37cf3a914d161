// Colour grading of RGBA8 images (brightness, contrast, saturation, tint) and darkening by the
// baked ambient-occlusion and zenith maps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "vantolin-core/common/settings/adjust_settings.h"

namespace vantolin::core {

// A "#rrggbb" colour text: trimmed as JavaScript trims, an optional "#", then exactly six hex
// digits in either case. Anything else is nothing.
std::optional<std::array<std::uint8_t, 3>> parse_rgb_hex(std::string_view text);

// True when the grade changes no pixel for certain: brightness 0, contrast 0, saturation 1, and
// tint strength 0 or a tint of six F digits. (Other spellings of white still run the grade.)
bool adjust_is_neutral(const AdjustSettings& adjust);

struct AdjustParams {
  double k = 1;                   // contrast factor, 0..4
  double b = 0;                   // brightness offset
  double s = 1;                   // saturation factor
  double tr = 1, tg = 1, tb = 1;  // tint multipliers

  static AdjustParams from_settings(const AdjustSettings& adjust);
  // Grades the colour bytes of one RGBA8 pixel in place; alpha is kept.
  void apply(std::span<std::uint8_t, 4> pixel) const;
};

// A graded copy, or nothing when the grade is off or neutral (use the input as it is). Pixels of
// alpha 0 keep their bytes.
std::optional<std::vector<std::uint8_t>> adjust_pixels(std::span<const std::uint8_t> pixels,
                                                       const AdjustSettings& adjust);

// The same over palette entries; the transparent entry (when there is one) and entries of alpha 0
// are left alone.
std::optional<std::vector<std::uint8_t>> adjust_palette(std::span<const std::uint8_t> palette,
                                                        const AdjustSettings& adjust, bool has_transparent,
                                                        std::size_t transparent_index);

// Darkens colour by the AO plane and the zenith plane (one byte per pixel each, when given);
// alpha never changes. Each plane given must hold a byte for every pixel.
std::vector<std::uint8_t> apply_baked_maps(std::span<const std::uint8_t> pixels,
                                           std::optional<std::span<const std::uint8_t>> ao,
                                           std::optional<std::span<const std::uint8_t>> zenith, double ao_strength,
                                           double zenith_strength, double zenith_reach);

}  // namespace vantolin::core
