// Scene bundles for the Scenes tests, made with our own writers: a tiny bundle on a fake host, and
// open scenes of given counts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "qesh/writer.h"
#include "vantolin-core/common/zip/zip.h"
#include "vantolin-core/model/scene/manifest.h"
#include "vantolin-core/tests/uv_qesh_fixture.h"
#include "vantolin-ui/scenes/workspace.h"
#include "vantolin-ui/tests/fake_host.h"
#include "zorb/zorb.h"

namespace vantolin::ui::testing {

inline Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A 16 × 8 indexed texture of four colours.
inline Bytes zorb_16x8() {
  std::vector<std::uint8_t> indices(16 * 8);
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>((i % 16) / 4);
  const std::vector<std::uint8_t> palette{200, 30, 30, 255, 30, 200, 30, 255, 30, 30, 200, 255, 240, 240, 240, 255};
  return zorb::encodeZorb(indices, palette, 16, 8, std::nullopt).value();
}

// One quad with UVs, one material using the texture; `extra` is spliced into the top-level object.
inline std::string tiny_manifest(const std::string& scene_name = "tiny", const std::string& texture_path = "tex.zorb",
                                 const std::string& extra = "") {
  return R"({"manifestVersion":9,"sceneName":")" + scene_name +
         R"(","assets":{"meshes":[{"id":"quad","file":"quad.qesh","material":"paint"}],)"
         R"("materials":[{"id":"paint","textureSlots":[{"kind":"diffuse","texture":"tex"}]}],)"
         R"("textures":[{"id":"tex","path":")" +
         texture_path + R"(","embedded":true}]},"nodes":[{"i":0,"n":"quad","type":"mesh","mesh":"quad"}],"roots":[0])" +
         extra + "}";
}

inline Bytes quad_qesh() { return qesh::write_qesh(core::testing::qesh_quad_grid(1, 1)).value(); }

// A file with its folders.
inline void put_file(FakeHost& host, const std::string& path, const Bytes& bytes) { (void)host.fs.write(path, bytes); }

// The tiny bundle's three files under `folder`.
inline void put_tiny_bundle(FakeHost& host, const std::string& folder, const std::string& manifest = tiny_manifest()) {
  put_file(host, folder + "/scene.json", text_bytes(manifest));
  put_file(host, folder + "/quad.qesh", quad_qesh());
  put_file(host, folder + "/tex.zorb", zorb_16x8());
}

// The tiny bundle's files under `folder` as one archive, each at its top.
inline Bytes bundle_zip(const FakeHost& host, const std::string& folder) {
  std::vector<core::ZipEntry> entries;
  for (const char* file : {"scene.json", "quad.qesh", "tex.zorb"})
    entries.push_back(core::ZipEntry::create(file, host.fs.files.at(folder + "/" + file), 0, 33).value());
  return core::write_zip(entries).value();
}

// An open scene with these counts and nothing drawable, for the readers of its counts.
inline OpenScene counted_scene(const std::string& scene_name, const std::string& name, std::size_t meshes,
                               std::size_t textures, std::size_t nodes, const std::string& folder) {
  OpenScene scene;
  scene.bundle.document.manifest.scene_name = scene_name;
  scene.bundle.meshes.resize(meshes);
  scene.bundle.textures.resize(textures);
  for (std::size_t i = 0; i < textures; ++i) scene.bundle.textures[i].id = "t" + std::to_string(i);
  scene.bundle.document.manifest.nodes.resize(nodes);
  scene.name = name;
  scene.folder = folder;
  return scene;
}

}  // namespace vantolin::ui::testing
