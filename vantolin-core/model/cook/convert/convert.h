// Converting a glTF model's default scene into the HUBO model a .hubo file holds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "hubo/model.h"
#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/common/settings/hubo_settings.h"

namespace vantolin::core {

// Where a HUBO mesh came from, for measuring what the written file lost.
struct MeshSource {
  std::optional<std::uint64_t> material;                            // the primitive's "material" index, unchecked
  std::optional<std::vector<std::array<float, 3>>> source_normals;  // before quantisation, final order
  std::uint64_t mesh = 0;
  std::uint64_t primitive = 0;  // position among the mesh's primitive objects
  double position_scale = 1;    // mesh-space position error to scene units
  std::uint32_t texture_size = 1024;
  bool texture_size_known = false;
};

struct HuboConversion {
  hubo::HuboModel model;
  std::vector<MeshSource> mesh_sources;          // one per mesh of the model
  std::vector<std::vector<double>> clip_scales;  // per clip, one per track
  std::vector<std::string> warnings;             // in a fixed order
};

// What a .hubo cannot carry is dropped and counted into the warnings; the conversion fails
// only for a model of more bones or bigger streams than a .hubo can address.
Result<HuboConversion> convert_to_hubo(const GltfDocument& document, std::span<const std::uint8_t> glb,
                                       const HuboSettings& settings, std::uint64_t recipe_hash);

}  // namespace vantolin::core
