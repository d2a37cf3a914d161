// The before/after model viewer: pointer input into camera velocities and divider moves, the
// hold key, the frame to the renderer, then the divider handle and captions over the picture.
#include "vantolin-ui/view3d/viewer_state.h"

#include <algorithm>
#include <cmath>

#include "vantolin-core/model/mat4.h"
#include "vantolin-ui/view3d/framing.h"
#include "vantolin-ui/view3d/viewer.h"
#include "vantolin-ui/view3d/widget.h"

namespace vantolin::ui {

namespace {

// Turns pointer input into camera motion and a divider position, then hands a compare frame to the
// renderer. model_viewer fits a pending box, reads the mouse, and adds to the velocities and zoom
// held in the state's camera; CompareCamera::step applies and decays them, so motion coasts on
// after a drag. view_frame then copies the state into the renderer's frame, and the divider and
// captions go on top. The camera has to step before the frame is built, or the picture would lag
// behind the input.
constexpr double kPi = 3.141592653589793;
// A step moves by 0.05 of a velocity and keeps 0.95 of it, so the moves add up to 0.05 / (1 -
// 0.95) = 1 times the velocity. A yaw velocity of 0.3 thus turns the camera 0.3 radians in the
// end.
constexpr double kStep = 0.05;
constexpr double kDamping = 0.95;

double length(const std::array<double, 3>& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Turns an amount in points into a factor on the eye distance. Positive amounts move away and
// negative ones come closer: 100 multiplies zoom by 1 / 0.95, about 1.053, and -100 by 0.95.
// Opposite amounts cancel out.
void zoom_by(double& zoom, double amount) {
  if (amount > 0) zoom /= std::pow(0.95, 0.01 * amount);
  if (amount < 0) zoom *= std::pow(0.95, 0.01 * -amount);
}

// The eye, made for the unit box at the origin, scaled and moved with the reach.
CompareCamera reached_camera(const std::array<double, 3>& eye, const CameraReach& reach) {
  CompareCamera camera;
  for (int i = 0; i < 3; ++i) {
    camera.eye[i] = reach.centre[i] + reach.size * eye[i];
    camera.target[i] = reach.centre[i];
  }
  return camera;
}

// The compare projection's near plane.
constexpr double kNear = 0.1;
// A view not drawn yet is taken to be as wide as the viewer usually is.
constexpr double kUndrawnAspect = 16.0 / 10;

// The start eye's direction at the distance the framing rule gives; the reach's camera for a box it cannot fit.
CompareCamera fitted_camera(const Bounds& box, double aspect) {
  const double r = length(kViewerStartEye);
  const std::array<double, 3> back{kViewerStartEye[0] / r, kViewerStartEye[1] / r, kViewerStartEye[2] / r};
  const double d = fit_distance(box, {-back[0], -back[1], -back[2]}, aspect, kNear);
  // Bounds that are not finite end here too: reach_of then returns the unit box, which gives the
  // plain start camera.
  if (!std::isfinite(d)) return reached_camera(kViewerStartEye, reach_of(box));
  CompareCamera camera;
  for (int i = 0; i < 3; ++i) {
    camera.target[i] = (box.min[i] + box.max[i]) / 2;
    camera.eye[i] = camera.target[i] + d * back[i];
  }
  return camera;
}

}  // namespace

// Splits the eye's offset from the target into distance r, yaw a about the Y axis and pitch p
// measured down from +Y, changes those, and rebuilds the eye around the moved target. For the
// start eye (0, 0.6, 2.8), r is about 2.864, a is 0 and p about 1.36.
void CompareCamera::step() {
  std::array<double, 3> d{eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
  const double r = length(d);
  double a = 0, p = 0;
  // An eye standing on its target has no direction, and d[1] / r would divide by zero, so both
  // angles stay 0.
  if (r * r != 0) {
    a = std::atan2(d[0], d[2]);
    p = std::acos(std::clamp(d[1] / r, -1.0, 1.0));
  }
  for (int i = 0; i < 3; ++i) target[i] += pan_velocity[i] * kStep;
  const double r2 = std::max(r * zoom, 0.0);
  const double a2 = a + yaw_velocity * kStep;
  // Stops just short of straight up and straight down, where x and z of the offset vanish and the
  // next step could no longer recover the yaw.
  const double p2 = std::clamp(std::clamp(p + pitch_velocity * kStep, 0.0, kPi), 1e-6, 3.141591653589793);
  eye = {target[0] + r2 * std::sin(p2) * std::sin(a2), target[1] + r2 * std::cos(p2),
         target[2] + r2 * std::sin(p2) * std::cos(a2)};
  yaw_velocity *= kDamping;
  pitch_velocity *= kDamping;
  for (double& v : pan_velocity) v *= kDamping;
  // Zoom is used up by one step and has no inertia, so the second step of an input frame does not
  // apply it again.
  zoom = 1.0;
}

// t grows with the eye's distance, so a far camera pans faster. A drag as long as the view is tall
// adds 2 * t to the pan velocity. `height` must not be zero; model_viewer passes at least 1.
void CompareCamera::pan(double dx, double dy, double height) {
  const double t = 0.41421356237309503 * length({target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]});
  // Elements 0 to 2 and 4 to 6 of the inverted view matrix serve as the camera's sideways and
  // upward axes in the scene. If the view cannot be inverted, the drag is ignored.
  const auto inverse = core::mat4_inverse(compare_look_at(eye, target));
  if (!inverse) return;
  for (int i = 0; i < 3; ++i)
    pan_velocity[i] += (*inverse)[i] * (-2 * dx * t / height) + (*inverse)[4 + i] * (2 * dy * t / height);
}

// A newly constructed state takes a fresh id, while a copy keeps its source's id and with it the
// key to the same GPU resources.
ViewerState::ViewerState() : viewer_id(next_viewer_id()) {}

void ViewerState::set_camera(std::array<double, 3> eye) {
  // Left in place, the pending box would be fitted at the next draw and overwrite the camera set
  // here.
  fit_pending.reset();
  camera = CompareCamera{};
  camera.eye = eye;
  camera.target = {0, 0, 0};
}

void ViewerState::set_camera(const CameraPreset& preset, const CameraReach& reach) {
  fit_pending.reset();
  camera = reached_camera(preset.eye, reach);
}

void ViewerState::frame(const Bounds& box) {
  const double aspect =
      pixel_size && pixel_size->second > 0 ? double(pixel_size->first) / pixel_size->second : kUndrawnAspect;
  camera = fitted_camera(box, aspect);
  fit_pending = box;
}

// A box from (0, 0, 0) to (2, 4, 1) gives centre (1, 2, 0.5) and size 4.
CameraReach reach_of(const Bounds& box) {
  CameraReach reach;
  double size = 0;
  for (int i = 0; i < 3; ++i) {
    const double centre = (box.min[i] + box.max[i]) / 2, edge = box.max[i] - box.min[i];
    // One bad axis discards the whole result, including the axes already filled in.
    if (!std::isfinite(centre) || !std::isfinite(edge)) return {};
    reach.centre[i] = centre;
    size = std::max(size, edge);
  }
  // A box with no extent keeps its own centre but gets size 1; with size 0 a preset would put the
  // eye on the target.
  reach.size = size > 0 ? size : 1;
  return reach;
}

ViewFrame ViewerState::view_frame(std::array<float, 4> rect, std::shared_ptr<const DrawAssets> before,
                                  std::shared_ptr<const DrawAssets> after) const {
  ViewFrame f;
  if (grey != 0) f.grey_material = grey_override_material();
  f.before = std::move(before);
  f.after = std::move(after);
  f.before_lines = std::make_shared<const std::vector<LineVertex>>();
  // Both sides share one empty list, so the pointers are set even when model_viewer has no lines
  // to put in their place.
  f.after_lines = f.before_lines;
  f.viewer_id = viewer_id;
  f.view = compare_look_at(camera.eye, camera.target);
  const double width = static_cast<double>(rect[2]) - rect[0], height = static_cast<double>(rect[3]) - rect[1];
  f.projection = compare_projection(width / std::max(height, 1.0));
  f.light = lights[shading == ShadingModel::Pbr ? 1 : 0];
  f.filtering = filtering;
  // Toggle mode gives one side the whole view: 1 while before is held, 0 otherwise. The stored
  // split is untouched, so the divider returns to its place in swipe mode.
  f.split = hold_mode == 1 ? (holding ? 1.0f : 0.0f) : split;
  f.shading = shading;
  f.render_mode = render_mode;
  return f;
}

// Swipe mode names both sides. Toggle mode names the picture being shown on the left and puts the
// hint on the right.
std::optional<std::pair<std::string_view, std::string_view>> viewer_captions(const ViewerState& state,
                                                                             bool has_content) {
  if (!has_content) return std::nullopt;
  const bool split_mode = state.hold_mode == 0;
  return std::pair<std::string_view, std::string_view>{
      split_mode || state.holding ? state.labels.before : state.labels.after,
      split_mode ? state.labels.after : state.labels.hint};
}

bool hold_key_down(const ImGuiIO& io) {
  // The index for Space comes from the platform's key map and can be -1 when unmapped, hence the
  // range check below. 'H' indexes KeysDown directly and so relies on key codes that use the
  // capital letter.
  const int space = ImGui::GetKeyIndex(ImGuiKey_Space);
  const bool down = io.KeysDown['H'] || (space >= 0 && space < IM_ARRAYSIZE(io.KeysDown) && io.KeysDown[space]);
  return down && !io.WantTextInput;
}

void add_compare_callback(const ViewFrame& frame, ImDrawList& painter, std::array<float, 4> rect,
                          View3dPort* renderer) {
  if (renderer != nullptr) renderer->add_compare(painter, build_compare_draw(frame, rect));
}

ViewerResponse model_viewer(const char* id, ViewerState& state, ImVec2 min, ImVec2 max,
                            std::shared_ptr<const DrawAssets> before, std::shared_ptr<const DrawAssets> after,
                            SharedLines before_lines, SharedLines after_lines, View3dPort* renderer) {
  ImGuiIO& io = ImGui::GetIO();
  ViewerResponse response;
  // 0. A box opened since the last draw, fitted now that the view's shape is known.
  if (state.fit_pending) {
    // Fitting comes before the input, so a drag or scroll in this same frame acts on the fitted
    // camera.
    state.camera = fitted_camera(*state.fit_pending, double(max.x - min.x) / std::max(double(max.y - min.y), 1.0));
    state.fit_pending.reset();
  }
  // 1. The view's area.
  ImGui::SetCursorScreenPos(min);
  ImGui::InvisibleButton(
      id, ImVec2(std::max(max.x - min.x, 1.0f), std::max(max.y - min.y, 1.0f)),
      ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight | ImGuiButtonFlags_MouseButtonMiddle);
  response.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  // 2. Its size in pixels.
  const float ppp = io.DisplayFramebufferScale.x > 0 ? io.DisplayFramebufferScale.x : 1.0f;
  state.pixel_size = std::pair{view_pixel_extent(min.x, max.x, ppp), view_pixel_extent(min.y, max.y, ppp)};
  // 3. The divider shows only in split mode with something to compare.
  const bool has_content = (before && !before->nodes.empty()) || (after && !after->nodes.empty());
  const bool divider_active = state.hold_mode == 0 && has_content;
  // 4. This frame's input.
  const int pressed = io.MouseClicked[0] ? 0 : io.MouseClicked[1] ? 1 : io.MouseClicked[2] ? 2 : -1;
  const bool released = io.MouseReleased[0] || io.MouseReleased[1] || io.MouseReleased[2];
  const bool pointer_known = ImGui::IsMousePosValid(&io.MousePos);
  // Without a valid previous position there is no real movement, so the deltas become 0 and the
  // camera does not jump.
  const bool moved_pointer = pointer_known && ImGui::IsMousePosValid(&io.MousePosPrev);
  const double dx = moved_pointer ? io.MouseDelta.x : 0.0, dy = moved_pointer ? io.MouseDelta.y : 0.0;
  const double scroll = static_cast<double>(io.MouseWheel) * kViewWheelNotchPoints;
  const float width = max.x - min.x;
  const ImVec2 hover = io.MousePos;
  // 5. Near the divider.
  const bool over_handle = divider_active && pointer_known && hover.x >= min.x && hover.x <= max.x &&
                           hover.y >= min.y && hover.y <= max.y &&
                           std::fabs(hover.x - (min.x + width * state.split)) <= kDividerReach;
  // 6. A press over the view starts a drag.
  if (response.hovered && pressed >= 0) {
    // The right button pans and the middle one zooms. The left takes the divider when near it,
    // else pans with Shift, Ctrl or Super held and orbits without. The mode stays in the state
    // until a release, so a drag continues outside the view.
    if (pressed == 1) state.drag_mode = 1;
    else if (pressed == 2) state.drag_mode = 2;
    else if (over_handle) state.drag_mode = 3;
    else state.drag_mode = io.KeyShift || io.KeyCtrl || io.KeySuper ? 1 : 0;
  }
  // 7. The drag.
  const double h = std::max(static_cast<double>(max.y - min.y), 1.0);
  bool moved = false;
  CompareCamera& camera = state.camera;
  switch (state.drag_mode) {
    case 0:
      // A drag over the full height is worth one whole turn: 150 points in a 600-point view add a
      // quarter turn, -pi / 2, to the velocity.
      camera.yaw_velocity += dx * (-2 * kPi) / h;
      camera.pitch_velocity += dy * (-2 * kPi) / h;
      moved = dx != 0 || dy != 0;
      break;
    case 1:
      camera.pan(dx, dy, h);
      moved = dx != 0 || dy != 0;
      break;
    case 2:
      zoom_by(camera.zoom, dy);
      moved = dx != 0 || dy != 0;
      break;
    case 3:
      // Follows the pointer's position rather than its movement, and stops 2% short of either
      // edge.
      if (pointer_known) state.split = std::clamp((hover.x - min.x) / std::max(width, 1.0f), 0.02f, 0.98f);
      break;
    default: break;
  }
  // Cleared after the switch, so movement in the release frame still counts. Releasing any of the
  // three buttons ends the drag.
  if (released) state.drag_mode = 255;
  // 8. Scrolling up comes closer.
  if (response.hovered && scroll != 0) {
    // One notch up is 50 points, so the amount is -100 and the eye comes 5% closer.
    zoom_by(camera.zoom, -2 * scroll);
    moved = true;
  }
  // 9. Input frames take two steps, the others one.
  if (moved) camera.step();
  camera.step();
  // 10. Keep frames coming while the camera coasts.
  response.repaint = std::fabs(camera.yaw_velocity) > 1e-7 || std::fabs(camera.pitch_velocity) > 1e-7 ||
                     length(camera.pan_velocity) > 1e-9;
  // 11. The resize cursor over the handle and while it is dragged.
  if (over_handle || state.drag_mode == 3) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  // 12. Holding for before.
  state.holding = state.hold_mode != 0 && !io.AppFocusLost && hold_key_down(io) ? 1 : 0;
  // 13. The picture.
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  painter.PushClipRect(min, max, true);
  const std::array<float, 4> rect{min.x, min.y, max.x, max.y};
  // The moves leave `before` and `after` empty, which is why has_content is worked out earlier.
  ViewFrame frame = state.view_frame(rect, std::move(before), std::move(after));
  if (before_lines) frame.before_lines = std::move(before_lines);
  if (after_lines) frame.after_lines = std::move(after_lines);
  add_compare_callback(frame, painter, rect, renderer);
  // 14. The divider and its handle.
  if (divider_active) {
    paint_divider(painter, min.x + width * state.split, min.y, max.y);
  }
  // 15. The captions.
  if (auto captions = viewer_captions(state, has_content)) {
    viewer_caption(painter, min.x + 14, min.y + 10, 0, captions->first);
    viewer_caption(painter, max.x - 14, min.y + 10, 2, captions->second);
  }
  painter.PopClipRect();
  return response;
}

}  // namespace vantolin::ui
