// The wrapping row of the top bar.
#include "vantolin-ui/row_flow.h"

#include "vantolin-ui/imgui_internals.h"

namespace vantolin::ui {

// Wraps the row item by item: the caller passes each width before drawing, and only the first item
// skips the test.
void RowFlow::place(float width) {
  if (first_) {
    first_ = false;
    return;
  }
  ImGui::SameLine();
  // With `right_` at 500 and the cursor at 450, width 50 stays and 51 wraps.
  if (ImGui::GetCursorScreenPos().x + width > right_) ImGui::NewLine();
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
