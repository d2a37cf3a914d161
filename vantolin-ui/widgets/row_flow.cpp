// The wrapping row of the top bar.
#include "vantolin-ui/widgets/row_flow.h"

#include "vantolin-ui/widgets/imgui_internals.h"

namespace vantolin::ui {

void RowFlow::place(float width) {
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
}

void RowFlow::group(float width, bool separated) {
  placed_ = true;
  if (first_) {
    first_ = false;
    return;
  }
  ImGui::SameLine();
  const float before = separated ? 1 + ImGui::GetStyle().ItemSpacing.x : 0;
  if (ImGui::GetCursorScreenPos().x + before + width > right_) {
    ImGui::NewLine();
    return;
  }
  if (!separated) return;
  imgui_internals::vertical_separator();
  ImGui::SameLine();
}

float RowFlow::run_width(std::span<const float> widths) {
  float total = 0;
  for (float w : widths) total += w;
  return widths.size() > 1 ? total + ImGui::GetStyle().ItemSpacing.x * float(widths.size() - 1) : total;
}

float RowFlow::button_width(const char* text) {
  return ImGui::CalcTextSize(text, nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2;
}

float RowFlow::label_width(const char* text) { return ImGui::CalcTextSize(text, nullptr, true).x; }

void RowFlow::separator() {
  place(1);
  imgui_internals::vertical_separator();
}

}  // namespace vantolin::ui
