// Benchmarks of the animation optimiser: a whole file (300 joints, 2,000 keys per track) beside
// gltfpack and `gltf-transform resample` of the same file, and the cost per key of one long
// track with uneven key times.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "vantolin-core/model/anim/animation_glb.h"
#include "vantolin-core/model/anim/optimize.h"
#include "benchmarks/sway_scratch.h"

namespace {

namespace core = vantolin::core;
namespace fs = std::filesystem;

constexpr int kJoints = 300;
constexpr int kKeys = 2000;
constexpr int kColumns = 61, kRows = 121;  // a small mesh: the animation is what is timed

// The scratch file is made on the first call and kept for the whole run. Each benchmark calls this
// before its timing loop starts, so making the file is not timed and the peers read the same
// input.
const vantolin::bench::SwayScratch& scratch() {
  static const vantolin::bench::SwayScratch s("anim-optimize-bench", kJoints, kKeys, kColumns, kRows);
  return s;
}

using vantolin::bench::read_all;

// Both the whole-file and the long-track benchmark use these settings; whatever is not set here
// keeps its default.
core::AnimationOptimizeSettings reducing() {
  core::AnimationOptimizeSettings s;
  s.decimate = s.quantize_rotations = s.collapse_constant = s.drop_dead_tracks = true;
  return s;
}

// File to file, as the peers work; the file is its own rig, so translations are reduced too.
void BM_AnimOptimizeGlb(benchmark::State& state) {
  const fs::path out = scratch().dir / "ours.glb";
  std::size_t keys_after = 0;
  for (auto _ : state) {
    const auto bytes = read_all(scratch().input);
    auto result = core::optimize_animation_glb(bytes, bytes, reducing());
    if (!result) {
      state.SkipWithError(result.error().c_str());
      break;
    }
    // The stream is a temporary, closed at the end of the statement, so the iteration pays for
    // flushing the file as the peers do.
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(result->bytes.data()), std::streamsize(result->bytes.size()));
    keys_after = result->keys_after;
  }
  state.counters["keys_after"] = static_cast<double>(keys_after);
}
// Wall time is needed for a fair comparison: the peers work in child processes, whose CPU time the
// benchmark's own clock does not count.
BENCHMARK(BM_AnimOptimizeGlb)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs the command through the shell once per iteration. A non-zero status, which a missing
// program gives too, ends the loop and reports `what` as the reason.
void run_peer(benchmark::State& state, const std::string& command, const char* what) {
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError(what);
      break;
    }
  }
}

const fs::path kBin = fs::path(VANTOLIN_SOURCE_DIR) / ".deps/npm/node_modules/.bin";

// Here -kn keeps named nodes, -af 30 resamples the animation at 30 Hz and -ar 16 stores rotations
// in 16 bits.
void BM_GltfpackAnimation(benchmark::State& state) {
  run_peer(state,
           "'" + (kBin / "gltfpack").string() + "' -kn -af 30 -ar 16 -i '" + scratch().input.string() + "' -o '" +
               (scratch().dir / "gltfpack.glb").string() + "' >/dev/null 2>&1",
           "gltfpack failed (scripts/install-deps.sh installs it)");
}
BENCHMARK(BM_GltfpackAnimation)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GltfTransformResample(benchmark::State& state) {
  run_peer(state,
           "'" + (kBin / "gltf-transform").string() + "' resample '" + scratch().input.string() + "' '" +
               (scratch().dir / "resampled.glb").string() + "' >/dev/null 2>&1",
           "gltf-transform resample failed (scripts/install-deps.sh installs it)");
}
BENCHMARK(BM_GltfTransformResample)->Unit(benchmark::kMillisecond)->UseRealTime();

// One track of 100,000 keys 10 to 50 ms apart, moving smoothly with a little noise.
core::ClipFile long_track(bool rotation) {
  // The fixed seed gives the same key times and noise on each run.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> gap(0.01, 0.05), noise(-1e-3, 1e-3);
  core::AnimChannel c;
  c.node_name = "bone";
  c.path =
      rotation ? core::TargetPath{core::TargetPath::Rotation{}} : core::TargetPath{core::TargetPath::Translation{}};
  c.components = rotation ? 4 : 3;
  double t = 0;
  for (int k = 0; k < 100000; ++k) {
    // Time adds up in double and is rounded only when stored. The track ends near 3,000 s, where
    // floats lie about 0.00024 s apart, far below the smallest gap of 0.01 s, so the stored times
    // keep rising.
    c.times.push_back(static_cast<float>(t));
    const double a = std::sin(0.7 * t) + 0.3 * std::sin(2.3 * t) + noise(rng);
    if (rotation) {
      c.values.insert(c.values.end(), {std::sin(a / 2), 0.2 * std::sin(a), 0, std::cos(a / 2)});
    } else {
      c.values.insert(c.values.end(), {a, 0.5 * std::cos(1.1 * t), 0});
    }
    t += gap(rng);
  }
  core::ClipFile file;
  file.clips.push_back(core::AnimClip{"long", {c}, {}});
  return file;
}

void BM_AnimOptimizeLongTrack(benchmark::State& state) {
  const bool rotation = state.range(0) == 1;
  const core::ClipFile file = long_track(rotation);
  core::Rig rig;
  // Translations are reduced when there is a rig, so the track gets one with just its size set.
  rig.size = 1;
  std::uint64_t keys_after = 0;
  for (auto _ : state) {
    const core::OptimizeReport report = core::optimize_clips(file, &rig, reducing());
    keys_after = report.keys_after;
    benchmark::DoNotOptimize(report);
  }
  const double keys = static_cast<double>(file.clips[0].channels[0].times.size());
  // The two flags together give seconds per key: keys times iterations over the elapsed time, then
  // inverted. At 50 ms an iteration, 100,000 keys make 2,000,000 keys a second, shown as 0.5 µs a
  // key.
  state.counters["per_key"] =
      benchmark::Counter(keys, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["keys_after"] = static_cast<double>(keys_after);
  state.SetLabel(rotation ? "rotation" : "translation");
}
BENCHMARK(BM_AnimOptimizeLongTrack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
