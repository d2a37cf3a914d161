// A row of items that goes on onto a further line when the next item would not fit.
#pragma once

#include <span>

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
  // Before a run of items of this total width that belong together: the run starts a new line
  // when it would not fit on this one, so a group is never split over two lines where it fits on
  // one. A separated run has a vertical separator before it, left out where the run opens a line.
  // The run's first item still calls `place`.
  void group(float width, bool separated = false);
  // The width of items laid side by side at the style's spacing.
  static float run_width(std::span<const float> widths);
  // The widths of a button and a selectable label with this text.
  static float button_width(const char* text);
  static float label_width(const char* text);
  // A vertical separator between items, itself placed like an item.
  void separator();

 private:
  float right_;
  bool first_ = true;
  bool placed_ = false;  // the cursor already stands where the next item goes
};

}  // namespace vantolin::ui
