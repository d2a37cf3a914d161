// A rig ready to be posed and drawn, built once on the animations worker.
#include "vantolin-ui/animations/rig_model.h"

#include <cmath>
#include <set>

#include "vantolin-ui/draw/scene.h"
#include "vantolin-ui/view3d/viewer.h"

namespace vantolin::ui {

namespace {

// Builds the rig model the preview poses from a glTF document: the drawable scene, a second set of
// meshes with fresh ids, and per-node names, parents, local matrices and rest transforms. Each
// local matrix is split into translation, rotation and scale by measuring its columns, checking
// its determinant for mirroring and turning the normalised columns into a quaternion. The node
// lists run parallel and are indexed by glTF node number, which joints and clip tracks also refer
// to.
double column_length(const Mat4& m, int c) {
  double sum = 0;
  for (int r = 0; r < 4; ++r) sum += m[4 * c + r] * m[4 * c + r];
  return std::sqrt(sum);
}

double determinant(const Mat4& m) {
  auto at = [&](int r, int c) { return m[4 * c + r]; };
  double det = 0;
  // Laplace expansion along the first row, over 3 × 3 minors.
  for (int c = 0; c < 4; ++c) {
    double minor[9];
    int k = 0;
    for (int r = 1; r < 4; ++r)
      for (int cc = 0; cc < 4; ++cc)
        if (cc != c) minor[k++] = at(r, cc);
    const double d3 = minor[0] * (minor[4] * minor[8] - minor[5] * minor[7]) -
                      minor[1] * (minor[3] * minor[8] - minor[5] * minor[6]) +
                      minor[2] * (minor[3] * minor[7] - minor[4] * minor[6]);
    det += ((c % 2 == 0) ? 1.0 : -1.0) * at(0, c) * d3;
  }
  return det;
}

// Shepperd's method: the largest of the four-fold squares is taken by a square root, the others
// from the off-diagonal sums and differences (S. W. Shepperd, "Quaternion from rotation matrix", 1978).
std::array<double, 4> quaternion_of(const double m[3][3]) {
  const double m00 = m[0][0], m11 = m[1][1], m22 = m[2][2];
  double x, y, z, w;
  // The branches pick a component whose sum under the root is at least 1, so s is at least 0.5 and
  // the divisions stay stable. Identity reaches the last branch with w = 1; a half turn about x,
  // with diagonal 1, -1, -1, reaches the first with x = 1.
  if (m22 <= 0) {
    if (m11 - m00 <= 0) {
      const double s = 0.5 * std::sqrt(1 + m00 - m11 - m22);
      x = s;
      y = (m[0][1] + m[1][0]) / (4 * s);
      z = (m[0][2] + m[2][0]) / (4 * s);
      w = (m[2][1] - m[1][2]) / (4 * s);
    } else {
      const double s = 0.5 * std::sqrt(1 - m00 + m11 - m22);
      y = s;
      x = (m[0][1] + m[1][0]) / (4 * s);
      z = (m[1][2] + m[2][1]) / (4 * s);
      w = (m[0][2] - m[2][0]) / (4 * s);
    }
  } else {
    if (m11 + m00 <= 0) {
      const double s = 0.5 * std::sqrt(1 - m00 - m11 + m22);
      z = s;
      x = (m[0][2] + m[2][0]) / (4 * s);
      y = (m[1][2] + m[2][1]) / (4 * s);
      w = (m[1][0] - m[0][1]) / (4 * s);
    } else {
      const double s = 0.5 * std::sqrt(1 + m00 + m11 + m22);
      w = s;
      x = (m[2][1] - m[1][2]) / (4 * s);
      y = (m[0][2] - m[2][0]) / (4 * s);
      z = (m[1][0] - m[0][1]) / (4 * s);
    }
  }
  return {x, y, z, w};
}

bool is_joint_index(const core::JsonValue& value, std::size_t node_count, std::uint64_t& out) {
  const double* n = value.if_number();
  // The negated comparison also rejects NaN, and the upper bound of 2^53 stops where doubles no
  // longer hold every whole number. The output is written only on success.
  if (!n || !(*n >= 0) || *n >= 9007199254740992.0 || std::floor(*n) != *n) return false;
  if (*n >= static_cast<double>(node_count)) return false;
  out = static_cast<std::uint64_t>(*n);
  return true;
}

}  // namespace

RestTransform decompose_rest(const Mat4& m) {
  RestTransform rest;
  rest.translation = {m[12], m[13], m[14]};
  double sx = column_length(m, 0);
  const double sy = column_length(m, 1), sz = column_length(m, 2);
  const double det = determinant(m);
  // A negative determinant means the matrix mirrors, which no rotation can express, so the x scale
  // takes the sign. A diagonal of 2, -3, 4 becomes scale -2, 3, 4 with a half turn about z, which
  // multiplies back to the same matrix. A NaN determinant spreads through the x scale into the
  // rotation.
  if (std::isnan(det)) sx = NAN;
  else if (det < 0) sx = -sx;
  rest.scale = {sx, sy, sz};
  const double s[3] = {sx, sy, sz};
  double r[3][3];  // r[row][column]
  for (int c = 0; c < 3; ++c)
    for (int row = 0; row < 3; ++row) r[row][c] = m[4 * c + row] / s[c];
  rest.rotation = quaternion_of(r);
  return rest;
}

RigNodes gltf_rig_nodes(const core::GltfDocument& document) {
  RigNodes out;
  const core::JsonValue* nodes_value = document.root.get("nodes");
  const core::JsonArray* nodes = nodes_value ? nodes_value->if_array() : nullptr;
  if (!nodes) return out;
  const std::size_t n = nodes->size();
  out.names.reserve(n);
  out.locals.reserve(n);
  out.rest.reserve(n);
  for (const core::JsonValue& node : *nodes) {
    const core::JsonObject* object = node.if_object();
    const core::JsonValue* name = object ? object->get("name") : nullptr;
    const core::JsString* text = name ? name->if_string() : nullptr;
    // Nodes without a name, and entries that are not objects, still get a place in each list;
    // skipping one would shift every later index.
    out.names.push_back(text ? text->text.str() : std::string());
    out.locals.push_back(object ? gltf_node_matrix(*object) : core::kMat4Identity);
    out.rest.push_back(decompose_rest(out.locals.back()));
  }
  out.parents = gltf_node_parents(document.root);
  // Keeps the parents as long as the other node lists.
  out.parents.resize(n);

  // A set, because skins may share joints: skins listing 3, 1 and 1, 2 give the joints 1, 2, 3,
  // once each and ascending.
  std::set<std::uint64_t> marked;
  if (const core::JsonValue* skins = document.root.get("skins"); skins && skins->if_array()) {
    for (const core::JsonValue& skin : *skins->if_array()) {
      const core::JsonValue* joints = skin.get("joints");
      if (!joints || !joints->if_array()) continue;
      for (const core::JsonValue& joint : *joints->if_array()) {
        std::uint64_t index = 0;
        if (is_joint_index(joint, n, index)) marked.insert(index);
      }
    }
  }
  // With no usable skin joint, every node counts as a joint, so an unskinned rig still shows its
  // hierarchy as lines.
  if (marked.empty()) {
    out.joints.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i) out.joints.push_back(i);
  } else {
    out.joints.assign(marked.begin(), marked.end());
  }
  return out;
}

RigModel build_rig_model(const core::GltfDocument& document, const core::ImageDecoders* decoders) {
  RigModel model;
  DrawSceneOptions options;
  options.decoders = decoders;
  options.keep_pose_data = true;
  model.scene = build_draw_scene(document, options);
  // Starts out sharing the scene's meshes; only those a node draws are replaced by copies below,
  // and the scene's own list stays as it was.
  model.meshes = model.scene.assets.meshes;
  // Marks meshes already replaced, so one drawn by several nodes is copied once and keeps a single
  // new id.
  std::vector<bool> copied(model.meshes.size(), false);
  for (const DrawNode& node : model.scene.assets.nodes) {
    if (!node.mesh || *node.mesh >= model.meshes.size() || copied[*node.mesh]) continue;
    // The preview uploads posed vertices under these ids, apart from the same mesh shown elsewhere.
    auto copy = std::make_shared<DrawMesh>(*model.meshes[*node.mesh]);
    copy->id = next_draw_resource_id();
    model.meshes[*node.mesh] = std::move(copy);
    copied[*node.mesh] = true;
  }
  model.nodes = gltf_rig_nodes(document);
  return model;
}

}  // namespace vantolin::ui
