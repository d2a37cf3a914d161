// The 3D renderer as the interface reaches it: views handed over during the frame, drawn off
// screen between building the frame and drawing it, then copied in where the view was laid out.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include <imgui.h>

#include "vantolin-ui/view3d/capture.h"
#include "vantolin-ui/view3d/compare.h"
#include "vantolin-ui/view3d/frame.h"

namespace vantolin::ui {

class View3dPort {
 public:
  virtual ~View3dPort() = default;
  // Takes the view's frame and puts its paint on the list over the frame's rectangle.
  virtual void add_view(ImDrawList& list, SingleViewFrame frame) = 0;
  // The same for a before/after view; a renderer without one draws nothing.
  virtual void add_compare(ImDrawList&, CompareDraw) {}
  // Takes a frame's capture jobs, drawn in its prepare step and read back in later ones. A
  // renderer that cannot capture finishes them at once.
  virtual void add_capture(ImDrawList&, std::shared_ptr<CaptureCallback> callback) {
    callback->fail_all(kNoRendererError);
  }
  // The largest capture it renders, width and height; none when it cannot tell.
  virtual std::optional<std::pair<std::uint32_t, std::uint32_t>> largest_capture() const { return std::nullopt; }
  // Draws every view added since the last call into its own targets. The window calls it after
  // ImGui::Render and before the draw data is drawn.
  virtual void prepare(const ImDrawData& draw_data) = 0;
};

}  // namespace vantolin::ui
