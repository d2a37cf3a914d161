// The palette command an agent calls most, end to end: `palette.set --size 256`, then frames of
// the application state until `app.wait` has answered and the new result's PNG encoding is in, with
// the real pipeline worker thread, on an open 2048 × 2048 photo-like PNG; beside the whole
// `pngquant --speed 3 256` process on the same file in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "command_rig.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace vantolin;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kSide = 2048;

const bench::ScratchDir& scratch() {
  static const bench::ScratchDir dir("vantolin-palette-commands-bench");
  return dir;
}

const fs::path& photo_png() {
  static const fs::path path = bench::write_photo_png(scratch().path(), kSide);
  return path;
}

void BM_PaletteSetThenWait(benchmark::State& state) {
  bench::CommandRig rig(scratch().path());
  if (!rig.call_and_settle("image.import", {{"path", photo_png().string()}})) {
    state.SkipWithError("the photo did not open");
    return;
  }
  double to_wait_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rig.call_and_settle("palette.set", {{"enabled", false}});
    state.ResumeTiming();
    const auto start = Clock::now();
    rig.call("palette.set", {{"size", 256}});
    rig.call("app.wait", nlohmann::json::object());
    to_wait_ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    rig.until_encoded();
  }
  state.counters["to_wait_answer_ms"] = to_wait_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PaletteSetThenWait)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

// The peer: the whole pngquant process on the same file (256 colours, its default dithering), on
// one thread as our pipeline worker is.
void BM_PalettePngquantPeer(benchmark::State& state) {
  const std::vector<std::string> args{"pngquant", "--speed",           "3",
                                      "--force",  "--output",          (scratch().path() / "peer.png").string(),
                                      "256",      photo_png().string()};
  for (auto _ : state) {
    if (!bench::run_tool(args, bench::one_thread_env())) {
      state.SkipWithError("pngquant failed (scripts/install-deps.sh installs it)");
      break;
    }
  }
}
BENCHMARK(BM_PalettePngquantPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

}  // namespace
