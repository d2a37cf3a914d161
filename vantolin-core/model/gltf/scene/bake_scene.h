// A flattened scene copied into the form the texture bake traces: node transforms, the
// primitives' vertex streams and each material's base-colour image.
#pragma once

#include "vantolin-core/image/ao/geometry.h"
#include "vantolin-core/model/gltf/scene/scene_flatten.h"

namespace vantolin::core {

// Copies what the bake needs; indexes that do not fit the bake's 32-bit lists read as absent.
AoModelSource bake_scene_from_flat_scene(const FlatScene& scene);

}  // namespace vantolin::core
