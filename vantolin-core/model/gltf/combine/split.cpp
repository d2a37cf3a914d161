// Splitting a glTF model into parts: each part is cut from a copy of the model by collecting
// its nodes (children and skin joints), wrapping its top nodes in the placement of their
// former parents, and pruning the copy to those nodes; only then is the data it kept copied.
#include "vantolin-core/model/gltf/combine/split.h"

#include <array>
#include <cstring>
#include <string>
#include <optional>
#include <unordered_set>
#include <utility>

#include "vantolin-core/model/gltf/combine/index_remap.h"
#include "vantolin-core/model/gltf/combine/node_matrix.h"
#include "vantolin-core/model/gltf/combine/prune.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/document/json_lookup.h"
#include "vantolin-core/model/gltf/scene/scene_data.h"

namespace vantolin::core {

namespace {

using gltf_detail::array_member;
using gltf_detail::object_member;
using combine_detail::kIdentity;
using combine_detail::local_matrix;
using combine_detail::Matrix;
using combine_detail::multiply;

// A cycle in "children" must not stall the upward walk.
constexpr int kMaxAncestors = 257;

// The comparison is exact, with no tolerance: a matrix that rounding has moved slightly off
// identity counts as a placement and gets a wrapper node in `split_gltf_parts`.
bool is_identity(const Matrix& m) {
  for (std::size_t i = 0; i < 16; ++i) {
    if (!(m[i] == kIdentity[i])) return false;  // NaN differs
  }
  return true;
}

// `node` must be below `nodes.size()`, since it is used as a subscript unchecked. The children
// that come back are raw indices that may lie outside the array, so callers compare them with the
// node count before using them.
std::vector<std::uint64_t> children_of(const JsonArray& nodes, std::uint64_t node) {
  const JsonObject* object = nodes[node].if_object();
  const JsonArray* children = object ? array_member(*object, "children") : nullptr;
  return children ? index_list(*children) : std::vector<std::uint64_t>{};
}

// Node n's parent: the highest-numbered node listing it as a child.
std::vector<std::optional<std::uint64_t>> parent_table(const JsonArray& nodes) {
  // A node that stays empty here is listed by no other node. `split_gltf_parts` builds this table
  // after `check_node_graph` has passed, so each node then has at most one candidate.
  std::vector<std::optional<std::uint64_t>> parent(nodes.size());
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    for (std::uint64_t c : children_of(nodes, n)) {
      if (c < nodes.size()) parent[c] = n;
    }
  }
  return parent;
}

// The part's nodes: its subtree and, for every skin used in it, the skin's joints with theirs.
std::vector<bool> collect_part(const JsonObject& root, const JsonArray& nodes, std::uint64_t top) {
  // The walk uses an explicit stack, so deep hierarchies do not use up the call stack. With top 1
  // using a skin whose joints are 4 and 5, and 5 a child of 4: 1 is kept and pushes 4 and 5, 5 is
  // kept, 4 is kept and pushes 5 again, and that second 5 is skipped. The result is 1, 4 and 5.
  const JsonArray* skins = array_member(root, "skins");
  std::vector<bool> keep(nodes.size(), false);
  std::vector<std::uint64_t> stack = {top};
  while (!stack.empty()) {
    const std::uint64_t k = stack.back();
    stack.pop_back();
    // This one test drops indices outside the array and nodes already kept. The second half is
    // what ends the walk when joints and children reach the same node by two ways.
    if (k >= nodes.size() || keep[k]) continue;
    keep[k] = true;
    for (std::uint64_t c : children_of(nodes, k)) stack.push_back(c);
    // The skin is looked up for each node reached, joints and their descendants included, so a
    // skin used below a joint brings in its own joints too.
    const auto skin = json_index_value(nodes[k].get("skin"));
    const JsonObject* skin_object = skin && skins && *skin < skins->size() ? (*skins)[*skin].if_object() : nullptr;
    const JsonArray* joints = skin_object ? array_member(*skin_object, "joints") : nullptr;
    if (joints) {
      for (std::uint64_t j : index_list(*joints)) stack.push_back(j);
    }
  }
  return keep;
}

// The document with each accessor's data and each image's bytes replaced by its own number.
// Pruning never reads them, so a part copies only the data it keeps (`fill_data`), not the
// whole model's.
GltfDocument tagged_copy(const GltfDocument& document) {
  // The tag is the item's position in the full document, and it travels with the item when pruning
  // renumbers. If accessor 7 ends up at position 2 of a part, its bytes still say 7, and
  // `fill_data` fetches the data of accessor 7.
  const auto tag = [](std::size_t i) {
    std::vector<std::uint8_t> bytes(sizeof(std::uint64_t));
    std::memcpy(bytes.data(), &i, sizeof(std::uint64_t));
    return bytes;
  };
  GltfDocument out{.root = document.root, .buffer_members = document.buffer_members};
  out.accessors.reserve(document.accessors.size());
  for (std::size_t i = 0; i < document.accessors.size(); ++i) {
    const Accessor& a = document.accessors[i];
    out.accessors.push_back(a.with_data(a.component_type, tag(i)));
  }
  out.images.reserve(document.images.size());
  for (std::size_t i = 0; i < document.images.size(); ++i) {
    const GltfImage& image = document.images[i];
    out.images.push_back({.members = image.members, .bytes = tag(i), .mime_type = image.mime_type});
  }
  return out;
}

// Works only on a part that came from `tagged_copy` and has not been filled yet: `number` reads
// eight bytes from each item and uses them as a subscript into `document`. A second call would
// take real data for a tag. `document` must be the same one the tags were made from.
void fill_data(GltfDocument& part, const GltfDocument& document) {
  const auto number = [](const std::vector<std::uint8_t>& bytes) {
    std::uint64_t i = 0;
    std::memcpy(&i, bytes.data(), sizeof i);
    return i;
  };
  for (Accessor& a : part.accessors) a.data = document.accessors[number(a.data)].data;
  for (GltfImage& image : part.images) image.bytes = document.images[number(image.bytes)].bytes;
}

// Parts are cut along "children", so they must form a forest over the nodes there are: a
// loop or a node listed twice would be copied into every part that reaches it.
Result<void> check_node_graph(const JsonObject& root, const JsonArray& nodes) {
  const std::string count = std::to_string(nodes.size());
  // The scene's own indices are checked first, so a bad root is reported before the child lists
  // are read.
  for (std::uint64_t r : scene_root_nodes(root)) {
    if (r >= nodes.size())
      return fail("The model's scene names node " + std::to_string(r) + ", but it has " + count + " nodes.");
  }
  std::vector<std::optional<std::uint64_t>> parent(nodes.size());
  for (std::uint64_t n = 0; n < nodes.size(); ++n) {
    const std::string name = std::to_string(n);
    for (std::uint64_t c : children_of(nodes, n)) {
      const std::string child = std::to_string(c);
      if (c >= nodes.size())
        return fail("Node " + name + " names child " + child + ", but the model has " + count + " nodes.");
      // The order of these tests decides which message is given. A self-reference and a repeated
      // child are singled out before the general case of two parents, which would otherwise report
      // a repeated child as belonging to node n and node n.
      if (c == n) return fail("Node " + name + " lists itself among its children: the node graph has a loop.");
      if (parent[c] == n) return fail("Node " + name + " lists node " + child + " twice among its children.");
      if (parent[c])
        return fail("Node " + child + " is a child of both node " + std::to_string(*parent[c]) + " and node " + name +
                    ".");
      parent[c] = n;
    }
  }
  // With one parent each, a walk upwards that meets itself is a loop.
  enum : std::uint8_t { kUnseen, kOnWalk, kDone };
  std::vector<std::uint8_t> state(nodes.size(), kUnseen);
  std::vector<std::uint64_t> walk;
  // Each walk climbs from n until it runs out of parents or meets a node seen before. Meeting a
  // kDone node ends it quietly, because that node's ancestors were already followed to the top;
  // meeting a kOnWalk node means this same walk has come round. If 0 and 1 list each other, the
  // walk from 0 marks 0, then 1, then arrives at 0 again and fails. No node is marked twice, so
  // the total work grows with the node count.
  for (std::uint64_t n = 0; n < nodes.size(); ++n) {
    walk.clear();
    std::optional<std::uint64_t> at = n;
    while (at && state[*at] == kUnseen) {
      state[*at] = kOnWalk;
      walk.push_back(*at);
      at = parent[*at];
    }
    if (at && state[*at] == kOnWalk)
      return fail("Node " + std::to_string(*at) + " is its own ancestor: the node graph has a loop.");
    // Without this step, a later walk reaching these nodes would take them for its own and report
    // a loop that is not there.
    for (std::uint64_t w : walk) state[w] = kDone;
  }
  return ok();
}

// Serves for matrices and for node indices alike, as a JSON number here is a double; indices stay
// exact up to 2^53.
JsonArray number_array(std::span<const double> values) {
  JsonArray out;
  out.reserve(values.size());
  for (double v : values) out.emplace_back(v);
  return out;
}

}  // namespace

