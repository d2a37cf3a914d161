// What the Models view controls set beside the viewer state: the stage's view mode, the shading
// model, texture filtering, camera and the light pair of each shading model.
#pragma once

#include <array>
#include <cstdint>

#include "vantolin-ui/view3d/filtering.h"

namespace vantolin::ui {

struct LightPair {
  double sun = 1;
  double ambient = 1;
};

struct ModelsViewOptions {
  std::uint8_t view_mode = 0;  // 0 3D, 1 UV, 2 Split
  ShadingModel shading_model = ShadingModel::BlinnPhong;
  TextureFiltering filtering;
  std::array<double, 3> camera_position{0, 0.35, 1.5};
  std::array<double, 3> camera_target{0, 0, 0};
  std::uint64_t camera_serial = 0;  // moves on every preset click, so the viewer drops its orbit and pan
  std::array<LightPair, 2> lights{};  // by shading model
};

}  // namespace vantolin::ui
