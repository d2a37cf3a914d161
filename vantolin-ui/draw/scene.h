// The draw scene of a glTF document: its default scene walked with world matrices and GPU
// instances, each mesh built once (or per node when skinned or morphed), measured and counted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-ui/view3d/records.h"

namespace vantolin::ui {

// What one build may make before the remaining nodes are left without a mesh: a small file can
// name far more (per-node skins and morphs, instances) than memory holds.
struct DrawSceneLimits {
  std::uint64_t max_bytes = std::uint64_t{1} << 30;  // mesh streams, pose copies and instances
  std::uint64_t max_draws = 1048576;                 // instances × primitives
};

// Never fails: what cannot be drawn is left out, with a few notes among the warnings.
DrawScene build_draw_scene(const core::GltfDocument& document, const DrawSceneOptions& options,
                           const DrawSceneLimits& limits = {});

// The node's EXT_mesh_gpu_instancing copies as T × R × S matrices; none without usable ones.
SharedMatrices node_instance_matrices(const core::GltfDocument& document, std::uint64_t node,
                                      std::vector<std::string>& warnings);

// How many copies the node's instancing attributes ask for, read from accessor sizes alone; none
// without usable instancing.
std::optional<std::uint64_t> node_instance_count(const core::GltfDocument& document, std::uint64_t node);

}  // namespace vantolin::ui
