// libFuzzer target: a saved bundle cut from any bytes (scene.json, then files "name\n" + bytes
// between "\0\0" marks) gathered, combined with itself and a fixed bundle, and split; every
// scene.json produced must read back as a manifest and no outside path is ever asked for.
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "vantolin-core/fuzz/bundle_fuzz_input.h"
#include "vantolin-core/model/scene/combine.h"
#include "vantolin-core/model/scene/manifest.h"
#include "vantolin-core/model/scene/split_scene.h"

using namespace vantolin::core;
using vantolin::core::fuzzing::MemoryReader;

namespace {

// Reads one bundle from the input, then sends it through combining and splitting, each under two
// contrasting option sets. Either operation may refuse the bundle, but once it succeeds every file
// set it returns must hold a scene.json that parses, which is what check_manifest enforces.
void check_manifest(const SceneFiles& files) {
  auto it = files.find("scene.json");
  if (it == files.end()) std::abort();
  if (!read_manifest_text(std::string(it->second.begin(), it->second.end())).ok()) std::abort();
}

// Builds a small bundle with a parent and child node, one mesh and one texture. Its ids m and t
// are also those of the seed, and t names both a texture and a material, so combining has to cope
// with equal ids. The two asset files hold a single byte each.
SavedBundle fixed_bundle() {
  const std::string scene =
      R"({"manifestVersion":9,"assets":{"meshes":[{"id":"m","file":"m.qesh","bounds":{"min":[0,0,0],"max":[1,1,1]}}],)"
      R"("textures":[{"id":"t","path":"t.zorb","embedded":true}],"materials":[{"id":"t"}]},)"
      R"("nodes":[{"n":"a","i":0,"mesh":"m","t":[2,0,0]},{"n":"b","i":1,"p":0}]})";
  SavedBundle b{"fixed", {}};
  b.files["scene.json"] = BundleBytes(scene.begin(), scene.end());
  b.files["m.qesh"] = {'M'};
  b.files["t.zorb"] = {'T'};
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  write_fuzz_seeds(
      *argc, *argv,
      {std::string(
           R"({"manifestVersion":9,"assets":{"meshes":[{"id":"m","file":"d/m.qesh","bounds":{"min":[0,0,0],"max":[2,1,1]}},)"
           R"({"id":"o","file":"../o"}],"textures":[{"id":"t","path":"t.zorb","embedded":true}]},)"
           R"("nodes":[{"n":"r"},{"n":"a","p":0,"mesh":"m","r":[0,0,1,1],"s":[2,1,1]},{"n":"b","p":0,"mesh":"o"}]})") +
       std::string("\0\0m.qesh\nQESH", 13) + std::string("\0\0t.zorb\nZORB", 13)});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  MemoryReader reader;
  fuzzing::cut_bundle_input(input, reader.files);
  auto read = bundle_file_list(reader, "scene.json", "fuzz");
  if (!read.ok()) return 0;
  // This reference points into read, which therefore has to live until the last split.
  const SavedBundle& bundle = read.value().bundle;
  // The second set flips every flag of the first and swaps the 0.5 for a negative number.
  for (const auto& options : {ScenePackOptions{0.5, false, false, true}, ScenePackOptions{-1, true, true, false}}) {
    // The same bundle goes in first and last, so all its ids and file names occur twice, with the
    // fixed bundle between them.
    auto combined = combine_scenes({bundle, fixed_bundle(), bundle}, options);
    if (combined.ok()) check_manifest(combined.value().files);
  }
  (void)scene_parts(bundle);
  // All flags off, then all on; a refusal under one set does not keep the other from running.
  for (const auto& options : {SceneSplitOptions{false, false, false}, SceneSplitOptions{true, true, true}}) {
    auto parts = split_scene(bundle, options);
    if (!parts.ok()) continue;
    // Each part has to stand alone, with its own scene.json.
    for (const SavedBundle& part : parts.value().parts) check_manifest(part.files);
  }
  return 0;
}
