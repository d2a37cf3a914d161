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
// `min_height` points high (its contents decide, in the frame they change), with its fill and
// inner margins and a separator line under it. Always call end_top_panel.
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
// 160 to 640) and the centre between them. In a window too narrow for both and `centre_least`,
// the panels give up width, down to their least.
inline constexpr float kCentreLeast = 160;
SidePanelLayout side_panels(const char* id, PanelRect area, float centre_least = kCentreLeast);

// The two splitters of `side_panels(id, …)`: strips over the panels' inner edges that drag their
// widths (seen from the next frame) and draw the panels' separator lines. Call after the panels.
void side_panel_splitters(const char* id, const SidePanelLayout& layout);

// A plain window over the rectangle: no title, no moving, no resizing, and below every window that
// opens later. Always call end_panel.
void begin_panel(const char* id, PanelRect rect, ImVec2 padding, ImGuiWindowFlags extra = 0);
void end_panel();

// A side panel's scrolling area: a child window of `size` (0: the rest of the current window)
// that keeps room for its vertical scrollbar whether or not the scrollbar shows, so that its
// rows do not re-wrap, and every row under them move, when its contents grow past its height.
// The scrollbar is drawn while there is something to scroll. Its SteadyBlocks keep the rows under
// the pointer where they are. Always call end_side_scroll.
void begin_side_scroll(const char* id, ImVec2 size = ImVec2(0, 0), ImGuiWindowFlags extra = 0);
void end_side_scroll();

// A side panel over the rectangle whose whole inside, within `padding`, is one side scroll.
// Always call end_side_panel.
void begin_side_panel(const char* id, PanelRect rect, ImVec2 padding);
void end_side_panel();

}  // namespace vantolin::ui
