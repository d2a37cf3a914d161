// Boxes of nodes and subtrees: each mesh's box carried to the world by its corners.
#include "vantolin-ui/view3d/bounds.h"

#include <cmath>

namespace vantolin::ui {

namespace {

// Computes world boxes by growing an optional box point by point, where an empty optional means no
// vertices were found. node_children turns parent links into child lists, subtree_box walks them
// from one node, and add_node adds the transformed corners of each mesh it meets. whole_box joins
// the subtree boxes of the root nodes. During a walk NaN marks an axis that has no value yet;
// subtree_box replaces it with 0 before returning, so whole_box can compare plainly.
void grow(std::optional<Bounds>& box, const std::array<double, 3>& p) {
  if (!box) {
    box = Bounds{};
    // Starting from the zeros of Bounds{} would pull the origin into the box: x values 2 and 5
    // would give 0 to 5 instead of 2 to 5.
    for (int a = 0; a < 3; ++a) box->min[a] = box->max[a] = std::nan("");
  }
  for (int a = 0; a < 3; ++a) {
    // Only the NaN axis is skipped; the point's other coordinates still count.
    if (std::isnan(p[a])) continue;
    if (std::isnan(box->min[a]) || p[a] < box->min[a]) box->min[a] = p[a];
    if (std::isnan(box->max[a]) || p[a] > box->max[a]) box->max[a] = p[a];
  }
}

// The vertices drawn for a mesh: its posed ones when the scene has them, else its own.
template <class Positions>
std::optional<Bounds> local_box(const Positions& positions) {
  std::optional<Bounds> local;
  // Stops before an incomplete triple: 8 numbers give two points and the last two are ignored.
  for (std::size_t i = 0; i + 2 < positions.size(); i += 3)
    grow(local, {positions[i], positions[i + 1], positions[i + 2]});
  return local;
}

void add_node(const DrawAssets& scene, std::uint64_t n, std::optional<Bounds>& box, bool posed) {
  const DrawNode& node = scene.nodes[n];
  // Returning without touching the box lets a subtree with no usable mesh end as none.
  if (!node.mesh || *node.mesh >= scene.meshes.size() || !scene.meshes[*node.mesh]) return;
  const DrawMesh& mesh = *scene.meshes[*node.mesh];
  const PosedVertices* pose = nullptr;
  // The search does not stop at a match, so the last pose for a mesh id wins.
  if (posed)
    for (const PosedVertices& p : scene.posed)
      if (p.mesh_id == mesh.id) pose = &p;
  // Guarantees that local holds a box when it is dereferenced below. A pose with no positions adds
  // nothing, even if the mesh has its own.
  if ((pose ? pose->positions.size() : mesh.positions.size()) < 3) return;
  const std::optional<Bounds> local = pose ? local_box(pose->positions) : local_box(mesh.positions);
  // No instance list means one copy at the node's transform; an empty list means no copies at all.
  const std::size_t copies = node.instances ? node.instances->size() : 1;
  for (std::size_t copy = 0; copy < copies; ++copy) {
    const Mat4 m = node.instances ? core::mat4_mul(node.world, (*node.instances)[copy]) : node.world;
    // The bits of corner choose max or min per axis: 5 is max x, min y, max z. All eight are
    // needed because a rotation can make any of them the extreme. The result encloses the mesh but
    // can be looser than a box of its transformed vertices.
    for (int corner = 0; corner < 8; ++corner) {
      const double x = corner & 1 ? local->max[0] : local->min[0];
      const double y = corner & 2 ? local->max[1] : local->min[1];
      const double z = corner & 4 ? local->max[2] : local->min[2];
      // Column-major product, with the translation in elements 12 to 14.
      grow(box, {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                 m[2] * x + m[6] * y + m[10] * z + m[14]});
    }
  }
}

std::optional<Bounds> subtree_box(const DrawAssets& scene, const std::vector<std::vector<std::uint64_t>>& children,
                                  std::uint64_t node, bool posed) {
  // The child lists must come from this same scene; a differing count gives none instead of
  // indexing out of range.
  if (node >= scene.nodes.size() || children.size() != scene.nodes.size()) return std::nullopt;
  std::optional<Bounds> box;
  std::vector<std::uint64_t> stack{node};
  std::vector<bool> seen(scene.nodes.size(), false);
  while (!stack.empty()) {
    const std::uint64_t n = stack.back();
    stack.pop_back();
    if (seen[n]) continue;  // the links are a tree; a cycle is walked once
    seen[n] = true;
    add_node(scene, n, box, posed);
    for (std::uint64_t c : children[n]) stack.push_back(c);
  }
  // Testing min is enough, since grow sets min and max of an axis together.
  if (box && (std::isnan(box->min[0]) || std::isnan(box->min[1]) || std::isnan(box->min[2]))) {
    // Every corner had a NaN on some axis: the finite axes stand, the others are 0.
    for (int a = 0; a < 3; ++a)
      if (std::isnan(box->min[a])) box->min[a] = box->max[a] = 0;
  }
  return box;
}

std::optional<Bounds> whole_box(const DrawAssets& scene, bool posed) {
  const auto children = node_children(scene);
  std::optional<Bounds> all;
  for (std::uint64_t n = 0; n < scene.nodes.size(); ++n) {
    const auto parent = scene.nodes[n].parent;
    // The reverse of the test in node_children, so a node skipped here is in some other node's
    // child list. Change both together, or nodes will be missed or walked twice.
    if (parent && *parent < scene.nodes.size() && *parent != n) continue;
    if (const auto box = subtree_box(scene, children, n, posed)) {
      if (!all) all = box;
      for (int a = 0; a < 3; ++a) {
        all->min[a] = std::min(all->min[a], box->min[a]);
        all->max[a] = std::max(all->max[a], box->max[a]);
      }
    }
  }
  return all;
}

}  // namespace

// An out-of-range parent link is ignored, which leaves that node a root. Children are listed in
// ascending order.
std::vector<std::vector<std::uint64_t>> node_children(const DrawAssets& scene) {
  std::vector<std::vector<std::uint64_t>> children(scene.nodes.size());
  for (std::uint64_t n = 0; n < scene.nodes.size(); ++n) {
    const auto parent = scene.nodes[n].parent;
    if (parent && *parent < scene.nodes.size() && *parent != n) children[*parent].push_back(n);
  }
  return children;
}

// Rebuilds the child lists on each call; when querying many nodes, make them once and use the
// other overload.
std::optional<Bounds> Bounds::add_draw_item(const DrawAssets& scene, std::uint64_t node) {
  return add_draw_item(scene, node_children(scene), node);
}

std::optional<Bounds> Bounds::add_draw_item(const DrawAssets& scene,
                                            const std::vector<std::vector<std::uint64_t>>& children,
                                            std::uint64_t node) {
  return subtree_box(scene, children, node, false);
}

std::optional<Bounds> scene_bounds(const DrawAssets& scene) { return whole_box(scene, false); }

std::optional<Bounds> drawn_bounds(const DrawAssets& scene) { return whole_box(scene, true); }

}  // namespace vantolin::ui
