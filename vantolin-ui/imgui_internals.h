// The few things the console and the About window need that Dear ImGui 1.86 offers only through imgui_internal.h.
#pragma once

#include <utility>
#include <vector>

#include <imgui.h>

namespace vantolin::ui::imgui_internals {

// The item of this id holds the keyboard now, before it is drawn this frame.
bool is_active(ImGuiID id);

// Puts the current window above every other without giving it the focus.
void bring_current_window_to_front();

// Puts the current window above every window but popups and tooltips, so that it stays in front
// of the panels (which a click brings forward) and under the menus opened over it.
void keep_current_window_above_panels();

// Up and Down reach the active item this frame instead of moving the keyboard navigation.
void keep_up_down_from_navigation();

// Hides the taken keys from the items drawn while it lives (1.86 has no key ownership).
class KeyMask {
 public:
  KeyMask() = default;
  KeyMask(const KeyMask&) = delete;
  KeyMask& operator=(const KeyMask&) = delete;
  ~KeyMask();

  void take(ImGuiKey key);

 private:
  std::vector<std::pair<ImGuiKey, int>> saved_;
};

// A vertical line as tall as the current row, between two items of it.
void vertical_separator();

}  // namespace vantolin::ui::imgui_internals
