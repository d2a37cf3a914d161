// The single 3D view's orbit camera and state, its Frame uniform values and picking rays.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "vantolin-ui/view3d/bounds.h"
#include "vantolin-ui/view3d/frame.h"

namespace vantolin::ui {

inline constexpr double kPitchLimit = 1.5207963267948965;  // π/2 − 0.05

struct OrbitCamera {
  std::array<double, 3> target{0, 0, 0};
  double distance = 4;
  double yaw = 0;
  double pitch = 0;

  std::array<double, 3> eye() const;
};

struct View3dState {
  OrbitCamera camera;
  double ambient = 1;
  double sun = 1;
  std::uint64_t viewer_id = 0;
  double grid_scale = 1;
  std::uint64_t frame_count = 0;
  std::shared_ptr<const DrawAssets> scene;
  TextureFiltering filtering;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> pixel_size;
  std::uint8_t drag = 255;  // 0 primary orbit, 1 secondary orbit, 2 middle pan, 255 none
  std::uint8_t view_mode = 0;
  // Made once per scene (and selection) rather than each frame: the child lists of `scene` and
  // the selected subtree's box, none when it has no vertices.
  std::weak_ptr<const DrawAssets> children_of;
  std::vector<std::vector<std::uint64_t>> children;
  std::optional<std::uint64_t> box_node;
  std::optional<Bounds> selection_box;
};

struct Ray {
  std::array<double, 3> origin{0, 0, 0};
  std::array<double, 3> direction{0, 0, 1};
};

// Look-at from the camera's eye to its target with +Y up (f64, column-major).
Mat4 orbit_view_matrix(const OrbitCamera& camera);
// Right-handed, 45° vertical, depth 0..1, near 0.01, far 1000 (f64).
Mat4 orbit_projection(double aspect);

FrameUniform frame_uniform(const View3dState& state, double aspect);

Ray unproject_ray(const Mat4& view, const Mat4& projection, std::array<double, 2> ndc);
Ray pick_ray(const View3dState& state, double aspect, std::array<double, 2> ndc);

}  // namespace vantolin::ui
