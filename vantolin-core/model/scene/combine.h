// Combining saved scene bundles into one scene: a root empty per input, assets shared by id
// or renamed, equal files stored once, optionally laid out side by side along +X.
#pragma once

#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/scene/saved_bundle.h"

namespace vantolin::core {

struct ScenePackOptions {
  double gap = 0;  // a fraction of the widest scene's X extent; below 0 or NaN counts as 0
  bool drop_cameras = false;
  bool drop_lights = false;
  bool side_by_side = false;
};

struct CombineResult {
  SceneFiles files;  // "scene.json" and every carried mesh and texture file
  std::vector<std::string> notes;
  // The notes of meshes and textures left out because their file lies outside their bundle or
  // was not read.
  std::vector<std::string> left_out;
};

Result<CombineResult> combine_scenes(const std::vector<SavedBundle>& inputs, const ScenePackOptions& options);

}  // namespace vantolin::core
