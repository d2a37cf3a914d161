// The resize command end to end: `resize.set --width 1024 --height 1024`, then frames of the
// application state until `app.wait` has answered and the result's PNG encoding is in, with the
// real pipeline worker thread, on an open 4096 × 4096 photo-like PNG (decoded when it was opened,
// untimed); beside the whole `convert -limit thread 1 in.png -filter Lanczos -resize 1024x1024!
// o.png` process on the same file in the same run, which decodes too. The pair from the same PNG
// bytes to PNG bytes is BM_ResamplePngFileToFile and BM_ResampleImageMagickPng.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "command_rig.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace vantolin;
using Clock = std::chrono::steady_clock;

const bench::ScratchDir& scratch() {
  static const bench::ScratchDir dir("vantolin-resize-commands-bench");
  return dir;
}

const fs::path& photo_png() {
  static const fs::path path = bench::write_photo_png(scratch().path(), 4096);
  return path;
}

void BM_ResizeSetThenWait(benchmark::State& state) {
  bench::CommandRig rig(scratch().path());
  if (!rig.call_and_settle("image.import", {{"path", photo_png().string()}})) {
    state.SkipWithError("the photo did not open");
    return;
  }
  double encoded_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rig.call_and_settle("resize.set", {{"enabled", false}});
    state.ResumeTiming();
    const auto start = Clock::now();
    rig.call("resize.set", {{"width", 1024}, {"height", 1024}});
    rig.call("app.wait", nlohmann::json::object());
    rig.until_encoded();
    encoded_ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  const auto& entry = rig.app->images.entries.front();
  const auto* preview = entry.result ? std::get_if<ui::ImagePreview>(&*entry.result) : nullptr;
  if (entry.error) state.SkipWithError(entry.error->c_str());
  else if (preview == nullptr || preview->output.width != 1024 || preview->output.height != 1024)
    state.SkipWithError("the result is not 1024 × 1024");
  // Until the result's file encoding is in as well, as the peer writes its PNG.
  state.counters["to_encoded_ms"] = encoded_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ResizeSetThenWait)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

// The peer: the whole ImageMagick process on the same file on one thread, as our pipeline worker
// is (it decodes and writes the PNG too).
void BM_ResizeConvertPeer(benchmark::State& state) {
  const std::vector<std::string> args{
      "convert", "-limit",  "thread",  "1",          photo_png().string(),
      "-filter", "Lanczos", "-resize", "1024x1024!", (scratch().path() / "peer.png").string()};
  for (auto _ : state) {
    if (!bench::run_tool(args)) {
      state.SkipWithError("convert failed (scripts/install-deps.sh installs imagemagick)");
      break;
    }
  }
}
BENCHMARK(BM_ResizeConvertPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

}  // namespace
