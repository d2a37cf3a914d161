// The reach into Dear ImGui 1.86 internals, kept here alone. The console's text field must keep
// Up, Down, Tab, Enter and Escape for the suggestion list and the history, and the list must float
// above the panel without taking the focus; 1.86 has no public call for either (key ownership and
// window order came in later releases). The layout keeps its widths in the fallback window's
// storage and its top bars are viewport side bars; the assets list lets its row buttons sit under
// other items and draws text that takes no layout space; the About window keeps its place above the
// panels; list rows reach the content edge, captions walk their glyphs, a checkbox's label wraps and
// a paragraph of runs keeps its first line on the frame's baseline. A side panel's scroll area
// reads its last frame's reach, a top bar takes this frame's height and a combo's closed box wraps
// its text; a side panel's steady blocks move its scroll and keep its contents' height. These few
// lines touch what imgui_internal.h holds.
#include "vantolin-ui/widgets/imgui_internals.h"
#include "vantolin-ui/input/frame_pacing.h"
#include "vantolin-ui/widgets/steady_block.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <imgui_internal.h>

namespace vantolin::ui::imgui_internals {

namespace {

// As the window's next Begin will take it (its ContentSize is one frame older): the reach of what
// was drawn in it, as of its last frame or so far in this one.
float drawn_content_height(const ImGuiWindow& window) {
  return IM_FLOOR(window.DC.CursorMaxPos.y - window.DC.CursorStartPos.y);
}

}  // namespace

bool is_active(ImGuiID id) { return ImGui::GetActiveID() == id; }

void bring_current_window_to_front() { ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow()); }

void keep_current_window_above_panels() {
  ImVector<ImGuiWindow*>& windows = GImGui->Windows;
  ImGuiWindow* current = ImGui::GetCurrentWindow();
  int at = -1, above = -1;
  for (int i = 0; i < windows.Size; ++i) {
    if (windows[i] == current) at = i;
    else if (at >= 0 &&
             !(windows[i]->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_ChildWindow)))
      above = i;
  }
  if (at < 0 || above < 0) return;
  windows.erase(windows.Data + at);
  windows.insert(windows.Data + above, current);  // after the erase, just past the last panel
}

void keep_up_down_from_navigation() { GImGui->ActiveIdUsingNavDirMask |= (1u << ImGuiDir_Up) | (1u << ImGuiDir_Down); }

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
  return drawn_content_height(*window);
}

bool child_overflowed(const char* id) {
  ImGuiWindow* parent = ImGui::GetCurrentWindow();
  // Named as BeginChild names it.
  char name[256];
  ImFormatString(name, IM_ARRAYSIZE(name), "%s/%s_%08X", parent->Name, id, parent->GetID(id));
  const ImGuiWindow* child = ImGui::FindWindowByName(name);
  return child != nullptr && drawn_content_height(*child) + child->WindowPadding.y * 2 > child->InnerRect.GetHeight();
}

void resize_current_top_bar(float height) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float grow = height - window->Size.y;
  if (grow == 0) return;
  window->Size.y = window->SizeFull.y = height;
  // What the next frame's hover test reads, before the bar's Begin sizes it again.
  for (ImRect* rect : {&window->OuterRectClipped, &window->InnerRect, &window->InnerClipRect}) rect->Max.y += grow;
  static_cast<ImGuiViewportP*>(ImGui::GetMainViewport())->BuildWorkOffsetMin.y += grow;
}

float content_height_so_far() { return drawn_content_height(*ImGui::GetCurrentWindowRead()); }

float next_frame_scroll() {
  const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
  return window->ScrollTarget.y != FLT_MAX ? window->ScrollTarget.y : window->Scroll.y;
}

void scroll_next_frame_by(float dy) { ImGui::SetScrollY(next_frame_scroll() + dy); }

void reach_content_height(float height) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->DC.CursorMaxPos.y = std::max(window->DC.CursorMaxPos.y, window->DC.CursorStartPos.y + height);
}

float unscrolled_content_height() {
  const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
  return window->InnerRect.GetHeight() - window->WindowPadding.y * 2;
}

void reach_down_to(float y) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->DC.CursorMaxPos.y = std::max(window->DC.CursorMaxPos.y, y);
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

