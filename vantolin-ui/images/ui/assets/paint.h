// The small painted pieces the Images panels share: the checkerboard behind images and swatches,
// a colour chip of a read-out, and colours given premultiplied turned into the toolkit's straight ones.
#pragma once

#include <cstdint>
#include <string_view>

#include <imgui.h>

#include "vantolin-ui/widgets/fonts.h"

namespace vantolin::ui {

// The straight colour a premultiplied one stands for (a premultiplied grey (a, a, a, a) is white
// at opacity a).
ImU32 premultiplied_colour(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

// Fills the rectangle with (58, 61, 71) and every odd cell of a grid of `cell`-point squares
// from its corner with (42, 45, 54), cut at its edges.
void paint_checkerboard(ImDrawList& painter, ImVec2 min, ImVec2 max, float cell);

// A 12-point square of the straight colour, its left edge at the cursor and centred on its y,
// corners rounded by 2; the cursor then moves 16 points right.
void paint_colour_chip(ImDrawList& painter, ImVec2& cursor, std::uint32_t rgba);

// A text of that face and size whose `anchor` share of its extent sits at `at` ((0, 0) its
// top-left corner, (1, 0.5) its right middle), drawn by the toolkit's text renderer so its logs
// read it. Gives the text's right edge.
float paint_text(ImVec2 at, ImVec2 anchor, FontFace face, float size, ImU32 colour, std::string_view text);

// Packs four straight RGBA bytes for paint_colour_chip.
inline std::uint32_t rgba_word(const std::uint8_t* rgba) { return IM_COL32(rgba[0], rgba[1], rgba[2], rgba[3]); }

}  // namespace vantolin::ui
