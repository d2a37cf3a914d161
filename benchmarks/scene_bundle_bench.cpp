// A generated 1M-triangle glTF scene (200 nodes in three levels, each its own 5,000-triangle
// mesh, 16 materials on 8 textures) read, flattened and made into a scene bundle (its read-back
// included); the bundle opened and exported as .glb; the whole round trip from the .glb file to
// the exported file; beside `gltf-transform copy` of the same .glb (a whole process, against
// which the in-process round trip flatters us) and beside its reader and writer inside node.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "benchmarks/scratch_dir.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/scene/scene_export.h"
#include "vantolin-core/model/gltf/scene/scene_flatten.h"
#include "vantolin-core/model/qesh/mesh.h"
#include "vantolin-core/model/scene_gltf/from_gltf.h"
#include "vantolin-core/tests/scene_glb.h"

namespace {

namespace fs = std::filesystem;
using namespace vantolin;

constexpr int kGrid = 50;  // quads a side: 5,000 triangles

struct Scratch {
  fs::path dir;
  fs::path input;
  core::testing::GeneratedScene scene;
  std::map<std::uint64_t, core::GltfTextureFile> zorbs;
};

const Scratch& scratch() {
  static const Scratch s = [] {
    Scratch out;
    static const bench::ScratchDir folder("vantolin-bench-scene-bundle");
    out.dir = folder.path();
    out.input = out.dir / "scene.glb";
    out.scene = core::testing::generated_scene_glb(kGrid);
    for (const auto& [image, texture] : out.scene.textures) out.zorbs[image] = {texture.name, texture.zorb};
    std::ofstream(out.input, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.scene.glb.data()), std::streamsize(out.scene.glb.size()));
    return out;
  }();
  return s;
}

core::Result<core::GltfBundle> bundle_of_file(const Scratch& s) {
  // One sized read, as a file opener does, rather than a character at a time.
  std::ifstream in(s.input, std::ios::binary | std::ios::ate);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0).read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!in) return core::fail("could not read " + s.input.string());
  auto document = core::load_gltf(bytes);
  if (!document) return core::fail(document.error());
  auto flat = core::flatten_gltf_scene(*document);
  if (!flat) return core::fail(flat.error());
  return core::bundle_from_gltf(*flat, "scene", s.zorbs, "3.10.0", "now");
}

// Opens the bundle, converts its meshes and textures as the Scenes workspace does, and exports.
core::Result<core::SceneExport> export_bundle(const core::GltfBundle& bundle) {
  const core::MemoryBundleReader reader(bundle.files);
  auto loaded = core::load_bundle(reader);
  auto* open = std::get_if<core::LoadedBundle>(&loaded);
  if (!open) return core::fail(std::get<core::BundleLoadError>(loaded).message);
  std::map<std::string, core::QeshTriangleMesh, std::less<>> meshes;
  std::map<std::string, core::TexturePixels, std::less<>> textures;
  for (const core::BundleMesh& m : open->meshes) {
    auto mesh = core::qesh_to_triangle_mesh(m.model);
    if (!mesh) return core::fail(mesh.error());
    meshes.emplace(m.id, std::move(*mesh));
  }
  for (const core::BundleTexture& t : open->textures)
    textures.emplace(t.id, core::TexturePixels{t.image.to_rgba(), t.image.width, t.image.height});
  core::SceneExportInput input;
  input.scene = &open->document.manifest;
  input.meshes = [&](std::string_view id) -> const core::QeshTriangleMesh* {
    auto it = meshes.find(id);
    return it == meshes.end() ? nullptr : &it->second;
  };
  input.textures = [&](std::string_view id) -> const core::TexturePixels* {
    auto it = textures.find(id);
    return it == textures.end() ? nullptr : &it->second;
  };
  input.generator = "Vantolin 3.10.0";
  return core::export_scene_gltf(input);
}

