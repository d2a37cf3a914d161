// Whole frames of the program in a real window (GLFW under a virtual X server, Mesa's llvmpipe)
// while a 4096 × 4096 photo-like PNG is open in Images: 120 idle frames, then the palette is turned
// on (256 colours, Floyd–Steinberg) and frames run back to back until the pipeline worker's result
// is on screen. Counters: idle and busy frame times (p50, p95, max; the frame that uploads the
// result aside), the upload frame, and the change-to-texture time, beside the whole
// `pngquant --speed 3` process on the same file in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "benchmarks/run_tool.h"
#include "benchmarks/scratch_dir.h"
#include "benchmarks/window_rig.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-app/gl_textures.h"
#include "vantolin-app/gl_window.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/tests/photo_image.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/open_paths.h"
#include "vantolin-ui/images/pipeline_queue.h"

namespace {

namespace fs = std::filesystem;
using namespace vantolin;
using bench::Clock;
using bench::ms_since;
using bench::open_window;
using bench::percentile;
using bench::WindowRig;

constexpr std::uint32_t kSide = 4096;
constexpr int kIdleFrames = 120;

const fs::path& scratch() {
  static const bench::ScratchDir dir("vantolin-images-frame-bench");
  return dir.path();
}

// The photo as a PNG file, written once for both benchmarks.
const fs::path& photo_png() {
  static const fs::path path = [] {
    const bench::RgbaImage photo = bench::photo_like(kSide, kSide, 7);
    auto png = core::encodeRgba8(photo.pixels, photo.width, photo.height, 6);
    const fs::path p = scratch() / "photo.png";
    FILE* f = std::fopen(p.c_str(), "wb");
    if (f != nullptr) {
      std::fwrite(png->data(), 1, png->size(), f);
      std::fclose(f);
    }
    return p;
  }();
  return path;
}

void BM_ImagesFrames(benchmark::State& state) {
  if (!open_window(state)) return;
  const fs::path file = photo_png();
  std::vector<double> idle, busy, upload, change;
  for (auto _ : state) {
    WindowRig rig(scratch());
    ui::App& app = rig.app();
    const fs::path paths[] = {file};
    if (ui::open_paths(app, rig.host(), paths) != 1) {
      state.SkipWithError("the photo did not open");
      return;
    }
    ui::ImageEntry* image = &app.images.entries.back();
    const std::uint64_t id = image->id;
    // The first result and its summary, untimed.
    while (!ui::find_image(app.images, id)->encoded) rig.frame();
    for (int i = 0; i < kIdleFrames; ++i) idle.push_back(rig.frame());

    image = ui::find_image(app.images, id);
    const ImTextureID before = image->after_texture ? image->after_texture->id : nullptr;
    const auto changed = Clock::now();
    image->settings.palette.enabled = true;
    image->settings.palette.size = 256;
    image->settings.dither.method = core::DitherMethod::Floyd;
    app.images.groups.at(image->group).changed = true;
    ui::queue_image_job(app.images, id);
    for (;;) {
      const double ms = rig.frame();
      image = ui::find_image(app.images, id);
      if (image->after_texture && image->after_texture->id != before) {
        upload.push_back(ms);
        change.push_back(ms_since(changed));
        break;
      }
      busy.push_back(ms);
    }
  }
  bench::frame_time_counters(state, idle, "idle_");
  bench::frame_time_counters(state, busy, "busy_");
  state.counters["busy_frames"] = static_cast<double>(busy.size());
  state.counters["upload_ms"] = percentile(upload, 0.5);
  state.counters["change_to_texture_ms"] = percentile(change, 0.5);
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}
BENCHMARK(BM_ImagesFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

// The peer: the whole pngquant process on the same file (256 colours, Floyd–Steinberg is its
// default), on one thread as our pipeline worker is.
void BM_ImagesPngquantPeer(benchmark::State& state) {
  const fs::path in = photo_png();
  const std::vector<std::string> args{
      "pngquant", "--speed", "3", "--force", "--output", (scratch() / "peer.png").string(), "256", in.string()};
  for (auto _ : state) {
    if (!bench::run_tool(args, bench::one_thread_env())) {
      state.SkipWithError("pngquant failed (scripts/install-deps.sh installs it)");
      break;
    }
  }
}
BENCHMARK(BM_ImagesPngquantPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

}  // namespace
