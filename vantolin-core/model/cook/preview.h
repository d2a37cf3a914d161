// A glTF binary of exactly what a .hubo file reads back as, for showing a cooked model.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/result.h"
#include "hubo/model.h"
#include "vantolin-core/model/cook/convert/convert.h"
#include "vantolin-core/model/gltf/document/document.h"

namespace vantolin::core {

// Built on a copy of the source: what the file does not carry is taken out, what it carries
// is written from the read-back model as plain floats; asset, cameras and the rest stay.
Result<std::vector<std::uint8_t>> hubo_preview_gltf(const GltfDocument& source, const hubo::HuboFile& model,
                                                    std::span<const MeshSource> mesh_sources);

// The unit normal of an octahedral pair as the file stores it (values left-aligned in
// their container).
std::array<float, 3> stored_octahedral_normal(const hubo::QuantizedStream& normals, std::uint32_t vertex);

}  // namespace vantolin::core
