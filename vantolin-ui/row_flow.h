// A row of items that goes on onto a further line when the next item would not fit.
#pragma once

#include <imgui.h>

namespace vantolin::ui {

// Dear ImGui 1.86 has no wrapping layout: each item after the first stays on the line while its
// width fits before `right`, else starts a new line.
class RowFlow {
 public:
  // `right` is the screen x the row may reach; the line starts at the cursor.
  explicit RowFlow(float right) : right_(right) {}

  // Before an item of this width.
  void place(float width);
  // The widths of a button and a selectable label with this text.
  static float button_width(const char* text);
  static float label_width(const char* text);
  // A vertical separator between items, itself placed like an item.
  void separator();

 private:
  float right_;
  bool first_ = true;
};

}  // namespace vantolin::ui
