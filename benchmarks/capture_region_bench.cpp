// `capture.region --zoom 4` of a 2048 × 2048 palette result, through the command queue: the
// centre crop the size budget allows, magnified 4× nearest into a 768 × 768 PNG at level 6; beside
// the whole ImageMagick `convert -crop 192x192+928+928 +repage -scale 400%` process on the same
// picture as a PNG file, in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/tests/photo_image.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"

namespace {

namespace fs = std::filesystem;
using namespace vantolin;
using vantolin::bench::run_tool;

// Measures one magnified capture of a large picture, inside the application and as an outside
// process. Both sides start from the bytes of photo_png(), encoded once and kept: the first
// imports them through the fake host's file table, the second writes them to the scratch folder.
// The command side runs frames until its setup has finished and only then times the capture, while
// the convert side reads its source file again in every iteration.
constexpr std::uint32_t kSide = 2048;

const bench::ScratchDir& scratch() {
  static const bench::ScratchDir dir("capture-region-bench");
  return dir;
}

const std::vector<std::uint8_t>& photo_png() {
  static const std::vector<std::uint8_t> png = [] {
    const bench::RgbaImage photo = bench::photo_like(kSide, kSide, 5);
    return *core::encodeRgba8(photo.pixels, kSide, kSide, 6);
  }();
  return png;
}

// The result the agent captures: the photo reduced to a 256-colour palette, in the After view.
void BM_CaptureRegionZoom4(benchmark::State& state) {
  ui::App app{ui::start_with_workspaces(
      ui::AppStart{.codecs = std::make_shared<const codecs::CodecSet>(), .spawn_workers = false})};
  ui::testing::FakeHost host;
  host.fs.files["/in/r.png"] = photo_png();
  ui::queue_command_json(app, host, "image.import", {{"path", "/in/r.png"}});
  ui::queue_command_json(app, host, "palette.set", {{"size", 256}});
  // The id of this last command is what the loop below looks for; the results of the import and
  // the palette change are collected there and dropped.
  const std::uint64_t wait = ui::queue_command_json(app, host, "app.wait", nlohmann::json::object());
  bool idle = false;
  // The bound turns a wait that never finishes into a reported error instead of a hang. The clock
  // moves 0.1 per frame, so frame 50 runs at about 5.0.
  for (int frame = 1; frame < 100000 && !idle; ++frame) {
    ui::update_app_state(app, host, ui::FrameInput{.now = frame * 0.1});
    // Or-ing keeps idle set when other results follow the awaited one in the same list.
    for (const ui::CommandResult& result : ui::take_finished_commands(app)) idle |= result.id == wait;
  }
  // The wait is matched by id without looking at its outcome, so the image list is checked as
  // well.
  if (!idle || app.images.entries.empty()) {
    state.SkipWithError("the palette result was not made");
    return;
  }
  const nlohmann::json args{{"target", "img1"}, {"zoom", 4}};
  std::size_t bytes = 0;
  for (auto _ : state) {
    ui::queue_command_json(app, host, "capture.region", args);
    const std::vector<ui::CommandResult> results = ui::take_finished_commands(app);
    // No frame runs between queueing and collecting, so the capture has to answer at once; an
    // empty list ends the benchmark with "no answer". The width must be 192 x 4 = 768, which keeps
    // the output the same size as the peer's.
    if (results.size() != 1 || !results.front().output.image || results.front().output.image->width != 768) {
      state.SkipWithError(results.empty() ? "no answer" : results.front().output.text.c_str());
      return;
    }
    bytes = results.front().output.image->png.size();
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CaptureRegionZoom4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CaptureRegionImageMagickPeer(benchmark::State& state) {
  const fs::path source = scratch().path() / "r.png";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // first convert process opens it.
  std::ofstream(source, std::ios::binary)
      .write(reinterpret_cast<const char*>(photo_png().data()), static_cast<std::streamsize>(photo_png().size()));
  // The offset centres the crop: (2048 - 192) / 2 = 928. It follows from kSide, so a change there
  // needs new numbers here. +repage drops the canvas offset the crop leaves behind.
  const std::vector<std::string> command{
      "convert", source.string(), "-crop",   "192x192+928+928",         "+repage",
      "-scale",  "400%",          "-define", "png:compression-level=6", (scratch().path() / "o.png").string()};
  for (auto _ : state) {
    if (!run_tool(command)) {
      state.SkipWithError("could not run ImageMagick's convert (scripts/install-deps.sh installs it)");
      return;
    }
  }
}
BENCHMARK(BM_CaptureRegionImageMagickPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
