// A scene's draw data moved and scaled into a unit frame, for views that show one model framed.
#pragma once

#include <array>
#include <optional>

#include "vantolin-ui/view3d/records.h"

namespace vantolin::ui {

// p -> (p - centre) / size; a size that is not a positive number leaves the scale at 1.
Mat4 unit_frame_matrix(const std::array<double, 3>& centre, double size);

// The scene's assets with every world matrix framed and every node's visibility ANDed with
// `visible`; no flag gives empty assets.
DrawAssets fit_transform(const DrawScene& scene, std::optional<bool> visible, const std::array<double, 3>& centre,
                         double size);

}  // namespace vantolin::ui
