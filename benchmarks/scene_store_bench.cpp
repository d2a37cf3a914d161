// One Scenes UV step on an RGBA paint grid (begin, a quarter-turn pixel move, end) beside numpy
// doing the same copy, rot90 and change scan on an array of the grid's size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/scratch_dir.h"
#include "vantolin-core/tests/uv_qesh_fixture.h"
#include "vantolin-ui/scenes/store.h"

namespace {

using namespace vantolin;

// Times one quarter turn of a textured quad in the scene store and sets it against the same array
// work in numpy. scene_of builds the quad, its noise texture and its paint grid; the first
// benchmark times the step with its own clock and files the seconds in g_ours by texture side. The
// numpy benchmark runs a script that reports its own time, then divides the two medians, so it
// needs the first benchmark to have run earlier in the same process. For an even number of samples
// median takes the upper of the middle two.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// A quad over the middle half of the texture (u and v in 0.25..0.75) and an RGBA source.
ui::OpenScene scene_of(std::uint32_t side) {
  ui::OpenScene scene;
  scene.bundle.meshes.push_back({"quad", "quad.qesh", core::testing::qesh_quad_grid(1, 1)});
  std::vector<std::uint8_t> rgba(std::size_t{side} * side * 4);
  std::uint32_t seed = 7;
  // Unsigned arithmetic wraps at 32 bits, and the top byte of each state is kept. The fixed seed
  // gives the same texture in every run, and noise makes a moved texel likely to differ from the
  // one it replaces, so the change scan has real work.
  for (std::uint8_t& b : rgba) b = std::uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  scene.paint_sources["tex"] =
      ui::ImagePaintSource{std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba)), 1, 1, side, side};
  core::UvMap& map = *ui::ensure_uv_map(scene, "quad");
  // Shrinks the UVs about the centre: 0 becomes 0.25 and 1 becomes 0.75.
  for (std::uint64_t v = 0; v < map.vertex_count; ++v)
    map.set_vertex_uv(v, 0.25 + map.vertex_uvs[2 * v] * 0.5, 0.25 + map.vertex_uvs[2 * v + 1] * 0.5);
  // Made ahead of the loop, after the UVs are in place, so that building the grid is not part of
  // the timed step.
  ui::ensure_paint_grid(scene, "quad", "tex");
  return scene;
}

// Seconds per step, keyed by texture side and kept across repetitions: 3 iterations by 5
// repetitions give up to 15 samples a side.
std::map<std::uint32_t, std::vector<double>> g_ours;

void BM_SceneStoreQuarterTurnStep(benchmark::State& state) {
  const auto side = static_cast<std::uint32_t>(state.range(0));
  ui::OpenScene scene = scene_of(side);
  const std::vector<std::uint64_t> all{0, 1, 2, 3};
  for (auto _ : state) {
    // Built before the clock starts, so the measured span holds the transform alone.
    ui::SceneStore store(std::nullopt, scene, 1);
    const auto start = std::chrono::steady_clock::now();
    auto moved = store.transform("quad", all, core::TurnKind::Clockwise, "tex", true, 0);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Both the outer result and the value inside it have to test true for the step to count.
    if (!moved || !*moved) {
      state.SkipWithError("the step failed");
      break;
    }
    state.SetIterationTime(s);
    g_ours[side].push_back(s);
    scene.edits.undo.clear();  // keep memory flat: every entry holds a quarter of the texture
  }
  const core::TexelGrid& g = scene.paint_grids.at("tex").grid;
  state.counters["grid_texels"] = double(g.grid_width * g.grid_height);
}
BENCHMARK(BM_SceneStoreQuarterTurnStep)
    ->Arg(1024)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5);

// The same work in numpy: snapshot copy, rot90 of the middle half written back, != scan.
const char* kNumpyStep = R"PY(
import sys, time
import numpy as np
gw, gh, side, ox, oy = (int(a) for a in sys.argv[1:6])
rng = np.random.default_rng(7)
grid = rng.integers(0, 2**32, size=(gh, gw), dtype=np.uint32)
y0, x0, n = oy + side // 4, ox + side // 4, side // 2
start = time.perf_counter()
before = grid.copy()
grid[y0:y0 + n, x0:x0 + n] = np.rot90(before[y0:y0 + n, x0:x0 + n], k=-1)
changed = np.flatnonzero(before != grid)
values = before.ravel()[changed]
print(time.perf_counter() - start)
)PY";

void BM_SceneStoreQuarterTurnNumpy(benchmark::State& state) {
  const auto side = static_cast<std::uint32_t>(state.range(0));
  static bench::ScratchDir dir("vantolin-scene-store-bench");
  const auto script = dir.path() / "step.py";
  if (!std::filesystem::exists(script)) std::ofstream(script) << kNumpyStep;
  // The limit is 1,048,576 texels. Side 1024 meets it exactly and keeps a full margin, for a grid
  // of 1024 + 2 * 1024 = 3072 a side; side 2048 exceeds it and takes half, 2048 + 2 * 1024 = 4096.
  // The product is widened to 64 bits before multiplying.
  const bool half = std::uint64_t{side} * side > 0x100000;
  const std::uint32_t margin = half ? (side + 1) / 2 : side;
  // The order must match what the script unpacks: grid width, grid height, side, then the two
  // offsets.
  const std::string command = "/usr/bin/python3 '" + script.string() + "' " + std::to_string(side + 2 * margin) + " " +
                              std::to_string(side + 2 * margin) + " " + std::to_string(side) + " " +
                              std::to_string(margin) + " " + std::to_string(margin);
  std::vector<double> theirs;
  for (auto _ : state) {
    // A negative value stands for every failure: no pipe, no number printed, or a bad exit status.
    // pclose runs even when parsing fails, so the child is reaped.
    double seconds = -1;
    if (FILE* p = popen(command.c_str(), "r")) {
      if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
      if (pclose(p) != 0) seconds = -1;
    }
    if (seconds < 0) {
      state.SkipWithError("Debian's python3 with numpy did not run");
      break;
    }
    // This is the time the script printed, so starting the interpreter and importing numpy are
    // left out.
    state.SetIterationTime(seconds);
    theirs.push_back(seconds);
  }
  // Indexing g_ours adds an empty entry when the first benchmark was filtered out, and the counter
  // is then omitted. A ratio below 1 means our step is faster.
  if (!g_ours[side].empty() && !theirs.empty())
    state.counters["ours_over_numpy"] = median(g_ours[side]) / median(theirs);
}
BENCHMARK(BM_SceneStoreQuarterTurnNumpy)
    ->Arg(1024)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5);

}  // namespace
