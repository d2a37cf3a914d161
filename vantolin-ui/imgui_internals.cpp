// The console's reach into Dear ImGui 1.86 internals, kept here alone. The text field must keep
// Up, Down, Tab, Enter and Escape for the suggestion list and the history, and the list must float
// above the panel without taking the focus; 1.86 has no public call for either (key ownership and
// window order came in later releases), so these few lines touch what imgui_internal.h holds. The About window keeps its place above the
// panels the same way.
#include "vantolin-ui/imgui_internals.h"

#include <imgui_internal.h>

namespace vantolin::ui::imgui_internals {

bool is_active(ImGuiID id) { return ImGui::GetActiveID() == id; }

void bring_current_window_to_front() { ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow()); }

void keep_current_window_above_panels() {
  ImVector<ImGuiWindow*>& windows = GImGui->Windows;
  ImGuiWindow* current = ImGui::GetCurrentWindow();
  int at = -1, above = -1;
  for (int i = 0; i < windows.Size; ++i) {
    if (windows[i] == current) at = i;
    else if (at >= 0 && !(windows[i]->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip |
                                                 ImGuiWindowFlags_ChildWindow)))
      above = i;
  }
  if (at < 0 || above < 0) return;
  windows.erase(windows.Data + at);
  windows.insert(windows.Data + above, current);  // after the erase, just past the last panel
}

void keep_up_down_from_navigation() {
  GImGui->ActiveIdUsingNavDirMask |= (1u << ImGuiDir_Up) | (1u << ImGuiDir_Down);
}

// The key map is the 1.86 way to tell the platform's keys from ImGui's: a key mapped to -1 is
// never down for the items drawn meanwhile.
void KeyMask::take(ImGuiKey key) {
  ImGuiIO& io = ImGui::GetIO();
  saved_.push_back({key, io.KeyMap[key]});
  io.KeyMap[key] = -1;
}

KeyMask::~KeyMask() {
  ImGuiIO& io = ImGui::GetIO();
  for (const auto& [key, index] : saved_) io.KeyMap[key] = index;
}

void vertical_separator() { ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical); }

}  // namespace vantolin::ui::imgui_internals
