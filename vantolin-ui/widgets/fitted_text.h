// Texts cut to fit a width, and the whole text on hover. Every text the interface shortens to fit
// its room goes through here, so none is cut with no way to read it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vantolin::ui {

// A text as it is drawn in its room.
struct FittedText {
  std::string shown;
  bool cut = false;  // `shown` holds less than the whole text
};

// Where a text too wide for its room loses its characters: at its end, or in the middle of its
// head, so a file name keeps its start and its extension.
enum class CutAt { End, Middle };

// The text whole (as drawable_text gives it) when it fits in `width` in the current font; else cut
// with "…" where `at` says, its last `kept_tail` bytes kept whole (a size after a file name), as
// long as they fit with a character or two of the head; else cut at its end. Never wider than
// `width` but for a lone "…".
FittedText fit_text(std::string_view text, float width, CutAt at = CutAt::End, std::size_t kept_tail = 0);

// How wide a text is drawn, for a text set in more than one font.
using TextWidth = std::function<float(std::string_view)>;
// The same, measured by `width_of`.
FittedText fit_text(std::string_view text, float width, CutAt at, std::size_t kept_tail, const TextWidth& width_of);

// After the item that shows a fitted text: while the pointer is over it and the text was cut, its
// whole text as the hover text.
void whole_text_on_hover(std::string_view whole, const FittedText& fitted);

// A label of the text cut at its end to what is left of the line (or to `width` when given), in
// the current font and colour, with the whole text on hover when it was cut.
void fitted_label(std::string_view text, float width = -1);

// A combo box `width` wide whose closed text is `text` fitted to the box (cut as `at` and
// `kept_tail` say), showing the whole text on hover while it is closed and cut, above the box's own
// `hover` text when it has one. True while the list is open: then call ImGui::EndCombo.
bool fitted_combo(const char* id, std::string_view text, float width, CutAt at = CutAt::End, std::size_t kept_tail = 0,
                  std::string_view hover = {});

// The room a combo box of `width` has for its closed text.
float combo_text_room(float width);

}  // namespace vantolin::ui
