// The UV editor's paint row (the two paint colours, sampling, Fill and Solidify Unused) and the
// palette popup that edits a colour.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "vantolin-core/common/log.h"
#include "vantolin-ui/uv/store.h"
#include "vantolin-ui/uv/view.h"

namespace vantolin::ui {

// The palette entry nearest the colour by squared RGB distance among entries not fully clear;
// the lowest index wins a tie; none without such an entry.
std::optional<std::uint32_t> nearest_palette_entry(std::span<const std::uint8_t> palette,
                                                   std::array<std::uint8_t, 3> colour);

// The palette's entries in rows of 16 (a trailing partial entry dropped): each row's entry count.
std::vector<std::uint64_t> palette_row_sizes(std::span<const std::uint8_t> palette);

// The swatch's colour of a paint value: the value itself, or its palette entry (none past the end).
std::optional<std::uint32_t> paint_value_colour(std::uint32_t value, bool rgba, std::span<const std::uint8_t> palette);

// "RGBA r, g, b, a — click to pick another" or "Palette index i — click to pick another".
std::string paint_swatch_hover(std::uint32_t value, bool rgba);

// "{i}: rgba(r, g, b, a/255 with 3 decimals)".
std::string palette_entry_hover(std::span<const std::uint8_t> palette, std::uint64_t index);

// The hint at the end of the paint row.
const char* paint_hint(const UvViewState& view);

void uv_paint_row(UvViewState& view, const UvDescription& description, bool rgba, std::span<const std::uint8_t> palette,
                  UvStore& store, core::MessageLog& log);

void uv_palette_popup(std::uint8_t target, UvViewState& view, bool rgba, std::span<const std::uint8_t> palette);

}  // namespace vantolin::ui