// Several scene roots are the parts as they stand. A single root is opened up only when it is a
// plain holder: an object without a mesh, not a joint, with at least two children, none of them a
// joint. Splitting at a joint would cut through a skeleton. For a scene with root 0 whose children
// are 1 and 2, the answer is 1 and 2; if 2 is a joint of some skin, it is 0 alone.
std::vector<std::uint64_t> model_part_nodes(const JsonObject& root) {
  std::vector<std::uint64_t> roots = scene_root_nodes(root);
  if (roots.size() != 1) return roots;

  std::unordered_set<std::uint64_t> joints;
  if (const JsonArray* skins = array_member(root, "skins")) {
    for (const JsonValue& skin : *skins) {
      const JsonObject* object = skin.if_object();
      const JsonArray* list = object ? array_member(*object, "joints") : nullptr;
      if (list) {
        for (std::uint64_t j : index_list(*list)) joints.insert(j);
      }
    }
  }
  const std::uint64_t r = roots[0];
  const JsonArray* nodes = array_member(root, "nodes");
  if (!nodes || r >= nodes->size()) return roots;
  const JsonObject* holder = (*nodes)[r].if_object();
  if (!holder || holder->get("mesh") || joints.count(r)) return roots;
  std::vector<std::uint64_t> children = children_of(*nodes, r);
  if (children.size() < 2) return roots;
  for (std::uint64_t c : children) {
    if (joints.count(c)) return roots;
  }
  return children;
}

