// The one skin of a HUBO model: which nodes become bones, their binds merged over the
// glTF skins (the first bind met stays) and their scale factors.
#include <cmath>
#include <set>

#include "vantolin-core/model/cook/convert/steps.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/scene/scene_data.h"

namespace vantolin::core::cook_detail {

namespace {

// The skin's inverse bind matrices as f64 values, normalised integers decoded.
std::vector<double> bind_values(const GltfDocument& document, const JsonValue& skin) {
  // Without a usable accessor the list is empty, and build_bones then gives each joint an identity
  // bind.
  auto index = json_index_below(skin.get("inverseBindMatrices"), document.accessors.size());
  if (!index) return {};
  return read_accessor_normalized(document.accessors[*index]);
}

}  // namespace

// A position in this list is the joint slot that vertices and bind matrices refer to. Indices past
// the node list are therefore kept, so that later slots do not shift, and callers must check the
// range themselves.
std::vector<std::uint64_t> skin_joints(const JsonObject& root, std::uint64_t skin) {
  std::vector<std::uint64_t> out;
  const JsonArray* skins = member_array(root, "skins");
  if (!skins || skin >= skins->size()) return out;
  const JsonValue* joints = (*skins)[skin].get("joints");
  const JsonArray* list = joints ? joints->if_array() : nullptr;
  if (!list) return out;
  for (const JsonValue& entry : *list) {
    if (auto index = json_index_value(&entry)) out.push_back(*index);
  }
  return out;
}

// Prefers the bind a skin gave, then the inverse of the node's world matrix, and identity when
// that cannot be inverted. With the world inverse, the bone leaves vertices unmoved in the rest
// pose.
Mat4 node_inverse_bind(const BoneTable& table, const NodeWalk& walk, std::uint64_t node) {
  if (auto it = table.joint_binds.find(node); it != table.joint_binds.end()) return it->second;
  if (node < walk.world.size()) {
    if (auto inverse = mat4_inverse(walk.world[node])) return *inverse;
  }
  return kMat4Identity;
}

// Picks the bones, numbers them, then merges the binds and measures the scales. nearest must have
// an entry for each mesh node, and each skin named by a mesh node must exist.
Result<BoneTable> build_bones(const GltfDocument& document, const NodeWalk& walk, std::span<const MeshNode> mesh_nodes,
                              const std::vector<std::optional<std::uint64_t>>& nearest) {
  BoneTable table;
  const std::size_t node_count = walk.visited.size();
  std::vector<bool> chosen(node_count, false);
  for (const MeshNode& mn : mesh_nodes) {
    if (!mn.skin) {
      // An unskinned mesh needs only the node that moves it; with no animated ancestor it asks for
      // no bone.
      if (nearest[mn.node]) chosen[*nearest[mn.node]] = true;
      continue;
    }
    for (std::uint64_t joint : skin_joints(document.root, *mn.skin)) {
      if (joint < node_count && walk.visited[joint]) chosen[joint] = true;
    }
  }
  // Descendants follow their ancestors in visit order: walking it backwards closes the set.
  for (auto it = walk.order.rbegin(); it != walk.order.rend(); ++it) {
    // A bone's transform is relative to its parent, so the ancestors are needed too: with 2 chosen
    // in a chain 0, 1, 2, this pass adds 1 and then 0.
    if (chosen[*it] && walk.parent[*it]) chosen[*walk.parent[*it]] = true;
  }
  // Collecting in visit order gives each parent a lower bone number than its children.
  for (std::uint64_t node : walk.order) {
    if (chosen[node]) table.bones.push_back(node);
  }
  // Must come before the numbering below, which narrows each index to 16 bits and would wrap past
  // 65535.
  if (table.bones.size() > kMaxBones) {
    return fail("the model has " + std::to_string(table.bones.size()) + " bones; an .hubo holds at most 65536");
  }
  for (std::size_t b = 0; b < table.bones.size(); ++b) {
    table.node_to_bone.emplace(table.bones[b], static_cast<std::uint16_t>(b));
  }

  const JsonArray* skins = member_array(document.root, "skins");
  std::set<std::uint64_t> mismatched;
  for (const MeshNode& mn : mesh_nodes) {
    if (!mn.skin) continue;
    const std::vector<double> values = bind_values(document, (*skins)[*mn.skin]);
    const std::vector<std::uint64_t> joints = skin_joints(document.root, *mn.skin);
    for (std::size_t k = 0; k < joints.size(); ++k) {
      Mat4 bind = kMat4Identity;
      // Joint k owns values 16k to 16k + 15, so joint 2 reads 32 to 47. Joints past the end of a
      // short list keep the identity.
      if (16 * k + 15 < values.size()) std::copy_n(values.begin() + 16 * k, 16, bind.begin());
      // emplace does not overwrite, so when the joint is already there, it points at the earlier
      // bind, which is compared with this one.
      auto [it, entered] = table.joint_binds.emplace(joints[k], bind);
      if (entered) continue;
      for (std::size_t e = 0; e < 16; ++e) {
        // A NaN on either side compares as equal.
        if (std::abs(it->second[e] - bind[e]) > 1e-5) {
          // A set, so a joint that differs in several skins is counted once.
          mismatched.insert(joints[k]);
          break;
        }
      }
    }
  }
  table.mismatch_count = mismatched.size();

  for (std::uint64_t node : table.bones) {
    const Mat4 inverse_bind = node_inverse_bind(table, walk, node);
    table.inverse_binds.push_back(inverse_bind);
    // The matrix that takes a vertex from bind space to its resting place in the scene.
    const Mat4 m = mat4_mul(walk.world[node], inverse_bind);
    double scale = 0;
    for (int c = 0; c < 3; ++c) {
      // The length of a column is the stretch along that axis, and the largest of the three is
      // kept. A world scale of 2 with an identity bind gives 2; a bind that is the exact world
      // inverse gives 1.
      const double len = std::sqrt((m[4 * c] * m[4 * c] + m[4 * c + 1] * m[4 * c + 1]) + m[4 * c + 2] * m[4 * c + 2]);
      if (len > scale) scale = len;  // NaN never wins
    }
    table.bone_scales.push_back(scale);
  }
  return table;
}

// Writes the bones in table order, narrowing to float only here, after the matrix work was done in
// double.
std::vector<hubo::HuboBone> bone_records(const JsonObject& root, const BoneTable& table, const NodeWalk& walk) {
  const JsonArray& nodes = member_list(root, "nodes");
  std::vector<hubo::HuboBone> out;
  out.reserve(table.bones.size());
  for (std::size_t b = 0; b < table.bones.size(); ++b) {
    const std::uint64_t node = table.bones[b];
    hubo::HuboBone bone;
    const JsonValue* name = nodes[node].get("name");
    const JsString* text = name ? name->if_string() : nullptr;
    bone.name = text ? text->text.str() : "node_" + std::to_string(node);
    // at() finds the parent because build_bones added the ancestors of each bone. A root keeps the
    // parent its record starts with.
    if (walk.parent[node]) bone.parent = table.node_to_bone.at(*walk.parent[node]);
    const NodeTransform t = node_local_transform(nodes[node]);
    for (int i = 0; i < 3; ++i) {
      bone.translation[i] = static_cast<float>(t.translation[i]);
      bone.scale[i] = static_cast<float>(t.scale[i]);
    }
    for (int i = 0; i < 4; ++i) bone.rotation[i] = static_cast<float>(t.rotation[i]);
    for (int i = 0; i < 16; ++i) bone.inverse_bind[i] = static_cast<float>(table.inverse_binds[b][i]);
    out.push_back(std::move(bone));
  }
  return out;
}

}  // namespace vantolin::core::cook_detail
