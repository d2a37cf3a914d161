// The window's work area carved into panels, as Dear ImGui 1.86 has none of its own: bars along
// the top, the area left above the console, and two side panels with splitters around the centre.
#pragma once

#include <imgui.h>

namespace vantolin::ui {

struct PanelRect {
  ImVec2 min{0, 0};
  ImVec2 max{0, 0};
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
};

inline constexpr float kSidePanelWidth = 264;
inline constexpr float kSidePanelMin = 160;
inline constexpr float kSidePanelMax = 640;

// A bar across the top of the work area, under those added before it this frame, at least
// `min_height` points high (its contents decide), with its fill and inner margins and a separator
// line under it. Always call end_top_panel.
void begin_top_panel(const char* id, float min_height, ImVec4 fill, ImVec2 padding);
void end_top_panel();

// What is left of the window below this frame's top bars and above the bottom `bottom_reserved` points.
PanelRect work_area(float bottom_reserved);

struct SidePanelLayout {
  PanelRect left;
  PanelRect right;
  PanelRect centre;
};

// The area split into a left and a right panel of their kept widths (264 points at first, each
// 160 to 640) and the centre between them.
SidePanelLayout side_panels(const char* id, PanelRect area);

// The two splitters of `side_panels(id, …)`: strips over the panels' inner edges that drag their
// widths (seen from the next frame) and draw the panels' separator lines. Call after the panels.
void side_panel_splitters(const char* id, const SidePanelLayout& layout);

// A plain window over the rectangle: no title, no moving, no resizing, and below every window that
// opens later. Always call end_panel.
void begin_panel(const char* id, PanelRect rect, ImVec2 padding, ImGuiWindowFlags extra = 0);
void end_panel();

}  // namespace vantolin::ui
