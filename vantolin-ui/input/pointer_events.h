// The frame's pointer events in order: Dear ImGui 1.86 keeps only the state at the end of the
// frame, so the window records each event as it arrives and the views read the list.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <imgui.h>

namespace vantolin::ui {

enum class PointerEventKind : std::uint8_t { Moved = 0, Button = 1, Gone = 2 };

// One pointer event, in screen pixels.
struct PointerEvent {
  PointerEventKind kind = PointerEventKind::Moved;
  std::array<float, 2> pos{0, 0};
  ImGuiMouseButton button = ImGuiMouseButton_Left;
  bool pressed = false;
  bool shift = false, ctrl = false, alt = false;  // held at the event
};

// The window records from now on (it calls this once, when it sets its callbacks).
void start_recording_pointer_events();
void record_pointer_event(const PointerEvent& event);
// Called once the frame has been built.
void clear_pointer_events();

// This frame's events: those recorded, or, where nothing records them (a window-less context),
// the ones the toolkit's input state shows: a move, then presses, then releases.
std::vector<PointerEvent> frame_pointer_events();

}  // namespace vantolin::ui