void BM_GltfToBundle(benchmark::State& state) {
  const Scratch& s = scratch();
  std::size_t triangles = 0;
  for (auto _ : state) {
    auto bundle = bundle_of_file(s);
    if (!bundle) {
      state.SkipWithError(bundle.error().c_str());
      break;
    }
    triangles = bundle->triangle_count;
    benchmark::DoNotOptimize(bundle->files.data());
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["file_MB"] = static_cast<double>(s.scene.glb.size()) / 1e6;
}
BENCHMARK(BM_GltfToBundle)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BundleToGlb(benchmark::State& state) {
  const Scratch& s = scratch();
  auto bundle = bundle_of_file(s);
  if (!bundle) {
    state.SkipWithError(bundle.error().c_str());
    return;
  }
  std::size_t bytes = 0, triangles = 0;
  for (auto _ : state) {
    auto out = export_bundle(*bundle);
    if (!out) {
      state.SkipWithError(out.error().c_str());
      break;
    }
    bytes = out->glb.size();
    triangles = out->triangles_written;
    benchmark::DoNotOptimize(out->glb.data());
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["glb_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_BundleToGlb)->Unit(benchmark::kMillisecond)->UseRealTime();

// File to file, as the peer below: read, flatten, bundle, open, export, write.
void BM_GltfToGlbRoundTrip(benchmark::State& state) {
  const Scratch& s = scratch();
  const fs::path output = s.dir / "round-trip.glb";
  for (auto _ : state) {
    auto bundle = bundle_of_file(s);
    if (!bundle) {
      state.SkipWithError(bundle.error().c_str());
      break;
    }
    auto out = export_bundle(*bundle);
    if (!out) {
      state.SkipWithError(out.error().c_str());
      break;
    }
    std::ofstream(output, std::ios::binary)
        .write(reinterpret_cast<const char*>(out->glb.data()), std::streamsize(out->glb.size()));
  }
}
BENCHMARK(BM_GltfToGlbRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer on the same file: node, glTF-Transform's reader and writer, file to file.
void BM_GltfToBundlePeerGltfTransformCopy(benchmark::State& state) {
  const Scratch& s = scratch();
  const fs::path cli = fs::path(VANTOLIN_SOURCE_DIR) / ".deps/npm/node_modules/.bin/gltf-transform";
  const std::string command =
      "'" + cli.string() + "' copy '" + s.input.string() + "' '" + (s.dir / "peer.glb").string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("gltf-transform copy failed (scripts/install-deps.sh installs it)");
      break;
    }
  }
}
BENCHMARK(BM_GltfToBundlePeerGltfTransformCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer inside one node process, beside the in-process round trip above: glTF-Transform's
// reader on the file's bytes and its writer back to .glb bytes, timed by node (no start-up,
// no file reads or writes); each repetition reports node's next read plus write.
void BM_GltfToGlbPeerGltfTransformInProcess(benchmark::State& state) {
  static const std::vector<double> seconds = [] {
    std::vector<double> read, write, out;
    const fs::path root = VANTOLIN_SOURCE_DIR;
    const std::string command = "node '" + (root / "benchmarks/qesh_gltf_transform.mjs").string() + "' '" +
                                (root / ".deps/npm").string() + "' '" + scratch().input.string() + "' 5";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char word[32];
    double value;
    while (std::fscanf(p, "%31s %lf", word, &value) == 2) {
      if (std::strcmp(word, "read") == 0) read.push_back(value);
      if (std::strcmp(word, "write") == 0) write.push_back(value);
    }
    if (pclose(p) != 0 || read.size() != write.size()) return out;
    for (std::size_t i = 0; i < read.size(); ++i) out.push_back(read[i] + write[i]);
    return out;
  }();
  if (seconds.empty()) {
    state.SkipWithError("node with @gltf-transform/core (scripts/install-deps.sh) did not run");
    return;
  }
  static std::size_t next = 0;
  for (auto _ : state) state.SetIterationTime(seconds[next++ % seconds.size()]);
}
BENCHMARK(BM_GltfToGlbPeerGltfTransformInProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5);

}  // namespace
