// The On model view's start state, its camera framing and its hint text.
#include "vantolin-ui/on_model/state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "vantolin-ui/models/open.h"
#include "vantolin-ui/view3d/viewer.h"

namespace vantolin::ui {
namespace {

// Sets up the view's two cameras and works out where the scene camera stands. The constructor
// gives both a start position, reset_cameras puts the compare camera back and clears the seen
// scene counter, and frame_scene_camera fits the scene camera to bounds. Clearing the counter does
// not move the scene camera by itself: the next drawing of the scene finds no counter and frames
// it.
constexpr std::array<double, 3> kFrontNear{0, 0.35, 1.5};
constexpr double kSin22_5 = 0.3826834323650898;

}  // namespace

OwnerTarget owner_target(const ImageOwner& owner) {
  if (const auto* model = std::get_if<OwnerModel>(&owner)) return {kOwnerModelKind, model->id, model->name};
  if (const auto* scene = std::get_if<OwnerScene>(&owner)) return {kOwnerSceneKind, 0, scene->name};
  return {};
}

OnModelView::OnModelView() {
  viewer.labels = CompareLabels::defaults();
  viewer.set_camera(kFrontNear);
  viewer.hold_mode = 1;
  view.viewer_id = next_viewer_id();
  view.camera =
      OrbitCamera{.target = {0, 0, 0}, .distance = 4.0, .yaw = std::numbers::pi / 4, .pitch = std::numbers::pi / 5};
  view.ambient = 0.3;
  view.sun = 1.0;
  view.grid_scale = 1.0;
  view.scene = std::make_shared<const DrawAssets>();
}

void OnModelView::reset_cameras() {
  viewer.set_camera(kFrontNear);
  scene_counter_seen.reset();
}

void frame_scene_camera(View3dState& view, const std::optional<Bounds>& bounds) {
  if (!bounds) {
    view.camera.target = {0, 0, 0};
    view.camera.distance = 4.0;
    view.grid_scale = 1.0;
    return;
  }
  double largest = 0;
  for (int i = 0; i < 3; ++i) {
    view.camera.target[i] = (bounds->min[i] + bounds->max[i]) / 2;
    const double edge = bounds->max[i] - bounds->min[i];
    if (edge > largest) largest = edge;  // a NaN edge never wins
  }
  const double r = largest / 2;
  // Edges of 2, 4 and 1 give r = 2, a distance of 2 / 0.3827 * 1.4, about 7.32, and a grid scale
  // of 4 / 5 = 0.8. A single point still gets 0.2 * 1.4 = 0.28 and 0.5 / 5 = 0.1, so neither
  // becomes zero.
  view.camera.distance = std::max(r / kSin22_5, 0.2) * 1.4;
  view.grid_scale = std::max(2 * r, 0.5) / 5;
}

std::string on_model_hint(std::optional<std::uint64_t> triangles) {
  if (!triangles) return "HOLD H FOR THE ORIGINAL";
  return "HOLD H FOR THE ORIGINAL · " + digits_with_commas(*triangles) + " tris";
}

}  // namespace vantolin::ui
