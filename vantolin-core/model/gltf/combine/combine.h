// Packing several glTF models into one document: each under a root node named after it,
// equal images, samplers and textures (and, if asked, materials) stored once, laid out
// along X or left where they stand.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

enum class Placement {
  Row,     // side by side along X
  Origin,  // every model stays where it stands
};

struct CombineOptions {
  double gap = 0.1;  // Row only: space between models, a fraction of the widest width
  bool drop_cameras = false;
  bool drop_lights = false;
  bool drop_animations = false;
  Placement placement = Placement::Row;
  bool merge_materials = true;  // materials equal but for their names become one
};

struct NamedModel {
  std::string name;
  GltfDocument document;
};

struct CombinedModel {
  GltfDocument document;
  std::vector<std::string> notes;
};

// The models are taken over and changed. Fails only on an empty list.
Result<CombinedModel> combine_models(std::vector<NamedModel> models, const CombineOptions& options);

// A root holding only "asset": {"version": "2.0"}.
GltfDocument new_gltf_document();

// Copies of the root's KHR_materials_variants variants.
JsonArray material_variants(const JsonObject& root);

// False only for a channel whose target names KHR_animation_pointer.
bool channel_without_pointer(const JsonValue& channel);

// Keeps the animation's channels that need no pointer, setting `removed` when any went;
// false when its channel list ends up empty.
bool drop_pointer_channels(bool& removed, JsonValue& animation);

}  // namespace vantolin::core
