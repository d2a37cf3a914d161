// The rig a clip is measured against: rest pose, joints and size from a rig GLB's JSON.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "vantolin-core/model/anim/clip.h"
#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

// One named node in its rest pose; values as read, normally 3, 4 (x, y, z, w) and 3 numbers.
struct RestNode {
  std::string name;
  std::vector<double> translation;
  std::vector<double> rotation;
  std::vector<double> scale;
};

struct Rig {
  std::vector<RestNode> rest_nodes;                 // one per distinct non-empty name, first place, last values
  std::vector<std::string> joint_names;             // the named skin joints, else every rest node's name
  JsonObject document;                              // the rig file's root
  std::map<std::string, std::size_t> node_by_name;  // into rest_nodes
  double size = 0;  // the largest extent of the position accessors' min and max (NaN sticks)
};

// Reads the rest pose from the nodes' members only; no accessor data is decoded. Cannot fail.
Rig read_rig(JsonObject root);

// Two-key tracks holding each joint's rest translation, rotation and scale, for the joints the
// clip file names; keys at 0 and 1 / fps. A rest value of the wrong length gives no track.
std::vector<AnimChannel> bind_pose_channels(const Rig& rig, const JsonObject& clip_root, double fps);

}  // namespace vantolin::core
