// Which node of a draw scene a ray through the view meets first.
#pragma once

#include <cstdint>
#include <optional>

#include "vantolin-ui/view3d/camera.h"

namespace vantolin::ui {

// The visible node whose triangle the ray meets nearest (world units), respecting each
// material's culling; ties keep the earlier node, instance and triangle.
std::optional<std::uint64_t> pick_node(const DrawAssets& scene, const Ray& ray);

}  // namespace vantolin::ui
