// Model bounds by walking the default scene with world matrices, and row placement along X.
#include "vantolin-core/model/gltf/combine/bounds.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "vantolin-core/model/gltf/combine/index_remap.h"
#include "vantolin-core/model/gltf/combine/node_matrix.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/document/json_lookup.h"

namespace vantolin::core {

namespace {

using combine_detail::kIdentity;
using combine_detail::local_matrix;
using combine_detail::Matrix;
using combine_detail::multiply;
using gltf_detail::array_member;
using gltf_detail::object_member;

// Walks the node graph from the given roots with an explicit stack, multiplying each local matrix
// onto its parent's, and grows one Box by the transformed positions of every mesh it meets. Depth,
// the record of node and matrix pairs, and a total step count limit the walk, so a cycle among the
// nodes cannot keep it running. place_in_row uses only the X extents of such boxes and moves
// models through their root nodes, which must already be in the result.
constexpr std::uint32_t kMaxDepth = 256;

// Each entry carries its parent's world matrix, so the order in which entries are popped does not
// affect the result.
struct WalkEntry {
  Matrix parent;
  std::uint64_t node = 0;
  std::uint32_t depth = 0;
};

// Starts inside out, so the first number included replaces both ends. A box that never saw a point
// keeps its infinities, which model_bounds checks for.
struct Box {
  std::array<double, 3> min{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::infinity()};
  std::array<double, 3> max{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
};

// std::min/max would let a NaN through or not depending on the argument order.
void include(Box& box, int axis, double v) {
  // Two separate tests, since the first value has to set both ends. A NaN fails both and changes
  // nothing.
  if (v < box.min[axis]) box.min[axis] = v;
  if (v > box.max[axis]) box.max[axis] = v;
}

// A zero coefficient contributes nothing, also against a NaN coordinate: a point with a
// NaN y still counts on the axes y does not reach.
double term(double coefficient, double v) { return coefficient == 0 ? 0 : coefficient * v; }

// Matrices are column-major with the translation at 12 to 14: a pure move by (10, 0, 0) takes the
// point (1, 2, 3) to x = 1 + 10 = 11. An incomplete last triple is ignored.
void include_points(Box& box, const Matrix& m, const Accessor& accessor) {
  const std::vector<float> values = read_accessor_elements(accessor);
  for (std::size_t i = 0; i + 3 <= values.size(); i += 3) {
    const double x = values[i], y = values[i + 1], z = values[i + 2];
    for (int axis = 0; axis < 3; ++axis) {
      include(box, axis, term(m[axis], x) + term(m[4 + axis], y) + term(m[8 + axis], z) + m[12 + axis]);
    }
  }
}

void include_mesh(Box& box, const Matrix& m, const JsonValue& mesh, const GltfDocument& document) {
  const JsonObject* object = mesh.if_object();
  const JsonArray* primitives = object ? array_member(*object, "primitives") : nullptr;
  if (!primitives) return;
  for (const JsonValue& primitive : *primitives) {
    const JsonObject* p = primitive.if_object();
    const JsonObject* attributes = p ? object_member(*p, "attributes") : nullptr;
    if (!attributes) continue;
    // A missing or out-of-range index skips just this primitive; the others still count.
    if (auto position = json_index_below(attributes->get("POSITION"), document.accessors.size())) {
      include_points(box, m, document.accessors[*position]);
    }
  }
}

// A node met again under the same world matrix at no greater depth adds nothing new.
bool walked_before(std::vector<std::vector<std::pair<Matrix, std::uint32_t>>>& walked, std::uint64_t node,
                   const Matrix& m, std::uint32_t depth) {
  // The depth matters because an earlier, deeper visit may have had its subtree cut at the limit,
  // so a shallower one has to go on. Comparing bytes also lets a matrix holding NaN match itself.
  for (const auto& [seen, seen_depth] : walked[node]) {
    if (seen_depth <= depth && std::memcmp(seen.data(), m.data(), sizeof(Matrix)) == 0) return true;
  }
  walked[node].emplace_back(m, depth);
  return false;
}

}  // namespace

std::optional<ModelBounds> model_bounds(const GltfDocument& document, std::span<const std::uint64_t> roots) {
  static const JsonArray kNone;
  const JsonArray* nodes_member = array_member(document.root, "nodes");
  const JsonArray* meshes_member = array_member(document.root, "meshes");
  const JsonArray& nodes = nodes_member ? *nodes_member : kNone;
  const JsonArray& meshes = meshes_member ? *meshes_member : kNone;

  Box box;
  std::vector<std::vector<std::pair<Matrix, std::uint32_t>>> walked(nodes.size());
  std::vector<WalkEntry> stack;
  stack.reserve(roots.size());
  for (std::uint64_t r : roots) stack.push_back({kIdentity, r, 0});
  // Shared subtrees under changing matrices could still multiply; a tree never gets near this.
  const std::uint64_t max_steps = (kMaxDepth + 1) * static_cast<std::uint64_t>(nodes.size());
  // Only entries that pass the range and depth test count as steps; 10 nodes allow 257 × 10 =
  // 2570.
  std::uint64_t steps = 0;
  while (!stack.empty() && steps < max_steps) {
    // Copied, because the pop ends the entry's life and later pushes may move the stack's storage.
    const WalkEntry entry = stack.back();
    stack.pop_back();
    // Checked before the index is used on nodes and walked. A node at depth 256 is still visited,
    // its children are not.
    if (entry.node >= nodes.size() || entry.depth > kMaxDepth) continue;
    ++steps;
    const JsonValue& node = nodes[entry.node];
    const Matrix m = multiply(entry.parent, local_matrix(node));
    if (walked_before(walked, entry.node, m, entry.depth)) continue;
    const JsonObject* object = node.if_object();
    if (!object) continue;
    if (auto mesh = json_index_below(object->get("mesh"), meshes.size())) include_mesh(box, m, meshes[*mesh], document);
    if (const JsonArray* children = array_member(*object, "children")) {
      for (std::uint64_t c : index_list(*children)) stack.push_back({m, c, entry.depth + 1});
    }
  }
  // The X minimum is still infinite when no point gave a usable x.
  if (!std::isfinite(box.min[0])) return std::nullopt;
  return ModelBounds{box.min, box.max};
}

// Two passes, as the spacing depends on the widest box of all. With X ranges -1 to 1 and 3 to 7
// and gap 0.5, the spacing is 2: the first model moves by 1 to fill 0 to 2, and the second starts
// at 4, also moved by 1.
void place_in_row(GltfDocument& result, std::span<const PlacedModel> models, double gap) {
  double widest = 0;
  for (const PlacedModel& model : models) {
    if (!model.bounds) continue;
    const double width = model.bounds->max[0] - model.bounds->min[0];
    if (width > widest) widest = width;  // NaN leaves it
  }
  // A negative or NaN gap counts as 0, so the boxes touch.
  const double spacing = widest * (gap > 0 ? gap : 0);
  JsonArray nodes = kind_items(result.root, ItemKind::Nodes);
  double cursor = 0;
  for (const PlacedModel& model : models) {
    // A model without a box is not moved and takes up no room in the row.
    if (!model.bounds) continue;
    const double offset = cursor - model.bounds->min[0];
    assert(model.root_node < nodes.size());
    if (offset != 0 && model.root_node < nodes.size()) {
      if (JsonObject* node = nodes[model.root_node].if_object()) {
        node->insert("translation", JsonArray{JsonValue(offset), JsonValue(0.0), JsonValue(0.0)});
      }
    }
    // Advances by the model's width even when it needed no move.
    cursor = cursor + (model.bounds->max[0] - model.bounds->min[0]) + spacing;
  }
  // The edits were made on a copy of the nodes, so they take effect only here.
  set_kind_items(result.root, ItemKind::Nodes, std::move(nodes));
}

}  // namespace vantolin::core
