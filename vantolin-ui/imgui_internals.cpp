// The reach into Dear ImGui 1.86 internals, kept here alone. The console's text field must keep
// Up, Down, Tab, Enter and Escape for the suggestion list and the history, and the list must float
// above the panel without taking the focus; 1.86 has no public call for either (key ownership and
// window order came in later releases). The layout keeps its widths in the fallback window's
// storage and its top bars are viewport side bars; the assets list lets its row buttons sit under
// other items and draws text that takes no layout space; the About window keeps its place above the
// panels; list rows reach the content edge and captions walk their glyphs. These few lines touch
// what imgui_internal.h holds.
#include "vantolin-ui/imgui_internals.h"
#include "vantolin-ui/frame_pacing.h"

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

float same_line_x() { return GImGui->CurrentWindow->DC.CursorPosPrevLine.x + ImGui::GetStyle().ItemSpacing.x; }

void vertical_separator() { ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical); }

ImGuiStorage* window_storage(const char* name) {
  ImGuiWindow* window = ImGui::FindWindowByName(name);
  return window ? &window->StateStorage : nullptr;
}

std::optional<float> window_content_height(const char* name) {
  const ImGuiWindow* window = ImGui::FindWindowByName(name);
  if (!window) return std::nullopt;
  return window->ContentSize.y;
}

ImGuiID hash_text(const char* text, ImGuiID seed) { return ImHashStr(text, 0, seed); }

bool begin_viewport_side_bar(const char* name, ImGuiDir dir, float size, ImGuiWindowFlags flags) {
  return ImGui::BeginViewportSideBar(name, ImGui::GetMainViewport(), dir, size, flags);
}

std::pair<ImVec2, ImVec2> main_build_work_rect() {
  auto* viewport = static_cast<ImGuiViewportP*>(ImGui::GetMainViewport());
  const ImRect build = viewport->GetBuildWorkRect();
  return {build.Min, build.Max};
}

void render_text(ImVec2 at, const char* begin, const char* end) { ImGui::RenderText(at, begin, end, false); }

bool invisible_button_under_items(const char* id, ImVec2 size) {
  return ImGui::InvisibleButton(id, size, ImGuiButtonFlags_AllowItemOverlap);
}

float content_region_right() { return ImGui::GetContentRegionMaxAbs().x; }

int decode_utf8(unsigned int& c, const char* begin, const char* end) { return ImTextCharFromUtf8(&c, begin, end); }

bool other_window_above(ImVec2 point) {
  const ImGuiWindow* current = ImGui::GetCurrentWindowRead();
  const ImVector<ImGuiWindow*>& windows = GImGui->Windows;
  for (int i = windows.Size - 1; i >= 0; --i) {
    const ImGuiWindow* window = windows[i];
    // As the toolkit's own hover test: last frame's windows, never the implicit fallback window
    // (begun every frame, shown only when something is drawn into it).
    if (!window->WasActive || window->Hidden || window->IsFallbackWindow ||
        (window->Flags & ImGuiWindowFlags_NoMouseInputs))
      continue;
    if (!window->OuterRectClipped.Contains(point)) continue;
    return current == nullptr || window->RootWindow != current->RootWindow;
  }
  return false;
}

}  // namespace vantolin::ui::imgui_internals

namespace vantolin::ui {

// Whether Dear ImGui has input work pending; 1.86 has no public call that says so.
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