bool wrapping_checkbox(const char* label, bool& value) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return false;
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImGuiID id = window->GetID(label);
  const char* label_end = ImGui::FindRenderedTextEnd(label);
  const float box = ImGui::GetFrameHeight();
  const ImVec2 pos = window->DC.CursorPos;
  const float text_x = pos.x + box + style.ItemInnerSpacing.x;
  const float wrap = std::max(window->WorkRect.Max.x - text_x, 1.0f);
  const ImVec2 text = ImGui::CalcTextSize(label, label_end, false, wrap);
  const ImRect bb(pos, ImVec2(text.x > 0 ? text_x + text.x : pos.x + box,
                              pos.y + std::max(box, text.y + style.FramePadding.y * 2)));
  ImGui::ItemSize(bb, style.FramePadding.y);
  if (!ImGui::ItemAdd(bb, id)) return false;
  bool hovered = false, held = false;
  const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held);
  if (pressed) {
    value = !value;
    ImGui::MarkItemEdited(id);
  }
  const ImVec2 box_max(pos.x + box, pos.y + box);
  ImGui::RenderNavHighlight(bb, id);
  const ImGuiCol fill = held && hovered ? ImGuiCol_FrameBgActive : hovered ? ImGuiCol_FrameBgHovered : ImGuiCol_FrameBg;
  ImGui::RenderFrame(pos, box_max, ImGui::GetColorU32(fill), true, style.FrameRounding);
  if (value) {
    const float pad = std::max(1.0f, std::floor(box / 6.0f));
    ImGui::RenderCheckMark(window->DrawList, ImVec2(pos.x + pad, pos.y + pad), ImGui::GetColorU32(ImGuiCol_CheckMark),
                           box - pad * 2.0f);
  }
  if (GImGui->LogEnabled) ImGui::LogRenderedText(&pos, value ? "[x]" : "[ ]");
  if (text.x > 0) ImGui::RenderTextWrapped(ImVec2(text_x, pos.y + style.FramePadding.y), label, label_end, wrap);
  return pressed;
}

bool wrapping_combo(const char* label, const char* preview, float width) {
  ImGuiContext& g = *GImGui;
  // As BeginCombo: the next window's settings are for the list, or dropped.
  const ImGuiNextWindowDataFlags next_window_flags = g.NextWindowData.Flags;
  g.NextWindowData.ClearFlags();
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return false;
  const ImGuiStyle& style = g.Style;
  const ImGuiID id = window->GetID(label);
  const ImGuiID popup_id = ImHashStr("##ComboPopup", 0, id);
  const float arrow = ImGui::GetFrameHeight();
  const float wrap = std::max(width - arrow - style.FramePadding.x * 2, 1.0f);
  const char* end = preview + std::strlen(preview);
  const ImVec2 text = ImGui::CalcTextSize(preview, end, false, wrap);
  const ImVec2 pos = window->DC.CursorPos;
  const ImRect bb(pos, ImVec2(pos.x + width, pos.y + std::max(arrow, text.y + style.FramePadding.y * 2)));
  ImGui::ItemSize(bb, style.FramePadding.y);
  if (!ImGui::ItemAdd(bb, id)) return false;
  bool hovered = false, held = false;
  const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held);
  bool open = ImGui::IsPopupOpen(popup_id, ImGuiPopupFlags_None);
  if (pressed && !open) {
    ImGui::OpenPopupEx(popup_id, ImGuiPopupFlags_None);
    open = true;
  }
  const float arrow_x = std::max(bb.Min.x, bb.Max.x - arrow);
  ImDrawList& draw = *window->DrawList;
  ImGui::RenderNavHighlight(bb, id);
  draw.AddRectFilled(bb.Min, ImVec2(arrow_x, bb.Max.y),
                     ImGui::GetColorU32(hovered ? ImGuiCol_FrameBgHovered : ImGuiCol_FrameBg), style.FrameRounding,
                     ImDrawFlags_RoundCornersLeft);
  draw.AddRectFilled(ImVec2(arrow_x, bb.Min.y), bb.Max,
                     ImGui::GetColorU32(open || hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button),
                     style.FrameRounding, ImDrawFlags_RoundCornersRight);
  // The arrow stays on the first line.
  ImGui::RenderArrow(&draw, ImVec2(arrow_x + style.FramePadding.y, bb.Min.y + style.FramePadding.y),
                     ImGui::GetColorU32(ImGuiCol_Text), ImGuiDir_Down, 1.0f);
  ImGui::RenderFrameBorder(bb.Min, bb.Max, style.FrameRounding);
  ImGui::RenderTextWrapped(ImVec2(bb.Min.x + style.FramePadding.x, bb.Min.y + style.FramePadding.y), preview, end,
                           wrap);
  if (!open) return false;
  g.NextWindowData.Flags = next_window_flags;
  return ImGui::BeginComboPopup(popup_id, bb, ImGuiComboFlags_None);
}

float content_region_right() { return ImGui::GetContentRegionMaxAbs().x; }

int decode_utf8(unsigned int& c, const char* begin, const char* end) { return ImTextCharFromUtf8(&c, begin, end); }

float line_text_offset() { return ImGui::GetCurrentWindowRead()->DC.CurrLineTextBaseOffset; }

void clear_line_text_offset() { ImGui::GetCurrentWindow()->DC.CurrLineTextBaseOffset = 0.0f; }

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

bool full_row_selectable(const char* id, bool selected, float width) {
  return ImGui::Selectable(id, selected, ImGuiSelectableFlags_SpanAvailWidth, ImVec2(width, 0.0f));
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
  if (steady_blocks_settling()) return true;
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
