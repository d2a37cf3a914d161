// Node matrices, parent links, world matrices and the JSON array reads of the draw records.
#include "vantolin-ui/view3d/records.h"

#include <algorithm>

#include "vantolin-core/model/gltf/document/index_value.h"

namespace vantolin::ui {

using core::JsonArray;
using core::JsonObject;
using core::JsonValue;

namespace {

// Turns a glTF node tree into world matrices. The JSON readers give none or an empty list for a
// value of the wrong shape, and the matrix builder then falls back to neutral parts. Parent links
// are gathered from the children lists, and world_matrices multiplies the local matrices down each
// chain, keeping finished results. Parents and locals are matched by node index, so both need one
// entry per node.
const JsonArray* array_of(const JsonValue* value) { return value ? value->if_array() : nullptr; }

std::optional<std::vector<double>> numbers_of_length(const JsonValue* value, std::size_t length) {
  auto numbers = json_number_array(value);
  if (!numbers || numbers->size() != length) return std::nullopt;
  return numbers;
}

}  // namespace

std::optional<std::vector<double>> json_number_array(const JsonValue* value) {
  const JsonArray* array = array_of(value);
  if (!array) return std::nullopt;
  std::vector<double> out;
  out.reserve(array->size());
  for (const JsonValue& element : *array) {
    const double* x = element.if_number();
    // One element that is not a number rejects the whole array, whereas json_index_list only
    // leaves out the element.
    if (!x) return std::nullopt;
    out.push_back(*x);
  }
  return out;
}

std::vector<std::uint64_t> json_index_list(const JsonValue* value) {
  std::vector<std::uint64_t> out;
  if (const JsonArray* array = array_of(value)) {
    for (const JsonValue& element : *array) {
      // Left-out elements close up the list, so a position in the result may differ from the one
      // in the array.
      if (auto index = core::json_index_value(&element)) out.push_back(*index);
    }
  }
  return out;
}

Mat4 gltf_node_matrix(const JsonObject& node) {
  // A valid matrix wins outright and the other three properties are not read. One of the wrong
  // length is treated as absent, and so is each of those properties.
  if (auto m = numbers_of_length(node.get("matrix"), 16)) {
    Mat4 out;
    for (int i = 0; i < 16; ++i) out[i] = (*m)[i];
    return out;
  }
  const auto t = numbers_of_length(node.get("translation"), 3).value_or(std::vector<double>{0, 0, 0});
  const auto r = numbers_of_length(node.get("rotation"), 4).value_or(std::vector<double>{0, 0, 0, 1});
  const auto s = numbers_of_length(node.get("scale"), 3).value_or(std::vector<double>{1, 1, 1});
  const double x = r[0], y = r[1], z = r[2], w = r[3];
  // Column-major: each rotation column is multiplied by its own scale, and the translation sits in
  // elements 12 to 14. The formula expects a unit quaternion. For a quarter turn about Z, (0, 0,
  // 0.7071, 0.7071), with an x scale of 2, the first column is about (0, 2, 0).
  return {s[0] * (1 - 2 * (y * y + z * z)),
          s[0] * (2 * (x * y + z * w)),
          s[0] * (2 * (x * z - y * w)),
          0,
          s[1] * (2 * (x * y - z * w)),
          s[1] * (1 - 2 * (x * x + z * z)),
          s[1] * (2 * (y * z + x * w)),
          0,
          s[2] * (2 * (x * z + y * w)),
          s[2] * (2 * (y * z - x * w)),
          s[2] * (1 - 2 * (x * x + y * y)),
          0,
          t[0],
          t[1],
          t[2],
          1};
}

std::vector<std::optional<std::uint64_t>> gltf_node_parents(const JsonObject& root) {
  const JsonArray* nodes = array_of(root.get("nodes"));
  if (!nodes) return {};
  std::vector<std::optional<std::uint64_t>> parents(nodes->size());
  for (std::uint64_t i = 0; i < nodes->size(); ++i) {
    for (std::uint64_t c : json_index_list((*nodes)[i].get("children"))) {
      // The first claim stands: if nodes 0 and 1 both list 2, its parent is 0. Self-links and
      // indices past the end are ignored, but longer cycles pass through and are cut in
      // world_matrices.
      if (c < nodes->size() && c != i && !parents[c]) parents[c] = i;
    }
  }
  return parents;
}

std::vector<Mat4> world_matrices(const std::vector<std::optional<std::uint64_t>>& parents,
                                 const std::vector<Mat4>& locals) {
  const std::size_t n = std::min(parents.size(), locals.size());
  std::vector<std::optional<Mat4>> memo(n);
  std::vector<std::uint64_t> chain;
  for (std::uint64_t c = 0; c < n; ++c) {
    if (memo[c]) continue;
    chain.assign(1, c);
    Mat4 current = core::kMat4Identity;
    // Climbs from c, child first, until it reaches a root, a parent outside the range or an
    // ancestor already worked out, whose matrix then becomes the starting point.
    while (true) {
      const auto parent = parents[chain.back()];
      if (!parent || *parent >= n) break;
      if (memo[*parent]) {
        current = *memo[*parent];
        break;
      }
      // Without a cycle a chain holds at most n nodes, so more than n entries means a repeat. With
      // two nodes that are each other's parent, the chain grows to 0, 1, 0 and stops at size 3.
      if (chain.size() > n) break;  // a cycle
      chain.push_back(*parent);
    }
    // Runs from the topmost node down, so that each parent's world matrix is ready as the left
    // factor for its child.
    for (auto v = chain.rbegin(); v != chain.rend(); ++v) {
      current = core::mat4_mul(current, locals[*v]);
      memo[*v] = current;
    }
  }
  std::vector<Mat4> out;
  out.reserve(n);
  for (const auto& m : memo) out.push_back(m.value_or(core::kMat4Identity));
  return out;
}

std::vector<Mat4> all_node_world_matrices(const JsonObject& root) {
  std::vector<Mat4> locals;
  if (const JsonArray* nodes = array_of(root.get("nodes"))) {
    locals.reserve(nodes->size());
    for (const JsonValue& node : *nodes) {
      const JsonObject* object = node.if_object();
      // An entry that is not an object still gets a matrix; skipping it would shift every later
      // node against its parent link.
      locals.push_back(object ? gltf_node_matrix(*object) : core::kMat4Identity);
    }
  }
  return world_matrices(gltf_node_parents(root), locals);
}

}  // namespace vantolin::ui
