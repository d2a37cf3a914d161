// batch.run of 100 photo-like 256 x 256 PNGs through the built-in "default" profile, as the
// command queue runs it one file per poll in this process (no window, no workers, no drawing),
// beside one pngquant --speed 3 process on one thread over the same files. The whole program
// against pngquant is in program_batch_bench.cpp.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/run_tool.h"
#include "benchmarks/scratch_dir.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/tests/photo_image.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/shell/workspaces.h"

namespace {

namespace fs = std::filesystem;
namespace core = vantolin::core;
namespace ui = vantolin::ui;

// Times the same compression job two ways over one generated set of pictures. Both benchmarks call
// sources() before their timed loops, and it makes the pictures on first use, so either can run
// alone under a filter. The command side queues the job on an App and a host, then alternates
// polling with collecting until a result appears, while the peer side hands the whole list to one
// process. Both count kFiles items per iteration, so their rates compare directly.
constexpr int kFiles = 100;

// Two copies of the sources: pngquant writes its results beside them, the batch into its own folder.
const vantolin::bench::ScratchDir& sources() {
  static const vantolin::bench::ScratchDir dir("batch-command-bench");
  // The lambda writes under dir.path(), so dir has to be initialised first. As a function-local
  // static it runs on the first call only.
  static const bool made = [] {
    for (const char* sub : {"batch", "pngquant"}) fs::create_directories(dir.path() / sub);
    for (int i = 0; i < kFiles; ++i) {
      const auto photo = vantolin::bench::photo_like(256, 256, static_cast<std::uint32_t>(i + 1));
      const auto png = core::encodeRgba8(photo.pixels, photo.width, photo.height, 6).value();
      char name[32];
      // Zero-padded to three digits, so index 7 gives photo-007.png. BM_PngquantExtOneRun rebuilds
      // the names with the same format, and the two have to change together.
      std::snprintf(name, sizeof name, "photo-%03d.png", i);
      for (const char* sub : {"batch", "pngquant"})
        std::ofstream(dir.path() / sub / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    return true;
  }();
  (void)made;
  return dir;
}

void BM_BatchRunCommand(benchmark::State& state) {
  const fs::path root = sources().path();
  vantolin::app::DesktopHostOptions options;
  options.places = vantolin::app::ProfilesPlaces{.exe_dir = root};
  vantolin::app::DesktopHost host(std::move(options));
  ui::App app(ui::start_with_workspaces(
      ui::AppStart{.codecs = std::make_shared<vantolin::codecs::CodecSet>(), .spawn_workers = false}));
  int run = 0;
  for (auto _ : state) {
    // Within one call of this function each iteration gets its own output folder: batch-out-0,
    // then batch-out-1.
    const std::string out = (root / ("batch-out-" + std::to_string(run++))).string();
    ui::queue_command_json(app, host, "batch.run",
                           {{"folder", (root / "batch").string()}, {"profile", "default"}, {"outDir", out}});
    // Collected once before the first poll, so a command that has already finished when queued is
    // not polled at all.
    std::vector<ui::CommandResult> results = ui::take_finished_commands(app);
    while (results.empty()) {
      ui::run_command_queue(app, host);
      results = ui::take_finished_commands(app);
    }
    // Success alone is not enough: the text must also contain "100 written", so a batch that
    // reports fewer files is marked as an error.
    if (!results[0].output.ok || results[0].output.text.find(std::to_string(kFiles) + " written") == std::string::npos)
      state.SkipWithError(results[0].output.text.c_str());
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_BatchRunCommand)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_PngquantExtOneRun(benchmark::State& state) {
  const fs::path folder = sources().path() / "pngquant";
  // With this suffix photo-007.png becomes photo-007.pq.png in the same folder, and --force lets a
  // repeated run overwrite it. The inputs are listed by name, so earlier results are not picked up
  // as sources.
  std::vector<std::string> args{"pngquant", "--speed", "3", "--force", "--ext", ".pq.png"};
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "photo-%03d.png", i);
    args.push_back((folder / name).string());
  }
  for (auto _ : state) {
    if (!vantolin::bench::run_tool(args, vantolin::bench::one_thread_env())) {
      state.SkipWithError("pngquant failed (it comes from scripts/install-deps.sh)");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
// Wall time matters here because the work happens in a child process, whose processor time is not
// counted in this one's.
BENCHMARK(BM_PngquantExtOneRun)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
