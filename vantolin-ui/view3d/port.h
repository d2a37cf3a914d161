// The 3D renderer as the interface reaches it: views handed over during the frame, drawn off
// screen between building the frame and drawing it, then copied in where the view was laid out.
#pragma once

#include <imgui.h>

#include "vantolin-ui/view3d/frame.h"

namespace vantolin::ui {

class View3dPort {
 public:
  virtual ~View3dPort() = default;
  // Takes the view's frame and puts its paint on the list over the frame's rectangle.
  virtual void add_view(ImDrawList& list, SingleViewFrame frame) = 0;
  // Draws every view added since the last call into its own targets. The window calls it after
  // ImGui::Render and before the draw data is drawn.
  virtual void prepare(const ImDrawData& draw_data) = 0;
};

}  // namespace vantolin::ui
