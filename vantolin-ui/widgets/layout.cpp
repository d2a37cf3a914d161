// Panels carved from the main viewport: top bars through Dear ImGui's viewport side bars, side
// panels and the centre as plain windows, their widths kept in the toolkit's storage.
#include "vantolin-ui/widgets/layout.h"

#include <algorithm>
#include <deque>
#include <string>

#include "vantolin-ui/widgets/imgui_internals.h"
#include "vantolin-ui/widgets/steady_block.h"

namespace vantolin::ui {

namespace {

constexpr float kSplitterHalf = 3;

// The widths live in the toolkit's own fallback window, which every frame has.
ImGuiStorage& layout_storage() {
  ImGuiStorage* fallback = imgui_internals::window_storage("Debug##Default");
  return fallback ? *fallback : *ImGui::GetStateStorage();
}

ImGuiID width_key(const char* id, bool left) {
  const ImGuiID base = imgui_internals::hash_text(id);
  return imgui_internals::hash_text(left ? "##left" : "##right", base);
}

float kept_width(const char* id, bool left) {
  return std::clamp(layout_storage().GetFloat(width_key(id, left), kSidePanelWidth), kSidePanelMin, kSidePanelMax);
}

constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;

// A top bar between its begin and its end: its fill, laid under its contents at the end.
struct TopBar {
  TopBar() = default;
  TopBar(const TopBar&) = delete;
  ImVec4 fill;
  float least = 0;
  float padding_y = 0;
  ImDrawListSplitter layers;
};

// Bars begun and not yet ended (the interface runs on one thread); a deque never moves them.
std::deque<TopBar>& open_top_bars() {
  static std::deque<TopBar> bars;
  return bars;
}

void splitter(const char* id, bool left, const SidePanelLayout& layout) {
  const PanelRect& panel = left ? layout.left : layout.right;
  const float edge = left ? panel.max.x : panel.min.x;
  const PanelRect strip{ImVec2(edge - kSplitterHalf, panel.min.y), ImVec2(edge + kSplitterHalf, panel.max.y)};
  if (strip.height() <= 0) return;
  ImGui::SetNextWindowPos(strip.min, ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(strip.width(), strip.height()), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  const std::string name = std::string(id) + (left ? "##split_left" : "##split_right");
  ImGui::Begin(name.c_str(), nullptr,
               (kPanelFlags & ~ImGuiWindowFlags_NoBringToFrontOnFocus) | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::PopStyleVar(3);
  ImGui::InvisibleButton("##splitter", ImVec2(strip.width(), strip.height()));
  const bool active = ImGui::IsItemActive();
  if (active || ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  if (active) {
    const float x = ImGui::GetIO().MousePos.x;
    const float width = left ? x - layout.left.min.x : layout.right.max.x - x;
    layout_storage().SetFloat(width_key(id, left), std::clamp(width, kSidePanelMin, kSidePanelMax));
  }
  const ImU32 line = ImGui::GetColorU32(active ? ImGuiCol_SeparatorActive : ImGuiCol_Separator);
  ImGui::GetWindowDrawList()->AddLine(ImVec2(edge, strip.min.y), ImVec2(edge, strip.max.y), line);
  ImGui::End();
}

}  // namespace

void begin_top_panel(const char* id, float min_height, ImVec4 fill, ImVec2 padding) {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  // The bar is as high as one line of its contents, and never less than the minimum.
  const float least = std::max(min_height, ImGui::GetFrameHeight() + 2 * padding.y);
  float height = least;
  // A row that wrapped last frame keeps its further lines.
  if (const std::optional<float> last = imgui_internals::window_content_height(id))
    height = std::max(height, *last + 2 * padding.y);
  imgui_internals::begin_viewport_side_bar(id, ImGuiDir_Up, height,
                                           ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings |
                                               ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground);
  ImGui::PopStyleVar(3);
  // The contents may wrap onto more lines than last frame's: they are drawn unclipped below the
  // bar, over a fill laid under them once their height is known (end_top_panel).
  // Made in place: a draw-list splitter must never be copied (it owns its channels' buffers).
  TopBar& bar = open_top_bars().emplace_back();
  bar.fill = fill;
  bar.least = least;
  bar.padding_y = padding.y;
  bar.layers.Split(ImGui::GetWindowDrawList(), 2);
  bar.layers.SetCurrentChannel(ImGui::GetWindowDrawList(), 1);
  const ImVec2 pos = ImGui::GetWindowPos();
  ImGui::PushClipRect(pos, ImVec2(pos.x + ImGui::GetWindowWidth(), imgui_internals::main_build_work_rect().second.y),
                      false);
}

void end_top_panel() {
  TopBar& bar = open_top_bars().back();
  ImGui::PopClipRect();
  // The height the next frame's begin_top_panel takes, already in this frame.
  imgui_internals::resize_current_top_bar(
      std::max(bar.least, imgui_internals::content_height_so_far() + 2 * bar.padding_y));
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  bar.layers.SetCurrentChannel(draw, 0);
  draw->AddRectFilled(pos, ImVec2(pos.x + size.x, pos.y + size.y), ImGui::GetColorU32(bar.fill));
  bar.layers.Merge(draw);
  draw->AddLine(ImVec2(pos.x, pos.y + size.y - 1), ImVec2(pos.x + size.x, pos.y + size.y - 1),
                ImGui::GetColorU32(ImGuiCol_Separator));
  open_top_bars().pop_back();
  ImGui::End();
}

PanelRect work_area(float bottom_reserved) {
  const auto [min, max] = imgui_internals::main_build_work_rect();
  PanelRect area{min, max};
  area.max.y = std::max(area.min.y, area.max.y - bottom_reserved);
  return area;
}

SidePanelLayout side_panels(const char* id, PanelRect area, float centre_least) {
  SidePanelLayout layout;
  float left = kept_width(id, true), right = kept_width(id, false);
  // In a narrow window both panels give up width, down to their least, before the centre goes below
  // its least (whose captions and read-outs would overlap); their kept widths stay for a wider one.
  const float over = left + right - std::max(area.width() - centre_least, 0.0f);
  if (over > 0) {
    const float left_spare = left - kSidePanelMin, right_spare = right - kSidePanelMin;
    float from_left = std::min(over / 2, left_spare);
    const float from_right = std::min(over - from_left, right_spare);
    from_left = std::min(over - from_right, left_spare);
    left -= from_left;
    right -= from_right;
  }
  left = std::min(left, std::max(area.width(), 0.0f));
  right = std::min(right, std::max(area.width() - left, 0.0f));
  layout.left = {area.min, ImVec2(area.min.x + left, area.max.y)};
  layout.right = {ImVec2(area.max.x - right, area.min.y), area.max};
  layout.centre = {ImVec2(layout.left.max.x, area.min.y), ImVec2(layout.right.min.x, area.max.y)};
  return layout;
}

void side_panel_splitters(const char* id, const SidePanelLayout& layout) {
  splitter(id, true, layout);
  splitter(id, false, layout);
}

void begin_panel(const char* id, PanelRect rect, ImVec2 padding, ImGuiWindowFlags extra) {
  ImGui::SetNextWindowPos(rect.min, ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(std::max(rect.width(), 1.0f), std::max(rect.height(), 1.0f)), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::Begin(id, nullptr, kPanelFlags | extra);
  ImGui::PopStyleVar(4);
}

void end_panel() { ImGui::End(); }

void begin_side_scroll(const char* id, ImVec2 size, ImGuiWindowFlags extra) {
  // The scrollbar is drawn by the child's Begin: unseen there while its contents fit (as of last frame).
  constexpr ImGuiCol kBarParts[] = {ImGuiCol_ScrollbarBg, ImGuiCol_ScrollbarGrab, ImGuiCol_ScrollbarGrabHovered,
                                    ImGuiCol_ScrollbarGrabActive};
  const bool hidden = !imgui_internals::child_overflowed(id);
  if (hidden)
    for (ImGuiCol part : kBarParts) ImGui::PushStyleColor(part, ImVec4(0, 0, 0, 0));
  ImGui::BeginChild(id, size, false, extra | ImGuiWindowFlags_AlwaysVerticalScrollbar);
  if (hidden) ImGui::PopStyleColor(IM_ARRAYSIZE(kBarParts));
  mark_steady_scroll();
}

void end_side_scroll() {
  settle_steady_blocks();
  ImGui::EndChild();
}

void begin_side_panel(const char* id, PanelRect rect, ImVec2 padding) {
  begin_panel(id, rect, ImVec2(0, 0), ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  begin_side_scroll("##side_scroll", ImVec2(0, 0), ImGuiWindowFlags_AlwaysUseWindowPadding);
  ImGui::PopStyleVar();
}

void end_side_panel() {
  end_side_scroll();
  end_panel();
}

}  // namespace vantolin::ui
