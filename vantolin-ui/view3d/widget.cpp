// The single 3D view widget: this frame's pointer input to the orbit camera and a pick, then the
// view's frame handed to the renderer.
#include "vantolin-ui/view3d/widget.h"

#include <algorithm>
#include <cmath>

#include "vantolin-ui/view3d/bounds.h"
#include "vantolin-ui/view3d/lines.h"
#include "vantolin-ui/view3d/picking.h"

namespace vantolin::ui {

namespace {

double view_aspect(ImVec2 min, ImVec2 max) {
  return static_cast<double>((max.x - min.x) / std::max(max.y - min.y, 1.0f));
}

// The selected subtree's box, walked again only for another scene or selection. The weak link
// tells a new scene from one that came back at the same address.
std::optional<Bounds> selection_box(View3dState& state, std::optional<std::uint64_t> selected) {
  if (!selected || !state.scene) return std::nullopt;
  if (state.children_of.lock() != state.scene) {
    state.children = node_children(*state.scene);
    state.children_of = state.scene;
    state.box_node.reset();
  }
  if (state.box_node != selected) {
    state.selection_box = Bounds::add_draw_item(*state.scene, state.children, *selected);
    state.box_node = selected;
  }
  return state.selection_box;
}

SingleViewFrame frame_with_lines(const View3dState& state, ImVec2 min, ImVec2 max, const std::optional<Bounds>& box) {
  SingleViewFrame frame;
  frame.grid_lines = grid_lines(state.grid_scale);
  if (box) frame.overlay_lines = selection_box_lines(box->min, box->max);
  frame.scene = state.scene;
  frame.viewer_id = state.viewer_id;
  frame.rect = {min.x, min.y, max.x, max.y};
  frame.frame = frame_uniform(state, view_aspect(min, max));
  frame.filtering = state.filtering;
  frame.view_mode = state.view_mode;
  return frame;
}

}  // namespace

std::uint32_t view_pixel_extent(float min, float max, float pixels_per_point) {
  const double extent = std::max(
      std::round(static_cast<double>(max) * pixels_per_point) - std::round(static_cast<double>(min) * pixels_per_point),
      0.0);
  if (!(extent <= 4294967040.0)) return 4294967295u;
  return static_cast<std::uint32_t>(extent);
}

SingleViewFrame single_view_frame(const View3dState& state, ImVec2 min, ImVec2 max,
                                  std::optional<std::uint64_t> selected) {
  const auto box = selected && state.scene ? Bounds::add_draw_item(*state.scene, *selected) : std::nullopt;
  return frame_with_lines(state, min, max, box);
}

View3dResponse view3d_widget(const char* id, View3dState& state, ImVec2 min, ImVec2 max,
                             std::optional<std::uint64_t> selected, View3dPort* renderer) {
  ImGuiIO& io = ImGui::GetIO();
  View3dResponse response;
  // 1. The view's area, sensing all three buttons.
  ImGui::SetCursorScreenPos(min);
  ImGui::InvisibleButton(
      id, ImVec2(std::max(max.x - min.x, 1.0f), std::max(max.y - min.y, 1.0f)),
      ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight | ImGuiButtonFlags_MouseButtonMiddle);
  response.hovered = ImGui::IsItemHovered();

  // 2. Its size in pixels.
  const float ppp = io.DisplayFramebufferScale.x > 0 ? io.DisplayFramebufferScale.x : 1.0f;
  state.pixel_size = std::pair{view_pixel_extent(min.x, max.x, ppp), view_pixel_extent(min.y, max.y, ppp)};
  ++state.frame_count;

  // 3. This frame's presses and releases.
  const int pressed = io.MouseClicked[0] ? 0 : io.MouseClicked[1] ? 1 : io.MouseClicked[2] ? 2 : -1;
  const bool released = io.MouseReleased[0] || io.MouseReleased[1] || io.MouseReleased[2];
  const double aspect = view_aspect(min, max);

  // 4. A press over the view starts a drag; a primary press picks before the camera moves.
  const bool press_here = response.hovered && pressed >= 0;
  if (press_here) {
    state.drag = static_cast<std::uint8_t>(pressed);
    if (pressed == 0 && ImGui::IsMousePosValid(&io.MousePos)) {
      const double w = static_cast<double>(max.x - min.x), h = static_cast<double>(max.y - min.y);
      const std::array<double, 2> ndc{2.0 * (io.MousePos.x - min.x) / w - 1.0, 1.0 - 2.0 * (io.MousePos.y - min.y) / h};
      const auto hit = state.scene ? pick_node(*state.scene, pick_ray(state, aspect, ndc)) : std::nullopt;
      response.pick = hit ? PickOutcome{PickOutcome::Hit, *hit} : PickOutcome{PickOutcome::Missed, 0};
    }
  }

  // 5. Orbit or pan by the pointer's movement; any release ends the drag.
  if (press_here || state.drag != 255) {
    const bool moved = ImGui::IsMousePosValid(&io.MousePos) && ImGui::IsMousePosValid(&io.MousePosPrev);
    const double dx = moved ? io.MouseDelta.x : 0.0, dy = moved ? io.MouseDelta.y : 0.0;
    OrbitCamera& camera = state.camera;
    if (state.drag == 0 || state.drag == 1) {
      camera.yaw -= 0.008 * dx;
      camera.pitch = std::clamp(camera.pitch + 0.008 * dy, -kPitchLimit, kPitchLimit);
    } else if (state.drag == 2) {
      const auto inverse = core::mat4_inverse(orbit_view_matrix(camera));
      if (inverse) {
        const double k = 0.0018 * camera.distance;
        for (int a = 0; a < 3; ++a) camera.target[a] += (*inverse)[a] * (-dx * k) + (*inverse)[4 + a] * (dy * k);
      }
    }
    if (released) state.drag = 255;
  }

  // 6. Wheel zoom: a notch is 50 points; up comes closer.
  const double scroll = static_cast<double>(io.MouseWheel) * kViewWheelNotchPoints;
  if (response.hovered && scroll != 0)
    state.camera.distance = std::min(std::max(state.camera.distance * std::exp(2 * scroll * -0.001), 0.05), 500.0);

  // 7. The frame to the renderer.
  if (renderer != nullptr)
    renderer->add_view(*ImGui::GetWindowDrawList(), frame_with_lines(state, min, max, selection_box(state, selected)));
  return response;
}

}  // namespace vantolin::ui
