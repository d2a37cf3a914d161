// World-space boxes of draw-scene nodes and their subtrees.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "vantolin-ui/view3d/records.h"

namespace vantolin::ui {

struct Bounds {
  std::array<double, 3> min{0, 0, 0};
  std::array<double, 3> max{0, 0, 0};

  // The node and every node below it; none when nothing there has vertices.
  static std::optional<Bounds> add_draw_item(const DrawAssets& scene, std::uint64_t node);
  // As above with the scene's child lists made beforehand (`node_children`).
  static std::optional<Bounds> add_draw_item(const DrawAssets& scene,
                                             const std::vector<std::vector<std::uint64_t>>& children,
                                             std::uint64_t node);
};

// Each node's children, from the parent links (a node that is its own parent has none through it).
std::vector<std::vector<std::uint64_t>> node_children(const DrawAssets& scene);

std::optional<Bounds> scene_bounds(const DrawAssets& scene);
// As scene_bounds, with the posed vertices in place of the meshes they replace: the box of what is drawn.
std::optional<Bounds> drawn_bounds(const DrawAssets& scene);

}  // namespace vantolin::ui
