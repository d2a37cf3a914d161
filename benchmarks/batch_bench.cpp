// A batch run of 200 photo-like 256 x 256 PNGs through the built-in "default" profile into PNG,
// stepped in this process (no window, no workers, no drawing: the batch's own cost alone): files per
// second and the per-step stall (p50, p95, max), beside pngquant --speed 3 on one thread run file by
// file on the same folder. The whole program against pngquant is in program_batch_bench.cpp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchmarks/frame_times.h"
#include "benchmarks/run_tool.h"
#include "benchmarks/scratch_dir.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/common/recipe/builtin_profiles.h"
#include "vantolin-core/tests/photo_image.h"
#include "vantolin-ui/batch/batch_run.h"

namespace {

namespace fs = std::filesystem;
namespace core = vantolin::core;
namespace ui = vantolin::ui;
using vantolin::bench::frame_time_counters;
using vantolin::bench::percentile;

constexpr int kFiles = 200;

// The folder of sources, made once for both benchmarks.
const vantolin::bench::ScratchDir& source_folder() {
  static const vantolin::bench::ScratchDir dir("batch-bench");
  static const bool made = [] {
    fs::create_directories(dir.path() / "in");
    for (int i = 0; i < kFiles; ++i) {
      const auto photo = vantolin::bench::photo_like(256, 256, static_cast<std::uint32_t>(i + 1));
      const auto png = core::encodeRgba8(photo.pixels, photo.width, photo.height, 6).value();
      char name[32];
      std::snprintf(name, sizeof name, "photo-%03d.png", i);
      std::ofstream(dir.path() / "in" / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    return true;
  }();
  (void)made;
  return dir;
}

void BM_BatchDefaultProfile(benchmark::State& state) {
  const fs::path root = source_folder().path();
  vantolin::app::DesktopHost host;
  vantolin::codecs::CodecSet codecs;
  ui::BatchModelPort port;
  const ui::BatchCodecs batch_codecs{codecs, nullptr, port};
  std::vector<double> stalls;
  for (auto _ : state) {
    // Outputs left by a repetition before would be compared with every source first.
    state.PauseTiming();
    fs::remove_all(root / "batch-out");
    state.ResumeTiming();
    auto run = ui::BatchRun::create(host, (root / "in").string(), core::builtin_profiles().front(),
                                    (root / "batch-out").string(), ui::BatchFormat::Png);
    if (!run) {
      state.SkipWithError(run.error().c_str());
      return;
    }
    while (!run->done) {
      const auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(run->step(host, batch_codecs));
      stalls.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (run->written != kFiles) state.SkipWithError("not every file was written");
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
  state.counters["bytes_out"] = vantolin::bench::folder_bytes(root / "batch-out", ".png");
  frame_time_counters(state, stalls, "stall_");
}
BENCHMARK(BM_BatchDefaultProfile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_PngquantFileByFile(benchmark::State& state) {
  const fs::path root = source_folder().path();
  fs::create_directories(root / "pngquant-out");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root / "in")) names.push_back(entry.path().filename().string());
  for (auto _ : state) {
    for (const std::string& name : names) {
      if (!vantolin::bench::run_tool({"pngquant", "--speed", "3", "--force", "--output",
                                      (root / "pngquant-out" / name).string(), (root / "in" / name).string()},
                                     vantolin::bench::one_thread_env())) {
        state.SkipWithError("pngquant failed (it comes from scripts/install-deps.sh)");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
  state.counters["bytes_out"] = vantolin::bench::folder_bytes(root / "pngquant-out", ".png");
}
BENCHMARK(BM_PngquantFileByFile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
