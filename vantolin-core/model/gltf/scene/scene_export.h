// An open scene bundle as one self-contained, Y-up glTF binary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/qesh/mesh.h"
#include "vantolin-core/model/scene/manifest.h"

namespace vantolin::core {

// RGBA8, rows top to bottom.
struct TexturePixels {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The lookups answer null for what is not loaded; what they answer must outlive the call.
struct SceneExportInput {
  const SceneManifest* scene = nullptr;
  std::function<const QeshTriangleMesh*(std::string_view mesh_id)> meshes;
  std::function<const TexturePixels*(std::string_view texture_name)> textures;
  std::optional<std::string> generator;  // "Vantolin" when absent
};

struct SceneExport {
  std::vector<std::uint8_t> glb;
  std::vector<std::string> warnings;
  std::size_t meshes_written = 0;
  std::size_t triangles_written = 0;  // a mesh shared by several nodes counts once
  std::size_t textures_written = 0;
};

// Roots turn −90° about X; every mesh a node uses, one primitive per material slot, one
// material per name with its colour and diffuse texture as PNG. Skins, clips, lights and
// cameras are dropped with warnings. Fails only on a texture that cannot be a PNG, or on a
// file a .glb's 32-bit lengths cannot describe.
Result<SceneExport> export_scene_gltf(const SceneExportInput& input);

// The size of a .glb of these chunk payloads, refused from 4 GiB on.
Result<std::uint64_t> export_glb_size(std::uint64_t json_bytes, std::uint64_t bin_bytes);

}  // namespace vantolin::core
