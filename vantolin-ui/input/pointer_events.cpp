// The pointer events recorded for the frame being built (interface thread only).
#include "vantolin-ui/input/pointer_events.h"

namespace vantolin::ui {

namespace {
// Gives the frame's pointer events from one of two sources: the recorded list once recording has
// started, otherwise events derived from Dear ImGui's mouse state. Nothing here switches recording
// off again, and reading does not empty the list, so it has to be cleared between frames or old
// events come back.
bool g_recording = false;
std::vector<PointerEvent> g_events;
}  // namespace

void start_recording_pointer_events() { g_recording = true; }

void record_pointer_event(const PointerEvent& event) {
  if (g_recording) g_events.push_back(event);
}

void clear_pointer_events() { g_events.clear(); }

std::vector<PointerEvent> frame_pointer_events() {
  // While recording, an empty list is the answer too; the mouse state is not consulted.
  if (g_recording) return g_events;
  std::vector<PointerEvent> events;
  if (ImGui::GetCurrentContext() == nullptr) return events;
  const ImGuiIO& io = ImGui::GetIO();
  const std::array<float, 2> at{io.MousePos.x, io.MousePos.y};
  const bool valid = ImGui::IsMousePosValid(&io.MousePos);
  const bool was_valid = ImGui::IsMousePosValid(&io.MousePosPrev);
  // A pointer that has just become valid counts as moved, even at unchanged coordinates.
  if (valid && (!was_valid || io.MousePos.x != io.MousePosPrev.x || io.MousePos.y != io.MousePosPrev.y))
    events.push_back({PointerEventKind::Moved, at, 0, false, io.KeyShift, io.KeyCtrl, io.KeyAlt});
  if (!valid && was_valid) events.push_back({PointerEventKind::Gone});
  // Presses go before releases, so a click begun and ended within one frame reads as down, then
  // up.
  for (ImGuiMouseButton b : {ImGuiMouseButton_Left, ImGuiMouseButton_Right, ImGuiMouseButton_Middle})
    if (io.MouseClicked[b])
      events.push_back({PointerEventKind::Button, at, b, true, io.KeyShift, io.KeyCtrl, io.KeyAlt});
  for (ImGuiMouseButton b : {ImGuiMouseButton_Left, ImGuiMouseButton_Right, ImGuiMouseButton_Middle})
    if (io.MouseReleased[b])
      events.push_back({PointerEventKind::Button, at, b, false, io.KeyShift, io.KeyCtrl, io.KeyAlt});
  return events;
}

}  // namespace vantolin::ui
