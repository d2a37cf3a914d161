// Benchmark helper: the generated 200-node scene as a .glb and as the bundle folder made from it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/scene/scene_flatten.h"
#include "vantolin-core/model/scene_gltf/from_gltf.h"
#include "vantolin-core/tests/scene_glb.h"

namespace vantolin::bench {

inline void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The bundle files made from the generated scene's .glb and its ZORB textures.
inline core::Result<core::GltfBundle> generated_scene_bundle(const core::testing::GeneratedScene& scene) {
  std::map<std::uint64_t, core::GltfTextureFile> zorbs;
  for (const auto& [image, texture] : scene.textures) zorbs[image] = {texture.name, texture.zorb};
  auto document = core::load_gltf(scene.glb);
  if (!document) return core::fail(document.error());
  auto flat = core::flatten_gltf_scene(*document);
  if (!flat) return core::fail(flat.error());
  return core::bundle_from_gltf(*flat, "scene", zorbs, "3.10.0", "now");
}

struct SceneScratch {
  std::filesystem::path root;
  std::filesystem::path glb;     // root / "scene.glb"
  std::filesystem::path bundle;  // root / "bundle"
  std::string error;             // why the bundle could not be made
};

// The scene of `grid` quads a side per mesh, written under `root`.
inline SceneScratch write_scene_scratch(const std::filesystem::path& root, int grid) {
  SceneScratch out{root, root / "scene.glb", root / "bundle", {}};
  const core::testing::GeneratedScene scene = core::testing::generated_scene_glb(grid);
  write_file(out.glb, scene.glb);
  auto bundle = generated_scene_bundle(scene);
  if (!bundle) return out.error = bundle.error(), out;
  for (const auto& [path, bytes] : bundle->files) write_file(out.bundle / path, bytes);
  return out;
}

}  // namespace vantolin::bench
