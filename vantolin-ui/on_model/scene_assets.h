// The open scene's draw list as the 3D views take it: one node per scene node, its meshes and textures.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "vantolin-ui/scenes/draw_list.h"
#include "vantolin-ui/view3d/records.h"

namespace vantolin::ui {

// Meshes keep their draw ids; `meshes` holds the copies already made, so a list rebuilt over an
// unchanged scene shares them and uploads nothing.
DrawAssets scene_draw_assets(const SceneDrawList& list, std::map<std::uint64_t, std::weak_ptr<const DrawMesh>>& meshes);

}  // namespace vantolin::ui
