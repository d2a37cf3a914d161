// The palette command an agent calls most, end to end: `palette.set --size 256`, then frames of
// the application state until `app.wait` has answered and the new result's PNG encoding is in, with
// the real pipeline worker thread, on an open 2048 × 2048 photo-like PNG; beside the whole
// `pngquant --speed 3 256` process on the same file in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "scratch_dir.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-core/io/png_writer.h"
#include "vantolin-core/tests/photo_image.h"
#include "vantolin-ui/commands/queue.h"
#include "vantolin-ui/lib.h"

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
  static const fs::path path = [] {
    const bench::RgbaImage photo = bench::photo_like(kSide, kSide, 3);
    auto png = core::encodeRgba8(photo.pixels, photo.width, photo.height, 6);
    const fs::path p = scratch().path() / "photo.png";
    if (FILE* f = std::fopen(p.c_str(), "wb")) {
      std::fwrite(png->data(), 1, png->size(), f);
      std::fclose(f);
    }
    return p;
  }();
  return path;
}

// A headless application with its workers on their threads, and a desktop host.
struct Rig {
  Rig() {
    app::DesktopHostOptions options;
    options.places = app::ProfilesPlaces{.exe_dir = scratch().path()};
    host = std::make_unique<app::DesktopHost>(std::move(options));
    ui::AppStart start;
    start.codecs = std::make_shared<const codecs::CodecSet>();
    app = std::make_unique<ui::App>(std::move(start));
  }

  // Frames until the command has finished; the frame clock runs fast so no delay holds back.
  bool finish(std::uint64_t command) {
    for (int frame = 0; frame < 200000; ++frame) {
      now += 0.5;
      ui::update_app_state(*app, *host, ui::FrameInput{.now = now});
      for (const ui::CommandResult& result : ui::take_finished_commands(*app))
        if (result.id == command) return result.output.ok;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  }
  // Frames until the image's encoding of its current result is in.
  void until_encoded() {
    while (!app->images.entries.front().encoded) {
      now += 0.5;
      ui::update_app_state(*app, *host, ui::FrameInput{.now = now});
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  bool call(const std::string& name, const nlohmann::json& args) {
    return finish(ui::queue_command_json(*app, *host, name, args));
  }

  std::unique_ptr<app::DesktopHost> host;
  std::unique_ptr<ui::App> app;
  double now = 0;
};

void BM_PaletteSetThenWait(benchmark::State& state) {
  Rig rig;
  if (!rig.call("image.import", {{"path", photo_png().string()}})) {
    state.SkipWithError("the photo did not open");
    return;
  }
  rig.call("app.wait", nlohmann::json::object());
  rig.until_encoded();
  double to_wait_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rig.call("palette.set", {{"enabled", false}});
    rig.call("app.wait", nlohmann::json::object());
    rig.until_encoded();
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

// The peer: the whole pngquant process on the same file (256 colours, its default dithering).
void BM_PalettePngquantPeer(benchmark::State& state) {
  const std::string cmd = "pngquant --speed 3 --force --output '" + (scratch().path() / "peer.png").string() +
                          "' 256 '" + photo_png().string() + "'";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("pngquant failed (scripts/install-deps.sh installs it)");
      break;
    }
  }
}
BENCHMARK(BM_PalettePngquantPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

}  // namespace
