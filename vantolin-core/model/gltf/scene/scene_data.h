// Scene data of a glTF document read as plain values: extensions, node transforms, GPU
// instances, triangle lists and texture sources. Malformed members give the glTF default
// or none, never an error.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/common/json/json.h"
#include "vantolin-core/model/scene/node_transform.h"

namespace vantolin::core {

// The copies of an instanced node, and whether its attributes had different counts (the
// short ones are padded with the identity).
struct GpuInstances {
  std::vector<NodeTransform> instances;
  bool counts_disagreed = false;
};

// value.extensions[name] when it is truthy as JavaScript sees it (not null, false, 0, NaN
// or the empty text).
const JsonValue* extension_value(const JsonValue& value, std::string_view name);

// "translation", "rotation" and "scale", or the decomposition of a 16-element "matrix".
// The identity when the node is no object.
NodeTransform node_local_transform(const JsonValue& node);

// The values of an instancing attribute whose accessor has `width` (3 or 4) components,
// normalised integers decoded.
std::optional<std::vector<double>> read_instance_attribute(const JsonValue* attributes,
                                                           std::span<const Accessor> accessors,
                                                           std::string_view semantic, std::size_t width);

// At most how many copies `read_gpu_instances` gives, from the accessors' counts alone (nothing is
// read), so that a size check can come before any copy is made; none when the node has no
// instancing attribute of a usable type.
std::optional<std::uint64_t> gpu_instance_count(const GltfDocument& document, std::uint64_t node);

// The copies of a node that uses EXT_mesh_gpu_instancing; none when it does not.
std::optional<GpuInstances> read_gpu_instances(const GltfDocument& document, std::uint64_t node);

// Three vertex indices per triangle, for triangles, strips and fans; none for a primitive
// without positions or with another mode.
std::optional<std::vector<std::uint32_t>> primitive_triangle_list(const GltfDocument& document,
                                                                  const JsonObject& primitive);

// The image behind textures[texture], honouring the listed image-format extensions.
std::optional<std::uint64_t> texture_image_source(const GltfDocument& document, std::uint64_t texture);

}  // namespace vantolin::core
