// Packing two copies of a generated 200-node scene bundle (1M triangles, 8 textures) from disk into a
// new folder, as the Scenes pack does before it opens the result (each bundle read through the desktop
// host, combined, written whole); beside `gltf-transform merge` of the same scene's two .glb files.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "benchmarks/scene_scratch.h"
#include "benchmarks/scratch_dir.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-core/model/scene/combine.h"
#include "vantolin-core/tests/scene_glb.h"
#include "vantolin-ui/scenes/pack_split.h"

namespace {

namespace fs = std::filesystem;
using namespace vantolin;

constexpr int kGrid = 50;  // quads a side: 5,000 triangles a node

struct Scratch {
  fs::path dir;
  std::string error;
};

// Two bundle folders and two .glb files of the same generated scene.
const Scratch& scratch() {
  static const Scratch s = [] {
    Scratch out;
    static const bench::ScratchDir folder("vantolin-bench-scene-pack");
    out.dir = folder.path();
    const core::testing::GeneratedScene scene = core::testing::generated_scene_glb(kGrid);
    auto bundle = bench::generated_scene_bundle(scene);
    if (!bundle) return out.error = bundle.error(), out;
    for (const char* name : {"a", "b"}) {
      for (const auto& [file, bytes] : bundle->files) bench::write_file(out.dir / name / file, bytes);
      bench::write_file(out.dir / (std::string(name) + ".glb"), scene.glb);
    }
    return out;
  }();
  return s;
}

void BM_PackTwoBundles(benchmark::State& state) {
  const Scratch& s = scratch();
  if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
  const app::DesktopHost host;
  std::size_t files = 0, bytes = 0;
  int run = 0;
  for (auto _ : state) {
    const fs::path target = s.dir / ("packed-" + std::to_string(run++));
    std::vector<core::SavedBundle> bundles;
    for (const char* name : {"a", "b"}) {
      auto read = ui::read_bundle_files(host, s.dir / name / "scene.json", name);
      if (!read) return state.SkipWithError(read.error().c_str());
      bundles.push_back({name, std::move(read->files)});
    }
    auto combined = core::combine_scenes(bundles, ui::default_pack_options());
    if (!combined) return state.SkipWithError(combined.error().c_str());
    if (auto written = ui::write_scene_files(host, target, combined->files); !written)
      return state.SkipWithError(written.error().c_str());
    files = combined->files.size();
    bytes = 0;
    for (const auto& [name, content] : combined->files) bytes += content.size();
    state.PauseTiming();
    fs::remove_all(target);
    state.ResumeTiming();
  }
  state.counters["files"] = static_cast<double>(files);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_PackTwoBundles)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: glTF-Transform merging the same scene's two .glb files into one, file to file.
void BM_PackTwoBundlesPeerGltfTransformMerge(benchmark::State& state) {
  const Scratch& s = scratch();
  if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
  const fs::path cli = fs::path(VANTOLIN_SOURCE_DIR) / ".deps/npm/node_modules/.bin/gltf-transform";
  const std::string command = "'" + cli.string() + "' merge '" + (s.dir / "a.glb").string() + "' '" +
                              (s.dir / "b.glb").string() + "' '" + (s.dir / "merged.glb").string() +
                              "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0)
      return state.SkipWithError("gltf-transform merge failed (scripts/install-deps.sh installs it)");
  }
}
BENCHMARK(BM_PackTwoBundlesPeerGltfTransformMerge)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
