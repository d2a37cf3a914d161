// A flattened glTF model as a Z-up scene bundle in memory: QESH meshes, ZORB textures, scene.json.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/gltf/scene/scene_flatten.h"
#include "vantolin-core/model/scene/bundle.h"

namespace vantolin::core {

// The ZORB file made for one glTF image, and the name the image goes by.
struct GltfTextureFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

struct GltfBundle {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;  // meshes, textures, scene.json
  std::vector<std::string> warnings;
  std::size_t mesh_count = 0;
  std::size_t triangle_count = 0;
  std::size_t texture_count = 0;
};

// A bundle reader over files held in memory; a name must match exactly.
class MemoryBundleReader final : public BundleReader {
 public:
  explicit MemoryBundleReader(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files)
      : files_(files) {}
  Result<BundleBytes> read(std::string_view path) const override;

 private:
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files_;
};

// `textures` maps image indices to their ZORB files; only base colours of used materials are
// read. The bundle is loaded back from memory and refused unless it loads with no warning.
Result<GltfBundle> bundle_from_gltf(const FlatScene& scene, std::string_view scene_name,
                                    const std::map<std::uint64_t, GltfTextureFile>& textures,
                                    std::string_view generator_version, std::string_view exported_at);

}  // namespace vantolin::core
