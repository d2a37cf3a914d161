// Boxes of nodes and subtrees: each mesh's box carried to the world by its corners.
#include "vantolin-ui/view3d/bounds.h"

#include <cmath>

namespace vantolin::ui {

namespace {

void grow(std::optional<Bounds>& box, const std::array<double, 3>& p) {
  if (!box) {
    box = Bounds{};
    for (int a = 0; a < 3; ++a) box->min[a] = box->max[a] = std::nan("");
  }
  for (int a = 0; a < 3; ++a) {
    if (std::isnan(p[a])) continue;
    if (std::isnan(box->min[a]) || p[a] < box->min[a]) box->min[a] = p[a];
    if (std::isnan(box->max[a]) || p[a] > box->max[a]) box->max[a] = p[a];
  }
}

void add_node(const DrawAssets& scene, std::uint64_t n, std::optional<Bounds>& box) {
  const DrawNode& node = scene.nodes[n];
  if (!node.mesh || *node.mesh >= scene.meshes.size() || !scene.meshes[*node.mesh]) return;
  const DrawMesh& mesh = *scene.meshes[*node.mesh];
  if (mesh.positions.size() < 3) return;
  std::optional<Bounds> local;
  for (std::size_t i = 0; i + 2 < mesh.positions.size(); i += 3)
    grow(local, {mesh.positions[i], mesh.positions[i + 1], mesh.positions[i + 2]});
  const std::size_t copies = node.instances ? node.instances->size() : 1;
  for (std::size_t copy = 0; copy < copies; ++copy) {
    const Mat4 m = node.instances ? core::mat4_mul(node.world, (*node.instances)[copy]) : node.world;
    for (int corner = 0; corner < 8; ++corner) {
      const double x = corner & 1 ? local->max[0] : local->min[0];
      const double y = corner & 2 ? local->max[1] : local->min[1];
      const double z = corner & 4 ? local->max[2] : local->min[2];
      grow(box, {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                 m[2] * x + m[6] * y + m[10] * z + m[14]});
    }
  }
}

}  // namespace

std::vector<std::vector<std::uint64_t>> node_children(const DrawAssets& scene) {
  std::vector<std::vector<std::uint64_t>> children(scene.nodes.size());
  for (std::uint64_t n = 0; n < scene.nodes.size(); ++n) {
    const auto parent = scene.nodes[n].parent;
    if (parent && *parent < scene.nodes.size() && *parent != n) children[*parent].push_back(n);
  }
  return children;
}

std::optional<Bounds> Bounds::add_draw_item(const DrawAssets& scene, std::uint64_t node) {
  return add_draw_item(scene, node_children(scene), node);
}

std::optional<Bounds> Bounds::add_draw_item(const DrawAssets& scene,
                                            const std::vector<std::vector<std::uint64_t>>& children,
                                            std::uint64_t node) {
  if (node >= scene.nodes.size() || children.size() != scene.nodes.size()) return std::nullopt;
  std::optional<Bounds> box;
  std::vector<std::uint64_t> stack{node};
  std::vector<bool> seen(scene.nodes.size(), false);
  while (!stack.empty()) {
    const std::uint64_t n = stack.back();
    stack.pop_back();
    if (seen[n]) continue;  // the links are a tree; a cycle is walked once
    seen[n] = true;
    add_node(scene, n, box);
    for (std::uint64_t c : children[n]) stack.push_back(c);
  }
  if (box && (std::isnan(box->min[0]) || std::isnan(box->min[1]) || std::isnan(box->min[2]))) {
    // Every corner had a NaN on some axis: the finite axes stand, the others are 0.
    for (int a = 0; a < 3; ++a)
      if (std::isnan(box->min[a])) box->min[a] = box->max[a] = 0;
  }
  return box;
}

std::optional<Bounds> scene_bounds(const DrawAssets& scene) {
  const auto children = node_children(scene);
  std::optional<Bounds> all;
  for (std::uint64_t n = 0; n < scene.nodes.size(); ++n) {
    const auto parent = scene.nodes[n].parent;
    if (parent && *parent < scene.nodes.size() && *parent != n) continue;
    if (const auto box = Bounds::add_draw_item(scene, children, n)) {
      if (!all) all = box;
      for (int a = 0; a < 3; ++a) {
        all->min[a] = std::min(all->min[a], box->min[a]);
        all->max[a] = std::max(all->max[a], box->max[a]);
      }
    }
  }
  return all;
}

}  // namespace vantolin::ui
