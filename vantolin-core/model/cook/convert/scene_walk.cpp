// The walk of a glTF scene's node tree: roots, visit order, parents and world matrices.
#include <algorithm>

#include "vantolin-core/model/cook/convert/steps.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/scene/scene_data.h"

namespace vantolin::core::cook_detail {

namespace {

// A scene's roots, or every node that is nobody's child when there are no scenes.
std::vector<std::uint64_t> scene_roots(const JsonObject& root, const JsonArray& nodes) {
  std::vector<std::uint64_t> roots;
  const JsonArray* scenes = member_array(root, "scenes");
  if (scenes && !scenes->empty()) {
    // A missing or out-of-range "scene" falls back to the first scene.
    const std::uint64_t chosen = json_index_below(root.get("scene"), scenes->size()).value_or(0);
    const JsonValue* scene_nodes = (*scenes)[chosen].get("nodes");
    const JsonArray* list = scene_nodes ? scene_nodes->if_array() : nullptr;
    // A chosen scene without a node list yields no roots; the parentless nodes are used only when
    // there are no scenes at all.
    if (!list) return roots;
    for (const JsonValue& entry : *list) {
      if (auto index = json_index_below(&entry, nodes.size())) roots.push_back(*index);
    }
    return roots;
  }
  // Needs a full pass first, since a node may be named as a child by one that comes later in the
  // list.
  std::vector<bool> is_child(nodes.size(), false);
  for (std::uint64_t n = 0; n < nodes.size(); ++n) {
    for (std::uint64_t child : node_children(nodes, n)) is_child[child] = true;
  }
  for (std::uint64_t n = 0; n < nodes.size(); ++n) {
    if (!is_child[n]) roots.push_back(n);
  }
  return roots;
}

}  // namespace

// Entries that are not an index into the nodes are left out, so callers can index per-node arrays
// with the result unchecked. Order and repeats are kept.
std::vector<std::uint64_t> node_children(const JsonArray& nodes, std::uint64_t node) {
  std::vector<std::uint64_t> out;
  if (node >= nodes.size()) return out;
  const JsonValue* children = nodes[node].get("children");
  const JsonArray* list = children ? children->if_array() : nullptr;
  if (!list) return out;
  for (const JsonValue& entry : *list) {
    if (auto index = json_index_below(&entry, nodes.size())) out.push_back(*index);
  }
  return out;
}

Mat4 walk_local_matrix(const JsonValue& node) {
  const JsonValue* matrix = node.get("matrix");
  const JsonArray* m = matrix ? matrix->if_array() : nullptr;
  // A full "matrix" takes precedence over translation, rotation and scale; one of any other length
  // is ignored.
  if (m && m->size() == 16) {
    Mat4 out{};
    for (std::size_t i = 0; i < 16; ++i) {
      const double* x = (*m)[i].if_number();
      // An entry that is not a number becomes 0 rather than voiding the whole matrix.
      out[i] = x ? *x : 0.0;
    }
    return out;
  }
  return trs_matrix(node_local_transform(node));
}

// Column-major: each group of four is a rotated axis times its scale, and the translation sits at
// 12 to 14. The rotation must be a unit quaternion, as it is not normalised here. A quarter turn
// about Z (z = w = sqrt 0.5) at scale 1 gives the first column 0, 1, 0.
Mat4 trs_matrix(const NodeTransform& t) {
  const double x = t.rotation[0], y = t.rotation[1], z = t.rotation[2], w = t.rotation[3];
  const double sx = t.scale[0], sy = t.scale[1], sz = t.scale[2];
  return Mat4{(1 - 2 * (y * y + z * z)) * sx,
              2 * (x * y + z * w) * sx,
              2 * (x * z - y * w) * sx,
              0,
              2 * (x * y - z * w) * sy,
              (1 - 2 * (x * x + z * z)) * sy,
              2 * (y * z + x * w) * sy,
              0,
              2 * (x * z + y * w) * sz,
              2 * (y * z - x * w) * sz,
              (1 - 2 * (x * x + y * y)) * sz,
              0,
              t.translation[0],
              t.translation[1],
              t.translation[2],
              1};
}

// Visits depth first, parents before children, with its own stack instead of recursion. Nodes the
// scene does not reach keep an identity world matrix and no parent, so check visited before using
// either.
NodeWalk walk_scene(const JsonObject& root) {
  const JsonArray& nodes = member_list(root, "nodes");
  NodeWalk walk;
  walk.parent.assign(nodes.size(), std::nullopt);
  walk.world.assign(nodes.size(), kMat4Identity);
  walk.visited.assign(nodes.size(), false);

  struct Entry {
    std::uint64_t node;
    std::optional<std::uint64_t> parent;
  };
  std::vector<std::uint64_t> roots = scene_roots(root, nodes);
  std::vector<Entry> stack;
  // Pushed in reverse so that the first root is popped first.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, std::nullopt});
  while (!stack.empty()) {
    const Entry entry = stack.back();
    stack.pop_back();
    // A node listed twice keeps its first place and parent. This also ends the walk when the
    // children form a cycle.
    if (walk.visited[entry.node]) continue;
    walk.visited[entry.node] = true;
    const Mat4 local = walk_local_matrix(nodes[entry.node]);
    // The parent's world matrix is final by now, because a child is pushed only after its parent
    // has been handled.
    walk.world[entry.node] = entry.parent ? mat4_mul(walk.world[*entry.parent], local) : local;
    walk.parent[entry.node] = entry.parent;
    walk.order.push_back(entry.node);
    std::vector<std::uint64_t> children = node_children(nodes, entry.node);
    // Reversed like the roots: with roots A and D, and B and C under A, the order is A, B, C, D.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, entry.node});
  }
  return walk;
}

// For each node gives itself if animated, else the closest animated ancestor. It stays empty when
// there is none or the node was not visited: in a chain 0, 1, 2 with only 0 animated, all three
// give 0.
std::vector<std::optional<std::uint64_t>> nearest_animated(const NodeWalk& walk, const std::vector<bool>& animated) {
  std::vector<std::optional<std::uint64_t>> nearest(walk.parent.size());
  // A parent is visited before its children, so one pass in visit order suffices.
  for (std::uint64_t node : walk.order) {
    // The flags may be fewer than the nodes; a node past their end counts as not animated.
    if (node < animated.size() && animated[node]) {
      nearest[node] = node;
    } else if (walk.parent[node]) {
      nearest[node] = nearest[*walk.parent[node]];
    }
  }
  return nearest;
}

}  // namespace vantolin::core::cook_detail
