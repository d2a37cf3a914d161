// Cutting a glTF document down to a set of its nodes and what they use.
#pragma once

#include <vector>

#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

// Keeps node i when keep[i] is set, with the meshes, skins, cameras, lights, materials,
// textures, images, samplers, accessors and animation channels the kept nodes use, and
// renumbers every reference. No node is added: a child or joint that is not kept goes.
void retain_nodes(GltfDocument& document, const std::vector<bool>& keep);
// `retain_nodes` with every node kept: only what nothing uses goes.
void prune_unused(GltfDocument& document);
// Cuts one animation down to the channels on kept nodes and the samplers they read; false
// when nothing of it is left to keep.
bool prune_animation(const std::vector<bool>& keep, JsonValue& animation);
// The channel's target node is an index of a kept node.
bool channel_target_kept(const std::vector<bool>& keep, const JsonValue& channel);

}  // namespace vantolin::core
