// glTF binary files made into scene bundle files for the export tests.
#include "vantolin-core/tests/gltf_bundle_files.h"

#include <gtest/gtest.h>

#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/scene/scene_flatten.h"
#include "vantolin-core/model/scene_gltf/from_gltf.h"

namespace vantolin::core::testing {

// Reads the GLB bytes, flattens the scene and makes the bundle from it, each step working on the
// result of the one before. The first step that fails records a test failure with the given name
// and hands back the still empty map, so a caller never sees half a bundle.
std::map<std::string, std::vector<std::uint8_t>> bundle_files_of_glb(
    const std::vector<std::uint8_t>& glb, const std::string& name,
    const std::map<std::uint64_t, GeneratedTexture>& textures) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  auto document = load_gltf(glb);
  if (!document) {
    ADD_FAILURE() << name << ": " << document.error();
    return files;
  }
  auto flat = flatten_gltf_scene(*document);
  if (!flat) {
    ADD_FAILURE() << name << ": " << flat.error();
    return files;
  }
  std::map<std::uint64_t, GltfTextureFile> zorbs;
  for (const auto& [image, texture] : textures) zorbs[image] = {texture.name, texture.zorb};
  auto bundle = bundle_from_gltf(*flat, name, zorbs, "3.10.0", "now");
  if (!bundle) {
    ADD_FAILURE() << name << ": " << bundle.error();
    return files;
  }
  // The bundle is local and ends with this call, so its byte vectors are moved out, not copied.
  for (auto& [path, bytes] : bundle->files) files[path] = std::move(bytes);
  return files;
}

}  // namespace vantolin::core::testing
