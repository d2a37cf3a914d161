// Texts as Dear ImGui may draw them. One text of more than 16,384 glyphs overflows a draw list's
// 16-bit indices and aborts the program, so every place that draws a text passes it through here;
// the text itself (in the log, in command results) stays whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantolin::ui {

// The most bytes of one text that are drawn (well inside the 16,384 glyphs a text may have).
inline constexpr std::size_t kMaxDrawnTextBytes = 4096;

// The text as it may be drawn: itself when short enough, else its first bytes up to a character
// boundary and "…".
std::string drawable_text(std::string_view text);

// ImGui::TextUnformatted of the drawable text; a short text is drawn without a copy.
void draw_text(std::string_view text);

}  // namespace vantolin::ui
