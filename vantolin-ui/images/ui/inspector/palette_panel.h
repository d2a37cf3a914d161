// The palette panel: the palette section of the settings being edited, and what the selected
// image's last result made of it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "vantolin-core/common/settings/palette_settings.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// "31 opaque + 1 transparent · from 1,234 distinct", with the supplied-colours clause when the
// source is not Auto; a `coarse` count is named as such. `palette` holds four bytes per entry.
std::string palette_summary(const core::PaletteSettings& settings, std::span<const std::uint8_t> palette,
                            std::optional<std::uint32_t> reserved, std::uint64_t distinct, bool coarse = false);

// The saturation values that are not 1: "all +20%, red −15%"; empty when all are 1.
std::string saturation_note(const core::PaletteSettings& settings);

// "×1", "×0.5", "×1.189": three decimals without trailing zeros.
std::string hue_weight_text(double weight);

// Where a hue weight slider at log2 value `v` puts the weight: 2 to the power of v in quarter steps.
double hue_weight_from_slider(double v);

// Draws the panel over `palette` of the working copy; reads the selection's last result.
void palette_panel(core::PaletteSettings& palette, const ImagesWorkspace& images);

}  // namespace vantolin::ui
