// Benchmark of building the draw scene of the million-triangle grid (read and built, as the
// models worker does), with normals, without them (flat, unshared vertices) and with a 1024²
// PNG texture, beside @gltf-transform/core reading the same files and every accessor's array.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchmarks/scratch_dir.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/tests/cook_grid_fixture.h"
#include "vantolin-core/tests/grid_glb.h"
#include "vantolin-ui/draw/scene.h"

namespace {

namespace core = vantolin::core;
namespace ui = vantolin::ui;
namespace fs = std::filesystem;

// Times our load and scene build on three variants of the grid, then reports the times node
// measured for the same files and the ratio of the medians. The variant number 0 to 2 ties
// everything together: it is the benchmark argument, the index into the files and the index into
// both sets of samples. Our benchmark has to run before node's, because it fills g_ours, which the
// ratio reads. kRuns sets both the repetitions here and the runs asked of node, so each repetition
// has a run to report.
constexpr int kRuns = 5;

// Returns an empty vector if the grid cannot be loaded or written again.
std::vector<std::uint8_t> grid_without_normals() {
  auto document = core::load_gltf(core::testing::grid_glb(false));
  if (!document) return {};
  core::set_primitive_attribute(document->root, 0, 0, "NORMAL", std::nullopt);
  auto glb = core::write_glb(*document);
  return glb ? std::move(*glb) : std::vector<std::uint8_t>{};
}

// 0: the grid; 1: without NORMAL; 2: textured.
const std::vector<std::uint8_t>& file(int which) {
  // The first call builds the three files together; at() throws for a number outside 0 to 2.
  static const std::vector<std::vector<std::uint8_t>> files = {core::testing::grid_glb(false), grid_without_normals(),
                                                               core::testing::textured_grid_glb()};
  return files.at(which);
}

// Takes a copy, so sorting leaves the caller's samples in run order. Five values give the third
// smallest, four also give the third (index 2), and none give 0.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Seconds per run, by variant, gathered across repetitions.
std::vector<double> g_ours[3];

void BM_DrawSceneGrid(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  // Fetched before the loop, so generating the files is not timed.
  const auto& bytes = file(which);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto document = core::load_gltf(bytes);
    if (!document) {
      state.SkipWithError(document.error().c_str());
      return;
    }
    ui::DrawScene scene = ui::build_draw_scene(*document, {});
    // The clock stops before the scene and document are destroyed, so freeing them is left out of
    // this sample.
    g_ours[which].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.counters["triangles"] = double(scene.triangle_count);
    benchmark::DoNotOptimize(scene);
  }
}
// One iteration in each of kRuns repetitions adds five samples per variant to g_ours.
BENCHMARK(BM_DrawSceneGrid)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(kRuns);

// node's runs on the three files, timed inside node, one process for all.
struct NodeTimes {
  std::vector<double> runs[3];
  std::string error;
};

// Runs node once, on the first call, and keeps either its times or an error. The scratch folder
// lives until the lambda returns, after node has exited, so the files exist while node reads them.
const NodeTimes& node_times() {
  static const NodeTimes times = [] {
    NodeTimes t;
    vantolin::bench::ScratchDir dir("vantolin-draw-scene-bench");
    const fs::path root = VANTOLIN_SOURCE_DIR;
    std::string cmd = "node '" + (root / "benchmarks/draw_scene_gltf_transform.mjs").string() + "' '" +
                      (root / ".deps/npm").string() + "' " + std::to_string(kRuns);
    for (int k = 0; k < 3; ++k) {
      const fs::path path = dir.path() / ("grid-" + std::to_string(k) + ".glb");
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(file(k).data()), std::streamsize(file(k).size()));
      cmd += " '" + path.string() + "'";
    }
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
      t.error = "node did not start";
      return t;
    }
    int k = 0;
    double s = 0;
    // Each pair is a variant number and seconds; "2 0.35" adds 0.35 to runs[2]. Reading stops at
    // the end of the output or at the first text that does not fit.
    while (std::fscanf(p, "%d %lf", &k, &s) == 2) {
      if (k >= 0 && k < 3) t.runs[k].push_back(s);
    }
    // pclose waits for node to exit and gives its status, so it comes after the output has been
    // read.
    if (pclose(p) != 0 || t.runs[0].size() != kRuns || t.runs[2].size() != kRuns)
      t.error = "node with @gltf-transform/core (scripts/install-deps.sh) did not run";
    return t;
  }();
  return times;
}

void BM_DrawSceneGltfTransformRead(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  // Static because the function is entered anew for each repetition: the first reports run 0, the
  // second run 1, and a sixth would wrap to run 0.
  static std::size_t next[3] = {0, 0, 0};
  const NodeTimes& t = node_times();
  if (!t.error.empty()) {
    state.SkipWithError(t.error.c_str());
    return;
  }
  const auto& runs = t.runs[which];
  for (auto _ : state) state.SetIterationTime(runs[next[which]++ % runs.size()]);
  // Below 1 means ours is faster: 0.2 s against 0.4 s gives 0.5. It is 0 if our benchmark was
  // filtered out and left no samples.
  state.counters["ours_over_gltf_transform"] = median(g_ours[which]) / median(runs);
}
// Manual time makes the reported figure the seconds passed to SetIterationTime, not the time spent
// in this loop.
BENCHMARK(BM_DrawSceneGltfTransformRead)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRuns);

}  // namespace
