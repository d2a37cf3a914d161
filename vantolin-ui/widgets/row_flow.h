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
  explicit RowFlow(float right);

  // Before an item of this width.
  void place(float width);
  // Before an item that may be wider at other times (a label naming what is selected): its lines
  // are settled as if it were `room` wide.
  void place(float width, float room);
  // An item not shown now that may be shown at other times: no item is drawn, but the settled lines
  // count it `room` wide.
  void reserve(float room);
  // Before the row's last item, where the settled lines put it: it starts a line of its own when
  // they do, so it stays where it is whatever comes and goes before it.
  void place_settled(float width);
  // The height of the row's lines with every item placed one by one at its room, so that a bar
  // keeps it whatever comes and goes on it: no less than one line.
  float settled_height() const;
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
  // Counts an item in the settled lines.
  void settle(float room);
  // Puts the cursor where an item of this width goes as the items stand.
  void flow_to(float width);

  float right_;
  float start_;
  float settled_right_ = 0;  // where the last item ends, each at its room
  int settled_lines_ = 1;
  int lines_ = 1;  // the lines the items take as they are
  bool settled_any_ = false;
  bool first_ = true;
  bool placed_ = false;  // the cursor already stands where the next item goes
};

}  // namespace vantolin::ui
