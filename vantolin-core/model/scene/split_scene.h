// Splitting a saved scene bundle into one bundle per part: its nodes, the assets they use
// and the files those need, with the scene's own scene.json cut down to the part.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/scene/saved_bundle.h"

namespace vantolin::core {

struct ScenePart {
  std::size_t node = 0;  // the head node's position
  std::string name;
  bool operator==(const ScenePart&) const = default;
};

struct SceneSplitOptions {
  bool reset_transform = false;  // each head at the origin, unturned and unscaled
  bool drop_cameras = false;
  bool drop_lights = false;
};

struct SceneSplit {
  std::vector<SavedBundle> parts;
  // The notes of meshes and textures that no part holds because their file was not read.
  std::vector<std::string> left_out;
};

Result<std::vector<ScenePart>> scene_parts(const SavedBundle& bundle);
Result<SceneSplit> split_scene(const SavedBundle& bundle, const SceneSplitOptions& options);

// Rewrites the node's "boundsAabb": each corner is taken back through `head` (exactly
// inverted) and then placed by `outer`.
void remap_bounds_aabb(JsonObject& node, const NodeTransform& outer, const NodeTransform& head);

// Copies the file named by the object's string member into `output` under a free name and
// points the member at it; a file the bundle does not carry is left as named.
void carry_bundle_file(const SceneFiles& input, SceneFiles& output, JsonObject& object, std::string_view key);

}  // namespace vantolin::core
