// Whole frames of the program in a real window (GLFW under a virtual X server, Mesa's llvmpipe,
// the 3D renderer and the worker threads as the program has them) while the million-triangle
// grid is open in Models: 120 idle frames, then the ratio is changed (decimate to half) and
// frames run back to back until the After mesh is on screen. Counters: idle and busy frame times
// (p50, p95, max; the frame that uploads the After mesh aside) and their parts (the program's
// update; all before the wait for the GPU), the upload frame, the change-to-After time, whether
// an idle frame asks for another, and the process's CPU time over a second of waiting once idle.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "benchmarks/scratch_dir.h"
#include "benchmarks/window_rig.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-app/gl_textures.h"
#include "vantolin-app/gl_window.h"
#include "vantolin-app/view3d/gl_renderer.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-core/tests/grid_glb.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/open_paths.h"
#include "vantolin-ui/models/busy.h"
#include "vantolin-ui/models/workspace.h"

namespace {

namespace fs = std::filesystem;
using namespace vantolin;
using bench::Clock;
using bench::ms_since;
using bench::open_window;
using bench::percentile;
using bench::WindowRig;

constexpr int kIdleFrames = 120;

const fs::path& scratch() {
  static const bench::ScratchDir dir("vantolin-models-frame-bench");
  return dir.path();
}

// The wavy grid as a .glb file, written once.
const fs::path& grid_file() {
  static const fs::path path = [] {
    const std::vector<std::uint8_t> glb = core::testing::grid_glb(false, true);
    const fs::path p = scratch() / "grid.glb";
    FILE* f = std::fopen(p.c_str(), "wb");
    if (f != nullptr) {
      std::fwrite(glb.data(), 1, glb.size(), f);
      std::fclose(f);
    }
    return p;
  }();
  return path;
}

void BM_ModelsFrames(benchmark::State& state) {
  if (!open_window(state)) return;
  auto made = app::GlView3dRenderer::create();
  if (!made) {
    state.SkipWithError(made.error().c_str());
    return;
  }
  const std::shared_ptr<app::GlView3dRenderer> renderer(std::move(*made));
  const fs::path file = grid_file();
  std::vector<double> idle, busy, upload, change, idle_cpu, idle_submit, busy_submit, idle_update, busy_update;
  double wants_frames = 0;
  for (auto _ : state) {
    WindowRig rig(scratch(), renderer);
    ui::App& app = rig.app();
    const fs::path paths[] = {file};
    if (ui::open_paths(app, rig.host(), paths) != 1 || app.models.models.empty()) {
      state.SkipWithError("the grid did not open");
      return;
    }
    // The first result and the Before mesh on screen, untimed.
    const auto opened = Clock::now();
    while (!app.models.models.front().optimized || ui::models_busy(app.models) || !app.is_idle()) {
      rig.frame();
      if (ms_since(opened) > 120e3) {
        state.SkipWithError("the grid's first result did not settle in two minutes");
        return;
      }
    }
    for (int i = 0; i < 3; ++i) rig.frame();
    for (int i = 0; i < kIdleFrames; ++i) {
      idle.push_back(rig.frame());
      idle_submit.push_back(rig.submit_ms);
      idle_update.push_back(rig.update_ms);
      if (app.next_frame_ms) ++wants_frames;
    }
    // Settled, the program waits for events: what the process spends over a second of that.
    const double cpu_before = bench::cpu_ms(CLOCK_PROCESS_CPUTIME_ID);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    idle_cpu.push_back(bench::cpu_ms(CLOCK_PROCESS_CPUTIME_ID) - cpu_before);

    const ui::SharedDrawScene before = app.models.models.front().after_scene;
    const auto changed = Clock::now();
    ui::decimate_all_models(app.models, 0.5);
    for (;;) {
      const double ms = rig.frame();
      if (ms_since(changed) > 120e3) {
        state.SkipWithError("the After mesh did not show in two minutes");
        return;
      }
      const ui::ModelEntry& model = app.models.models.front();
      if (model.after_scene && model.after_scene != before) {
        upload.push_back(ms);
        change.push_back(ms_since(changed));
        break;
      }
      busy.push_back(ms);
      busy_submit.push_back(rig.submit_ms);
      busy_update.push_back(rig.update_ms);
    }
  }
  bench::frame_time_counters(state, idle, "idle_");
  state.counters["idle_frames_asking_more"] = wants_frames;
  state.counters["idle_cpu_ms_per_s"] = percentile(idle_cpu, 0.5);
  bench::frame_time_counters(state, busy, "busy_");
  state.counters["idle_submit_p50_ms"] = percentile(idle_submit, 0.5);
  state.counters["busy_submit_p95_ms"] = percentile(busy_submit, 0.95);
  state.counters["idle_update_p50_ms"] = percentile(idle_update, 0.5);
  state.counters["busy_update_p95_ms"] = percentile(busy_update, 0.95);
  state.counters["busy_frames"] = static_cast<double>(busy.size());
  state.counters["upload_ms"] = percentile(upload, 0.5);
  state.counters["change_to_after_ms"] = percentile(change, 0.5);
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}
BENCHMARK(BM_ModelsFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

}  // namespace
