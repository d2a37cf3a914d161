// libFuzzer target: a bundle cut from any bytes (scene.json, then files "name\n" + bytes between
// "\0\0" marks) opened from memory, planned for saving and exported as .glb; no path outside it is
// ever asked for, and every exported file reads back.
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "vantolin-core/fuzz/bundle_fuzz_input.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/scene/scene_export.h"
#include "vantolin-core/model/qesh/mesh.h"
#include "vantolin-core/model/scene/bundle.h"

using namespace vantolin::core;
using vantolin::core::fuzzing::MemoryReader;

// Cuts the input into an in-memory file set, loads it as a bundle, then uses the loaded bundle
// twice: for a save plan whose paths are checked, and for a glTF export whose JSON is parsed
// again. The same MemoryReader serves loading, shared files and saving, so it must outlive them
// all. A bundle that does not load, or an export that fails, ends that part without an abort.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The file parts start with NULs, which would end an ordinary C string, so their length is
  // given: 2 NULs, 6 name characters, a newline and 4 bytes make 13.
  write_fuzz_seeds(
      *argc, *argv,
      {std::string(R"({"manifestVersion":9,"assets":{"meshes":[{"id":"m","file":"d/m.qesh"},{"id":"o","file":"../o"}],)"
                   R"("textures":[{"id":"t","path":"t.zorb","embedded":true},{"id":"s","path":"s.zorb"}]}})") +
       std::string("\0\0m.qesh\nQESH", 13) + std::string("\0\0t.zorb\nZORB", 13)});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  MemoryReader reader;
  // One call both fills reader.files and returns the names, which later become the list of files
  // to copy.
  const std::vector<std::string> names = fuzzing::cut_bundle_input(input, reader.files);
  BundleLoadOptions options;
  options.shared_reader = &reader;
  auto loaded = load_bundle(reader, options);
  auto* bundle = std::get_if<LoadedBundle>(&loaded);
  if (!bundle) return 0;
  BundleSaveRequest request;
  request.bundle = bundle;
  request.reader = &reader;
  request.copy_files = names;
  // Every texture is marked as edited, so the plan has to deal with each of them.
  for (const BundleTexture& t : bundle->textures) request.edited_textures.push_back(t.id);
  BundleSavePlan plan = save_bundle_edits(request);
  for (const PlannedFile& f : plan.files) {
    if (!is_bundle_relative_path(f.path)) std::abort();
  }

  // These maps own the data the export callbacks point into, so they must stay alive and unchanged
  // until the export returns. The transparent comparison lets a string_view id be looked up
  // without building a string.
  std::map<std::string, QeshTriangleMesh, std::less<>> meshes;
  std::map<std::string, TexturePixels, std::less<>> textures;
  for (const BundleMesh& m : bundle->meshes) {
    // A mesh that cannot be converted is left out, and its id then answers null below. For a
    // repeated id, emplace keeps the first entry.
    if (auto mesh = qesh_to_triangle_mesh(m.model)) meshes.emplace(m.id, std::move(*mesh));
  }
  for (const BundleTexture& t : bundle->textures)
    textures.emplace(t.id, TexturePixels{t.image.to_rgba(), t.image.width, t.image.height});
  SceneExportInput export_input;
  export_input.scene = &bundle->document.manifest;
  export_input.meshes = [&](std::string_view id) -> const QeshTriangleMesh* {
    auto it = meshes.find(id);
    return it == meshes.end() ? nullptr : &it->second;
  };
  export_input.textures = [&](std::string_view id) -> const TexturePixels* {
    auto it = textures.find(id);
    return it == textures.end() ? nullptr : &it->second;
  };
  if (auto exported = export_scene_gltf(export_input)) {
    auto chunks = read_glb_container(exported->glb);
    if (!chunks) std::abort();
    auto root = parse_gltf_json(chunks->json);
    if (!root) std::abort();
    const JsonValue* nodes = root->get("nodes");
    // A missing nodes array counts as zero, which matches a manifest without nodes.
    const std::size_t written = nodes && nodes->if_array() ? nodes->if_array()->size() : 0;
    if (written != bundle->document.manifest.nodes.size()) std::abort();
  }
  return 0;
}