// The position is printed as given, and `split_gltf_parts` passes a count from zero, so an unnamed
// first part is called "part 0". Names are not made unique: two nodes of the same name give two
// parts of that name.
std::string part_name(const JsonObject& root, std::uint64_t node, std::uint64_t position) {
  const JsonArray* nodes = array_member(root, "nodes");
  if (nodes && node < nodes->size()) {
    const JsonValue* name = (*nodes)[node].get("name");
    const JsString* text = name ? name->if_string() : nullptr;
    if (text && !text->text.empty()) return text->text;
  }
  return "part " + std::to_string(position);
}

Result<std::vector<ModelPart>> split_gltf_parts(const GltfDocument& document, const SplitOptions& options) {
  const JsonObject& root = document.root;
  // An empty array to refer to when "nodes" is missing, static so that the reference stays valid.
  // Any index then counts as out of range.
  static const JsonArray kNoNodes;
  const JsonArray* nodes_member = array_member(root, "nodes");
  const JsonArray& nodes = nodes_member ? *nodes_member : kNoNodes;
  if (auto checked = check_node_graph(root, nodes); !checked) return fail(checked.error());
  const std::vector<std::uint64_t> parts = model_part_nodes(root);
  if (parts.size() < 2) return fail("The model has only one part: nothing to split.");
  for (std::uint64_t t : parts) {
    if (t >= nodes.size()) {
      return fail("The model's scene names node " + std::to_string(t) + ", but it has " + std::to_string(nodes.size()) +
                  " nodes.");
    }
  }
  const std::vector<std::optional<std::uint64_t>> parent = parent_table(nodes);

  std::vector<ModelPart> out;
  out.reserve(parts.size());
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::uint64_t t = parts[k];
    GltfDocument copy = tagged_copy(document);
    drop_optional_parts(copy.root, options.drop_cameras, options.drop_lights, options.drop_animations);
    std::vector<bool> keep = collect_part(root, nodes, t);

    // The dereference holds because every part index was found below `nodes.size()`, so there is a
    // "nodes" array. The list is taken out for editing and must be put back before `retain_nodes`
    // runs.
    JsonArray node_list = std::move(*array_member(copy.root, "nodes"));
    // Only the copy's list loses these members. `nodes` still refers to the caller's document, so
    // the matrices computed further down use the original transforms.
    if (JsonObject* top = node_list[t].if_object(); top && options.reset_transform) {
      for (std::string_view key : {"matrix", "translation", "rotation", "scale"}) top->remove(key);
    }

    std::vector<std::uint64_t> tops = {t};
    // Kept nodes outside the subtree of t, such as a skeleton beside the mesh, also need a place
    // in the scene. Only the uppermost of them are added; their kept descendants come along
    // through "children".
    for (std::uint64_t n = 0; n < nodes.size(); ++n) {
      if (n != t && keep[n] && (!parent[n] || !keep[*parent[n]])) tops.push_back(n);
    }
    for (std::uint64_t& r : tops) {
      if (options.reset_transform && r == t) continue;
      Matrix placement = kIdentity;
      std::optional<std::uint64_t> a = parent[r];
      for (int steps = 0; a && steps < kMaxAncestors; ++steps) {
        // Going upwards, each ancestor is multiplied on the left: parent P and grandparent G give
        // G * P. The transform of r itself is left out because the node keeps it.
        placement = multiply(local_matrix(nodes[*a]), placement);
        a = parent[*a];
      }
      if (is_identity(placement)) continue;
      JsonObject wrapper;
      wrapper.insert_string("name", part_name(root, r, k) + " parent");
      wrapper.insert_array("matrix", number_array(placement));
      wrapper.insert_array("children", JsonArray{JsonValue(static_cast<double>(r))});
      // The wrapper takes the next free index and replaces r in `tops`, so the scene names the
      // wrapper instead of the node. With five nodes and r = 3, the wrapper lists child 3 and
      // becomes node 5. The child must be recorded before r is overwritten, and `keep` must grow
      // with `node_list`, or the wrapper would have no entry when the nodes are pruned.
      r = node_list.size();
      node_list.emplace_back(std::move(wrapper));
      keep.push_back(true);
    }

    set_kind_items(copy.root, ItemKind::Nodes, std::move(node_list));
    JsonObject scene;
    scene.insert_array("nodes", number_array(std::vector<double>(tops.begin(), tops.end())));
    copy.root.insert_array("scenes", JsonArray{JsonValue(std::move(scene))});
    copy.root.insert_number("scene", 0);
    // Pruning comes after the new scene is in place, so that its node indices are renumbered with
    // the rest, and before `fill_data`, so that only surviving accessors and images receive their
    // data.
    retain_nodes(copy, keep);
    fill_data(copy, document);
    out.push_back({part_name(root, t, k), std::move(copy)});
  }
  return out;
}

}  // namespace vantolin::core
