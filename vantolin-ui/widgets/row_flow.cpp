// The wrapping row of the top bar.
#include "vantolin-ui/widgets/row_flow.h"

#include <algorithm>

#include "vantolin-ui/widgets/imgui_internals.h"

namespace vantolin::ui {

RowFlow::RowFlow(float right) : right_(right), start_(ImGui::GetCursorScreenPos().x) {}

// Counts in numbers alone and never touches the cursor, so `reserve` can use it for an item that
// is not drawn. With a start of 0, a right end of 300 and a spacing of 8, three items of 100 end
// at 100, at 208 and, as 316 is too far, at 100 on line two.
void RowFlow::settle(float room) {
  const float x = settled_right_ + ImGui::GetStyle().ItemSpacing.x;
  if (!settled_any_) {
    settled_any_ = true;
    settled_right_ = start_ + room;
  } else if (x + room <= right_) {
    settled_right_ = x + room;
  } else {
    ++settled_lines_;
    settled_right_ = start_ + room;
  }
}

void RowFlow::reserve(float room) { settle(room); }

void RowFlow::place_settled(float width) {
  settle(width);
  // Once the drawn lines have caught up with the settled ones, the item flows like any other.
  if (first_ || placed_ || lines_ >= settled_lines_) {
    flow_to(width);
    return;
  }
  // Not SameLine: the item opens the next line, the one its room leaves it on.
  ++lines_;
}

float RowFlow::settled_height() const {
  return float(settled_lines_) * ImGui::GetFrameHeight() + float(settled_lines_ - 1) * ImGui::GetStyle().ItemSpacing.y;
}

void RowFlow::place(float width) { place(width, width); }

void RowFlow::place(float width, float room) {
  settle(std::max(width, room));
  flow_to(width);
}

void RowFlow::flow_to(float width) {
  if (first_) {
    first_ = false;
    return;
  }
  if (placed_) {
    placed_ = false;
    return;
  }
  // Not SameLine and then NewLine: that would leave the row's extent reaching past its right end.
  if (imgui_internals::same_line_x() + width <= right_) ImGui::SameLine();
  else ++lines_;
}

void RowFlow::group(float width, bool separated) {
  // Tells the run's first `place` that the cursor is already set, so that it does not call
  // SameLine again.
  placed_ = true;
  if (first_) {
    first_ = false;
    return;
  }
  ImGui::SameLine();
  // A separated run also needs the line's 1 and one more spacing: at a spacing of 8, a run of 100
  // needs 109.
  const float before = separated ? 1 + ImGui::GetStyle().ItemSpacing.x : 0;
  if (ImGui::GetCursorScreenPos().x + before + width > right_) {
    ImGui::NewLine();
    ++lines_;
    return;
  }
  if (!separated) return;
  imgui_internals::vertical_separator();
  ImGui::SameLine();
}

float RowFlow::run_width(std::span<const float> widths) {
  float total = 0;
  for (float w : widths) total += w;
  // The test keeps an empty span from wrapping `size() - 1` round.
  return widths.size() > 1 ? total + ImGui::GetStyle().ItemSpacing.x * float(widths.size() - 1) : total;
}

float RowFlow::button_width(const char* text) {
  // The `true` leaves out whatever follows "##", which is id and not shown.
  return ImGui::CalcTextSize(text, nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2;
}

float RowFlow::label_width(const char* text) { return ImGui::CalcTextSize(text, nullptr, true).x; }

void RowFlow::separator() {
  place(1);
  imgui_internals::vertical_separator();
}

}  // namespace vantolin::ui
