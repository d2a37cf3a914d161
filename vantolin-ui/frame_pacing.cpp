// Whether Dear ImGui 1.86 has input work pending: read from imgui_internal.h, as 1.86 has no
// public call that says so.
#include "vantolin-ui/frame_pacing.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace vantolin::ui {

bool imgui_work_pending() {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (g == nullptr) return false;
  const ImGuiIO& io = g->IO;
  for (int b = 0; b < IM_ARRAYSIZE(io.MouseDown); ++b)
    if (io.MouseClicked[b] || io.MouseReleased[b]) return true;
  for (int k = 0; k < IM_ARRAYSIZE(io.KeysDown); ++k) {
    const bool pressed = io.KeysDown[k] && io.KeysDownDuration[k] == 0.0f;
    const bool released = !io.KeysDown[k] && io.KeysDownDurationPrev[k] >= 0.0f;
    if (pressed || released) return true;
  }
  if (g->ActiveId != g->ActiveIdPreviousFrame || g->HoveredId != g->HoveredIdPreviousFrame) return true;
  if (g->NavMoveSubmitted || g->NavInitRequest || g->NavNextActivateId != 0) return true;
  for (const ImGuiWindow* window : g->Windows) {
    if (!window->Active) continue;
    // (A scroll target is no sign: the console keeps its output at the bottom every frame.)
    if (window->Hidden || window->AutoFitFramesX > 0 || window->AutoFitFramesY > 0) return true;
  }
  // A popup opened after its Begin in this frame is first drawn in the next.
  for (const ImGuiPopupData& popup : g->OpenPopupStack)
    if (popup.Window == nullptr || !popup.Window->Active) return true;
  return false;
}

}  // namespace vantolin::ui
