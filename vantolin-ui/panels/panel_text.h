// Texts as the panels and menus draw them. One Dear ImGui text of more than 16,384 glyphs overflows
// a draw list's 16-bit indices and aborts the program, so every user text drawn here passes
// through these two; the text itself stays whole wherever it is kept.
#pragma once

#include <string>
#include <string_view>

namespace vantolin::ui {

// The text as it may be drawn: itself, or its first 4,096 bytes cut at a character and "…".
std::string panel_text(std::string_view text);

// A plain label of the drawable text.
void draw_panel_text(std::string_view text);

}  // namespace vantolin::ui
