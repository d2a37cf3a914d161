// The assets panel of the Images workspace: the open images as rows with thumbnails and remove
// buttons, the selected result's palette, and the locked colours of the current group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-core/common/settings/settings.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/textures/textures.h"

namespace vantolin::ui {

// Draws the panel into the current window and applies its clicks.
void assets_panel(ImagesWorkspace& images, TexturePort* textures);

// "{w}×{h} · {size}", with " · in {owner}" for a model's or scene's texture and " · painted" after painting.
std::string image_info_line(const ImageEntry& entry);

// The swatches of n palette entries in a block this wide: 20 points a column.
struct PaletteGrid {
  std::size_t columns = 1;
  std::size_t rows = 0;
};
PaletteGrid palette_grid(float available_width, std::size_t entries);

// "{n} entries", then " · {k} translucent" and " · 1 reserved" when they apply.
std::string palette_caption(std::span<const std::uint8_t> palette, std::optional<std::uint32_t> reserved);

// For each locked colour: whether it is left out for not being in the supplied list (never with
// source Auto). Texts are compared in their normalised form; two texts that are not colours match.
std::vector<bool> locked_not_supplied(const core::Settings& settings);

// "{L} locked", then " · only the first {fit} fit — raise Colours" and " · {m} not in the supplied
// list" when they apply; empty with nothing locked.
std::string locked_summary(const core::Settings& settings, std::size_t not_supplied);

// The key of the group the panel edits: the selected image's, else "images".
std::string current_group_key(const ImagesWorkspace& images);

// Removes every locked text equal to `text` (byte for byte) from the current group and its images,
// marks the group changed and queues the images' runs.
void unlock_colour(ImagesWorkspace& images, const std::string& text);

// Empties the locked colours of the current group and its images, the same way.
void clear_locked_colours(ImagesWorkspace& images);

}  // namespace vantolin::ui
