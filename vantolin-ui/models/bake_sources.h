// The triangles of every model that sample an image of Images, handed to that image as the
// geometry its ambient-occlusion and zenith bake traces.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <variant>

#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/workspace.h"

namespace vantolin::ui {

// Every primitive whose material's base colour is the model's embedded image of this index.
struct OwnImage {
  std::size_t image_index = 0;
};
// Exactly these (mesh index, primitive index) pairs.
struct Primitives {
  std::set<std::pair<std::uint64_t, std::uint64_t>> pairs;
};
using BakeSelector = std::variant<OwnImage, Primitives>;

// The selected primitives' triangles placed by the scene's nodes; nothing selected, nothing baked.
BakeGeometry model_bake_geometry(const core::AoModelSource& scene, const BakeSelector& selector);

// Once a frame after the Models update: each image a model uses gets the geometry of the
// triangles using it, rebuilt only when its key text changes; an image no model uses loses it.
void sync_model_bake_sources(ModelsWorkspace& models, ImagesWorkspace& images);

// How many geometries the sync has built in this process.
std::uint64_t model_bake_geometry_builds();

}  // namespace vantolin::ui
