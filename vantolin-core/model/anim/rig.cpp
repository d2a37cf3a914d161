// The rig a clip is measured against: rest pose, joints and size from a rig GLB's JSON.
#include "vantolin-core/model/anim/rig.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "vantolin-core/model/anim/js_value.h"
#include "vantolin-core/model/anim/quat.h"

namespace vantolin::core {
namespace {

// Reads glTF JSON leniently: a missing member or one of the wrong type becomes a null pointer or
// an empty optional, and the loops skip it instead of failing. read_rig gathers the named nodes'
// rest poses first, then the size and the joint names, and takes ownership of the JSON only at the
// end. bind_pose_channels later joins the rig and a clip file by node name, since the two files
// number their nodes independently. Names are therefore the key throughout, and unnamed nodes take
// no part.
const JsonArray* array_of(const JsonValue* v) { return v ? v->if_array() : nullptr; }

// The non-empty string "name" of a node object.
const JsText* node_name(const JsonValue& node) {
  const JsonValue* name = node.get("name");
  const JsString* s = name ? name->if_string() : nullptr;
  // The result points into the node's own text, so it is valid only while that JSON stays alive
  // and unchanged.
  return s && !s->text.empty() ? &s->text : nullptr;
}

std::vector<double> member_or(const JsonObject& node, std::string_view key, std::vector<double> fallback) {
  const JsonValue* v = node.get(key);
  // An absent or null member gives the default. One that is present but malformed is converted as
  // it is, so its length may be wrong; bind_pose_channels checks for that.
  return v && !v->is_null() ? json_to_numbers(*v) : std::move(fallback);
}

// A min or max with fewer than three entries yields NaN, which then carries through into the rig's
// size.
double element_or_nan(const std::vector<double>& v, std::size_t i) {
  return i < v.size() ? v[i] : std::numeric_limits<double>::quiet_NaN();
}

// Takes the largest single-axis extent of any one primitive: min (-1, 0, -0.5) and max (1, 1.8,
// 0.5) give 2. Boxes are not merged and node transforms are not applied, so a model split into
// parts measures as its largest part.
double rig_size(const JsonObject& root) {
  double size = 0;
  const JsonArray* meshes = array_of(root.get("meshes"));
  const JsonArray* accessors = array_of(root.get("accessors"));
  for (std::size_t m = 0; meshes && m < meshes->size(); ++m) {
    const JsonArray* primitives = array_of((*meshes)[m].get("primitives"));
    for (std::size_t p = 0; primitives && p < primitives->size(); ++p) {
      const JsonValue* attributes = (*primitives)[p].get("attributes");
      auto index = json_index(attributes ? attributes->get("POSITION") : nullptr);
      // Covers an absent or unusable index as well as one past the accessor list; the primitive
      // then adds nothing to the size.
      if (!index || !accessors || *index >= accessors->size()) continue;
      const JsonObject* accessor = (*accessors)[*index].if_object();
      if (!accessor || !json_truthy(accessor->get("min")) || !json_truthy(accessor->get("max"))) continue;
      const auto min = json_to_numbers(*accessor->get("min"));
      const auto max = json_to_numbers(*accessor->get("max"));
      for (std::size_t axis = 0; axis < 3; ++axis) {
        size = js_max(size, element_or_nan(max, axis) - element_or_nan(min, axis));
      }
    }
  }
  return size;
}

std::vector<std::string> skin_joint_names(const JsonObject& root) {
  std::vector<std::string> names;
  const JsonArray* skins = array_of(root.get("skins"));
  const JsonArray* nodes = array_of(root.get("nodes"));
  for (std::size_t s = 0; skins && s < skins->size(); ++s) {
    if (!(*skins)[s].if_object()) continue;
    const JsonArray* joints = array_of((*skins)[s].get("joints"));
    for (std::size_t j = 0; joints && j < joints->size(); ++j) {
      auto index = json_index(&(*joints)[j]);
      if (!index || !nodes || *index >= nodes->size()) continue;
      const JsText* name = node_name((*nodes)[*index]);
      // Joints are kept in the order they first appear across all skins. A joint shared by two
      // skins, or two joints of one name, gives a single entry, so the bind pose gets no duplicate
      // tracks.
      if (name && std::find(names.begin(), names.end(), *name) == names.end()) names.push_back(*name);
    }
  }
  return names;
}

}  // namespace

Rig read_rig(JsonObject root) {
  Rig rig;
  const JsonArray* nodes = array_of(root.get("nodes"));
  for (std::size_t i = 0; nodes && i < nodes->size(); ++i) {
    const JsonObject* node = (*nodes)[i].if_object();
    const JsText* name = node ? node_name((*nodes)[i]) : nullptr;
    if (!name) continue;
    RestNode rest{*name, {}, {}, {}};
    const JsonValue* matrix = node->get("matrix");
    // A matrix takes precedence: the node's translation, rotation and scale members are then not
    // read at all.
    if (matrix && json_truthy(*matrix)) {
      const Trs trs = decompose_matrix(json_to_numbers(*matrix));
      rest.translation.assign(trs.translation.begin(), trs.translation.end());
      rest.rotation.assign(trs.rotation.begin(), trs.rotation.end());
      rest.scale.assign(trs.scale.begin(), trs.scale.end());
    } else {
      rest.translation = member_or(*node, "translation", {0, 0, 0});
      rest.rotation = member_or(*node, "rotation", {0, 0, 0, 1});
      rest.scale = member_or(*node, "scale", {1, 1, 1});
    }
    // The index stored for a new name is the slot the push_back below fills, so the map and the
    // vector must grow together. For nodes hip, spine, hip the map holds hip at 0 and spine at 1,
    // and the third node only replaces the values in slot 0.
    auto [at, added] = rig.node_by_name.try_emplace(*name, rig.rest_nodes.size());
    if (added) {
      rig.rest_nodes.push_back(std::move(rest));
    } else {
      // The last node of a name wins, in the place of the first.
      RestNode& kept = rig.rest_nodes[at->second];
      kept.translation = std::move(rest.translation);
      kept.rotation = std::move(rest.rotation);
      kept.scale = std::move(rest.scale);
    }
  }
  rig.size = rig_size(root);
  rig.joint_names = skin_joint_names(root);
  // A rig without named skin joints, such as one with no skin, treats every named node as a joint.
  if (rig.joint_names.empty()) {
    for (const RestNode& rest : rig.rest_nodes) rig.joint_names.push_back(rest.name);
  }
  // Must stay last: nodes points into root, and the size and joint names above are read from it.
  rig.document = std::move(root);
  return rig;
}

std::vector<AnimChannel> bind_pose_channels(const Rig& rig, const JsonObject& clip_root, double fps) {
  std::map<std::string, std::uint64_t> clip_nodes;
  const JsonArray* nodes = array_of(clip_root.get("nodes"));
  for (std::size_t i = 0; nodes && i < nodes->size(); ++i) {
    const JsText* name = (*nodes)[i].if_object() ? node_name((*nodes)[i]) : nullptr;
    // The first node of a name gives the index here, whereas read_rig keeps the values of the
    // last.
    if (name) clip_nodes.try_emplace(*name, i);
  }
  // At 30 fps the keys lie at 0 and about 0.0333 s. fps must not be 0, which would put the second
  // key at infinity.
  const std::vector<double> times{0.0, 1.0 / fps};
  std::vector<AnimChannel> channels;
  for (const std::string& joint : rig.joint_names) {
    auto node = clip_nodes.find(joint);
    auto rest = rig.node_by_name.find(joint);
    // A joint needs both a node in the clip file to drive and a rest pose in the rig; otherwise it
    // gets no tracks.
    if (node == clip_nodes.end() || rest == rig.node_by_name.end()) continue;
    const RestNode& pose = rig.rest_nodes[rest->second];
    const std::pair<const std::vector<double>*, TargetPath> tracks[] = {
        {&pose.translation, {TargetPath::Translation{}}},
        {&pose.rotation, {TargetPath::Rotation{}}},
        {&pose.scale, {TargetPath::Scale{}}},
    };
    for (const auto& [value, path] : tracks) {
      // A malformed rest member would make a track no reader could take as a pose.
      const std::size_t expected = path.is<TargetPath::Rotation>() ? 4 : 3;
      if (value->size() != expected) continue;
      AnimChannel channel;
      channel.node_name = joint;
      channel.times = times;
      channel.values = *value;
      // The same pose is repeated for the second key, so a translation holds 6 values and a
      // rotation 8, and the clip stands still.
      channel.values.insert(channel.values.end(), value->begin(), value->end());
      channel.interpolation = {Interpolation::Linear{}};
      channel.path = path;
      // This index belongs to the clip file, not the rig, because the channel is meant for that
      // file's nodes.
      channel.node = node->second;
      channel.components = value->size();
      channels.push_back(std::move(channel));
    }
  }
  return channels;
}

}  // namespace vantolin::core
