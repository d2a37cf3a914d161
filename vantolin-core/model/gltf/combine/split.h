// Splitting a glTF model into its parts: the top nodes of its scene, or the children of the
// one node that holds everything; each part a document of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

struct SplitOptions {
  bool reset_transform = false;  // each part at the origin: its top node loses its placement
  bool drop_cameras = false;
  bool drop_lights = false;
  bool drop_animations = false;
};

struct ModelPart {
  std::string name;  // the node's name as the file has it: not a file name
  GltfDocument document;
};

// The part roots, in order.
std::vector<std::uint64_t> model_part_nodes(const JsonObject& root);
// The node's non-empty "name", else "part {position}".
std::string part_name(const JsonObject& root, std::uint64_t node, std::uint64_t position);
// One document per part, each holding only what the part uses and standing where it stood
// (or at the origin). The document is not changed.
Result<std::vector<ModelPart>> split_gltf_parts(const GltfDocument& document, const SplitOptions& options);

}  // namespace vantolin::core
