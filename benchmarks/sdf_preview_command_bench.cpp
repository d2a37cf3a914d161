// The sdf.preview command at zoom 8 on a 256² field (a 2048² PNG answer: bilinear sampling, the
// alpha test and the encode at level 6), beside ImageMagick's
// `convert f.png -filter Triangle -resize 800% -threshold 50% o.png` on the field's grey PNG, the
// whole process, in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchmarks/run_tool.h"
#include "benchmarks/scratch_dir.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/shell/workspaces.h"

namespace {

namespace fs = std::filesystem;
using namespace vantolin;

// Times the preview command from JSON arguments to PNG answer, and an external resize and
// threshold of the same field. Rig gives each benchmark its own app with one selected image, the
// shape from shape_pixels. The command's first call makes the distance field; the first benchmark
// repeats the call on it, while the second reads it from the app, saves it as a grey PNG and times
// the tool on that file.
constexpr std::uint32_t kSide = 256;

const bench::ScratchDir& scratch() {
  static const bench::ScratchDir dir("sdf-preview-command-bench");
  return dir;
}

// A ring with a bar: curved and straight edges for the alpha test.
std::vector<std::uint8_t> shape_pixels() {
  std::vector<std::uint8_t> px(std::size_t(kSide) * kSide * 4, 0);
  for (std::uint32_t y = 0; y < kSide; ++y)
    for (std::uint32_t x = 0; x < kSide; ++x) {
      // Distance is taken from pixel centres, so pixel (128, 128) is about 0.71 from the middle:
      // outside the ring, but inside the bar, which covers rows 121 to 135 and columns 21 to 235.
      const double r = std::hypot(x + 0.5 - kSide / 2.0, y + 0.5 - kSide / 2.0);
      const bool on = (r > 50 && r < 100) || (y > 120 && y < 136 && x > 20 && x < 236);
      std::uint8_t* p = &px[(std::size_t(y) * kSide + x) * 4];
      // Colour is white everywhere; the shape lives in alpha alone.
      p[0] = p[1] = p[2] = 255;
      p[3] = on ? 255 : 0;
    }
  return px;
}

// Members are initialised in declaration order, so app exists before host although the
// constructor's list names just host. The host's exe_dir points into the scratch folder, which is
// deleted at the end.
struct Rig {
  Rig()
      : host([] {
          app::DesktopHostOptions options;
          options.places = app::ProfilesPlaces{.exe_dir = scratch().path()};
          return options;
        }()) {
    ui::ImageEntry entry;
    entry.id = app.images.next_image_id++;
    entry.name = "shape.png";
    entry.size = {kSide, kSide};
    entry.source_pixels = std::make_shared<const std::vector<std::uint8_t>>(shape_pixels());
    app.images.entries.push_back(std::move(entry));
    // Read from the stored entry, because the local one has been moved from.
    app.images.selection = app.images.entries.back().id;
  }
  // Queues the command and collects its answer at once, with no app update in between. An empty
  // result list becomes a failed output, so callers can test ok.
  ui::CommandOutput call(const nlohmann::json& args) {
    ui::queue_command_json(app, host, "sdf.preview", args);
    const auto results = ui::take_finished_commands(app);
    return results.empty() ? ui::CommandOutput{.text = "no answer", .ok = false} : results.back().output;
  }
  ui::App app{ui::start_with_workspaces(ui::AppStart{.spawn_workers = false})};
  app::DesktopHost host;
};

void BM_SdfPreviewCommandZoom8(benchmark::State& state) {
  Rig rig;
  ui::CommandOutput out = rig.call({{"zoom", 8}});  // makes the field once
  // The width must be 256 * 8 = 2048, which shows that the zoom took effect before anything is
  // timed.
  if (!out.ok || !out.image || out.image->width != kSide * 8) {
    state.SkipWithError(out.text.c_str());
    return;
  }
  for (auto _ : state) {
    out = rig.call({{"zoom", 8}});
    benchmark::DoNotOptimize(out);
  }
  state.counters["png_bytes"] = double(out.image ? out.image->png.size() : 0);
}
BENCHMARK(BM_SdfPreviewCommandZoom8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertTriangleResizeThreshold(benchmark::State& state) {
  Rig rig;
  // This call has to come first: it fills app.sdf.field, which the next line dereferences.
  rig.call({{"zoom", 8}});
  const ui::SdfField& field = *rig.app.sdf.field;
  std::vector<std::uint8_t> grey(field.values.size() * 4);
  for (std::size_t i = 0; i < field.values.size(); ++i) {
    // Clamping comes before scaling so the value fits a byte: -0.2 gives 0, 0.5 gives 127.5 and
    // rounds to 128, 1.3 gives 255.
    const auto g = std::uint8_t(std::lround(std::clamp(field.values[i], 0.0f, 1.0f) * 255));
    grey[i * 4] = grey[i * 4 + 1] = grey[i * 4 + 2] = g;
    grey[i * 4 + 3] = 255;
  }
  const fs::path in = scratch().path() / "f.png", out = scratch().path() / "o.png";
  const auto png = core::encodeRgba8(grey, std::uint32_t(field.width), std::uint32_t(field.height), 6).value();
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // tool opens it.
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  for (auto _ : state) {
    // The 800% matches the command's zoom of 8, so both sides produce a 2048 by 2048 image.
    if (!bench::run_tool(
            {"convert", in.string(), "-filter", "Triangle", "-resize", "800%", "-threshold", "50%", out.string()})) {
      state.SkipWithError("convert failed (scripts/install-deps.sh installs ImageMagick)");
      return;
    }
  }
  // A failed run has already returned, so the output file is there to be measured unless no pass
  // ran.
  state.counters["png_bytes"] = double(fs::file_size(out));
}
BENCHMARK(BM_ConvertTriangleResizeThreshold)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
