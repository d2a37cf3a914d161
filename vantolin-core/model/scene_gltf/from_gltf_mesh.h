// One mesh of a flattened glTF scene as the bytes of a Z-up QESH file for a scene bundle.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/gltf/scene/scene_flatten.h"
#include "vantolin-core/model/scene/manifest.h"

namespace vantolin::core {

// A primitive's material: none, or an index into the scene's materials.
using MaterialKey = std::optional<std::uint64_t>;

struct ConvertedMesh {
  std::vector<std::uint8_t> qesh;
  std::uint32_t corner_count = 0;  // as read back from `qesh`
  std::uint32_t side_count = 0;
  MeshBounds bounds;
  bool has_uvs = false;
  bool has_vertex_colors = false;
  std::vector<std::string> warnings;
};

// Positions and normals (x, y, z) become (x, −z, y); equal positions share a corner. The
// written bytes are read back before they are returned. Messages name the mesh, or "mesh {index}"
// when it has no name.
Result<ConvertedMesh> qesh_mesh_from_gltf(const FlatMesh& mesh, std::size_t index,
                                          std::span<const MaterialKey> material_slots,
                                          std::span<const FlatMaterial> materials);

}  // namespace vantolin::core
