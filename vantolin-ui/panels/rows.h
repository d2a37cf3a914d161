// The row builders the workspace panels are made of: headings, text runs, checkboxes, sliders
// with read-outs, combo boxes over value tables, preset buttons, a number field, inspector rows
// and fixed-size cells. Each draws at once, inside the current Dear ImGui window.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <imgui.h>

namespace vantolin::ui {

// The interface's accent: section headings, the product label, the zoom read-out.
inline const ImVec4 kAccentColour{138 / 255.0f, 180 / 255.0f, 1.0f, 1.0f};

// What the two ends of a slider mean, such as "darker" / "brighter".
struct HintPair {
  std::string_view left;
  std::string_view right;
};

// One piece of a sentence: strong (bold) or weak (dimmed).
struct TextRun {
  std::string_view text;
  bool strong = false;
};

struct Choice {
  std::uint8_t value = 0;
  std::string_view text;
};

struct PresetChoice {
  double value = 0;
  std::string_view text;
};

struct PresetButton {
  std::string_view text;
  double value = 0;
};

// Continues the row and puts an item of this width against the region's right edge (inside a
// group too, where a SameLine offset would count from the group's left).
void align_right(float width);

// Exactly `points` of vertical space before the next item.
void vertical_space(float points);

// A label in the dimmed text style.
void weak_label(std::string_view text);

// The text in this colour, wrapped at the region's right edge.
void coloured_wrapped(const ImVec4& colour, std::string_view text);

// 6 points of space, then the text in bold at 11 points in the accent colour.
void section_heading(std::string_view text);

// The runs as one sentence wrapped at the region's edge, strong ones in bold and the others weak; 4
// points of space after.
void text_runs_line(std::span<const TextRun> runs);

// A checkbox bound to `value`, then the note in weak text when it is not empty.
void checkbox_with_note(bool& value, std::string_view label, std::string_view note);

// Dear ImGui's checkbox, with the same id and look, whose label wraps at the region's edge instead
// of running past it; a click on any line of the label toggles it. True when it was toggled.
bool wrapping_checkbox(const char* label, bool& value);

// The label with a "46%" read-out at the right, a full-width slider over 0..maximum below it and
// the hint row under that. The value is stored rounded to the step, and only when that differs
// from the stored value rounded the same way; true when it was stored.
bool unit_slider_row(std::string_view label, double& value, double maximum, double step,
                     std::optional<HintPair> hints = std::nullopt);

// As unit_slider_row over −1..1 with step 0.01 and a signed read-out ("+12%", "−3%").
void signed_unit_slider_row(std::string_view label, double& value, std::optional<HintPair> hints = std::nullopt);

// A header line with the label and `readout` at its right, a full-width slider over
// minimum..maximum and the hint row, storing as unit_slider_row does. True when it stored.
bool slider_row(std::string_view label, double& value, double minimum, double maximum, double step,
                const std::string& readout, std::optional<HintPair> hints = std::nullopt);

// The label on its own line, then a full-width slider over minimum..maximum; a change is stored
// rounded to the step (any value when the step is 0). True when the stored value changed.
// What follows "##" in the label is not shown and is the slider's id, so a label that shows the
// value keeps one id while it is dragged.
bool labelled_drag_f64(std::string_view label, double& value, double minimum, double maximum, double step);

// A combo box over the table: the closed text is the first entry equal to the value (empty when
// none is); picking another entry stores its value.
void choice_combo(std::string_view id, std::uint8_t& value, std::span<const Choice> choices);
// The same over the first n entries of a table of float values, compared exactly.
void preset_combo(std::string_view id, double& value, std::span<const PresetChoice> presets, std::size_t n);

// A row of buttons, the one equal to the value shown selected; a click stores its value.
void preset_buttons(double& value, std::span<const PresetButton> presets);

// A 56-point text field over a value: what is typed is kept while the field has the focus and read
// when it loses it (Enter or a click elsewhere), clamped to minimum..maximum. Text that is not a
// number, and not-a-number itself, leaves the value. True when a value was stored.
bool number_field(std::string_view id, double& value, double minimum, double maximum);

// A slider over the rest of the row with its value written beside it, not over it: a grab under
// a centred value hides a digit. `widest` is the longest text the value can take, so the slider
// keeps its width as the value changes. True when a drag changed the value.
bool slider_with_readout(const char* id, ImGuiDataType type, void* value, const void* minimum, const void* maximum,
                         const std::string& readout, const std::string& widest,
                         ImGuiSliderFlags flags = ImGuiSliderFlags_AlwaysClamp);

// A slider over a double whose ends come from a file (a clip's length, say). Dear ImGui aborts on
// an end past half the largest double, which takes in the infinities and NaN: such an end is
// brought within reach (NaN gives 0, or the low end for the high one).
bool finite_slider(const char* id, double& value, double minimum, double maximum,
                   ImGuiSliderFlags flags = ImGuiSliderFlags_None);

// A weak label centred in a 96 × 16 cell, then the value in monospace that can be selected and copied.
void info_row(std::string_view label, std::string_view value);

enum class CellDirection : std::uint8_t { LeftToRight = 0, RightToLeft = 1 };

// How the pointer met a cell this frame.
struct CellResponse {
  bool hovered = false;
  bool clicked = false;
};

namespace detail {
// A region of a fixed width and 16 points high at the cursor; its contents are centred across
// it and start at its left or right edge.
class Cell {
 public:
  Cell(float width, CellDirection direction);
  Cell(const Cell&) = delete;
  Cell& operator=(const Cell&) = delete;
  // Ends the region and reports the pointer over it.
  CellResponse finish();

 private:
  ImGuiID id_ = 0;
  ImVec2 origin_;
  float width_ = 0;
};
}  // namespace detail

// Runs `contents` inside a fixed-size cell; gives the contents' result (when they have one) with
// the cell's response.
template <class Contents>
auto sized_cell(float width, CellDirection direction, Contents&& contents) {
  detail::Cell cell(width, direction);
  if constexpr (std::is_void_v<std::invoke_result_t<Contents>>) {
    std::forward<Contents>(contents)();
    return cell.finish();
  } else {
    auto result = std::forward<Contents>(contents)();
    return std::pair{std::move(result), cell.finish()};
  }
}

}  // namespace vantolin::ui
