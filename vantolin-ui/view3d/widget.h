// The single interactive 3D view: orbit, pan, zoom, click picking, the grid and the selection box.
#pragma once

#include <cstdint>
#include <optional>

#include <imgui.h>

#include "vantolin-ui/view3d/camera.h"
#include "vantolin-ui/view3d/port.h"

namespace vantolin::ui {

struct PickOutcome {
  enum Kind : std::uint8_t { None, Missed, Hit };
  Kind kind = None;
  std::uint64_t node = 0;
};

struct View3dResponse {
  PickOutcome pick;
  bool hovered = false;
};

inline constexpr float kViewWheelNotchPoints = 50.0f;

// Lays out the view over `min`..`max` (screen points), applies this frame's pointer input to the
// camera, and hands the frame to `renderer` (none: nothing is drawn).
View3dResponse view3d_widget(const char* id, View3dState& state, ImVec2 min, ImVec2 max,
                             std::optional<std::uint64_t> selected, View3dPort* renderer);

// The frame the widget hands over, from the state as it stands.
SingleViewFrame single_view_frame(const View3dState& state, ImVec2 min, ImVec2 max,
                                  std::optional<std::uint64_t> selected);

// round(max · p) − round(min · p), at least 0, saturated to u32.
std::uint32_t view_pixel_extent(float min, float max, float pixels_per_point);

}  // namespace vantolin::ui
