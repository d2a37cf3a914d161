// Benchmark of opening a clip file in the Animations workspace (a 100-bone clip on a 100k-triangle
// skinned mesh, plain and Draco-compressed) beside `gltf-transform copy` of the same files, and of
// resolving the rigs of 100 clips among 20 candidates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "benchmarks/run_tool.h"
#include "benchmarks/scratch_dir.h"
#include "vantolin-codecs/draco.h"
#include "vantolin-core/tests/anim_sway_glb.h"
#include "vantolin-ui/animations/open_clip.h"
#include "vantolin-ui/animations/rig_resolve.h"
#include "vantolin-ui/animations/worker.h"

namespace {

namespace core = vantolin::core;
namespace ui = vantolin::ui;
namespace fs = std::filesystem;

constexpr int kRuns = 5;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// 224 × 224 quads: 100,352 triangles skinned to 100 joints, 60 keys per track.
struct Files {
  // dir must stay above the two paths, which are built from it as the members are initialised in
  // order.
  vantolin::bench::ScratchDir dir{"vantolin-animations-bench"};
  fs::path plain = dir.path() / "sway.glb";
  fs::path draco = dir.path() / "sway_draco.glb";
  std::vector<std::uint8_t> plain_bytes, draco_bytes;
  std::string error;
  std::string cli = (fs::path(VANTOLIN_SOURCE_DIR) / ".deps/npm/node_modules/.bin/gltf-transform").string();

  Files() {
    // The last two arguments count vertices, one more than the quads on each side: 225 × 225
    // vertices make 224 × 224 quads.
    plain_bytes = core::testing::make_sway_glb(100, 60, 225, 225);
    std::ofstream(plain, std::ios::binary)
        .write(reinterpret_cast<const char*>(plain_bytes.data()), std::streamsize(plain_bytes.size()));
    if (!vantolin::bench::run_tool({cli, "draco", plain.string(), draco.string()})) {
      error = "gltf-transform (scripts/install-deps.sh) could not compress the mesh";
      return;
    }
    draco_bytes = read_bytes(draco);
  }
};

Files& files() {
  static Files f;
  return f;
}

// Takes a copy, so sorting leaves the caller's runs in the order they were recorded. Five values
// give the third smallest; an even count gives the upper of the middle two.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Seconds per opening, plain at 0 and Draco at 1. BM_OpenClipGlb fills them and
// BM_OpenClipGltfTransformCopy reads them for its ratio, so the first must be registered, and run,
// before the second.
std::vector<double> g_ours[2];

void BM_OpenClipGlb(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  Files& f = files();
  if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
  const auto& bytes = which == 0 ? f.plain_bytes : f.draco_bytes;
  for (auto _ : state) {
    // Each run opens the clip in a new, empty workspace. Setting that up falls outside the times
    // kept for the ratio, though within the benchmark's own time.
    ui::AnimationsWorkspace animations(ui::AnimationsRemote::run_inline(ui::animations_runner(nullptr)),
                                       std::make_shared<const vantolin::codecs::DracoBridgeCodec>());
    core::MessageLog log;
    const auto start = std::chrono::steady_clock::now();
    auto id = ui::open_clip_glb(animations, "sway.glb", "/sway.glb", bytes, log);
    g_ours[which].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!id) return state.SkipWithError(id.error().c_str());
    benchmark::DoNotOptimize(animations.clips);
  }
  state.SetLabel(which == 0 ? "plain" : "draco");
}
// One iteration repeated five times calls the function five times per argument, each call adding
// one time to g_ours.
BENCHMARK(BM_OpenClipGlb)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(kRuns);

// The whole `gltf-transform copy` process: node's start-up, reading (decoding Draco) and writing.
void BM_OpenClipGltfTransformCopy(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  Files& f = files();
  if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
  const fs::path& input = which == 0 ? f.plain : f.draco;
  const fs::path out = f.dir.path() / "copy.glb";
  // Static because each repetition calls the function anew, and the median needs the times of the
  // earlier ones.
  static std::vector<double> theirs[2];
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!vantolin::bench::run_tool({f.cli, "copy", input.string(), out.string()}))
      return state.SkipWithError("gltf-transform copy failed (scripts/install-deps.sh)");
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    theirs[which].push_back(s);
    state.SetIterationTime(s);
  }
  state.SetLabel(which == 0 ? "plain" : "draco");
  // Each repetition divides by the median of the peer's runs so far; the last one has all five.
  // Below 1, opening here is quicker: 0.2 s against 1 s gives 0.2.
  state.counters["ours_over_gltf_transform"] = median(g_ours[which]) / median(theirs[which]);
}
BENCHMARK(BM_OpenClipGltfTransformCopy)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRuns);

// 100 clips of 30 animated bones each against 20 rigs of 60 joints with staggered names.
void BM_ResolveClipRig(benchmark::State& state) {
  std::vector<ui::RigEntry> rigs;
  for (std::uint64_t r = 0; r < 20; ++r) {
    std::set<std::string> joints;
    // Rig r holds the 60 names from 3r on: rig 0 has 0 to 59 and rig 19 has 57 to 116, so
    // neighbours share 57 names and many rigs compete for a clip.
    for (std::uint64_t j = 0; j < 60; ++j) joints.insert("mixamorig:bone_" + std::to_string(r * 3 + j));
    rigs.push_back(
        ui::indexed_rig({ui::RigSource::Kind::Model, r}, "rig" + std::to_string(r), std::move(joints), r % 2 == 0));
  }
  std::vector<std::vector<std::string>> clips(100);
  for (std::uint64_t c = 0; c < clips.size(); ++c)
    for (std::uint64_t b = 0; b < 30; ++b) clips[c].push_back("mixamorig:bone_" + std::to_string(c % 40 + b));
  for (auto _ : state) {
    double total = 0;
    for (std::uint64_t c = 0; c < clips.size(); ++c)
      total += ui::resolve_clip_rig(rigs, std::nullopt, ui::ClipQuery{clips[c], c, 0}).coverage;
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ResolveClipRig)->Unit(benchmark::kMicrosecond)->Repetitions(kRuns);

}  // namespace
