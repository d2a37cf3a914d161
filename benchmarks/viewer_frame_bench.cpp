// The before/after viewer's frame on the software rasteriser (llvmpipe, surfaceless EGL): the
// compare view of the million-triangle grid on both sides at 1280 × 720 while orbiting, each
// frame to glFinish, p50 and p95 of 60 frames as counters; its peer is Blender 3.4's workbench
// redraw of the same .glb (BM_ViewFrameBlenderWorkbench, run beside it). Also a pair of
// 25,000-triangle models against the 16 ms budget.
#include <benchmark/benchmark.h>

#include <glad/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "benchmarks/wavy_sheet.h"
#include "benchmarks/window_rig.h"
#include "vantolin-app/tests/egl_context.h"
#include "vantolin-app/view3d/gl_renderer.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/tests/grid_glb.h"
#include "vantolin-ui/draw/scene.h"
#include "vantolin-ui/view3d/viewer.h"

namespace {

using namespace vantolin;
using bench::percentile;

constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;

// A wavy sheet of cells² × 2 triangles 2 units across.
std::shared_ptr<const ui::DrawAssets> sheet(std::uint32_t cells) { return bench::wavy_sheet(cells, 2, 0.15f, true); }

void time_viewer(benchmark::State& state, std::shared_ptr<const ui::DrawAssets> before,
                 std::shared_ptr<const ui::DrawAssets> after, double distance) {
  auto gl = app::testing::EglContext::shared(64, 64);
  if (!gl) {
    state.SkipWithError(gl.error().c_str());
    return;
  }
  auto renderer = app::GlView3dRenderer::create();
  if (!renderer) {
    state.SkipWithError(renderer.error().c_str());
    return;
  }
  ui::ViewerState viewer;
  viewer.camera.eye = {0, 0.6 * distance / 2.8, distance};
  const std::array<float, 4> rect{0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)};
  auto frame = [&] {
    viewer.camera.yaw_velocity = 0.4;  // orbiting
    viewer.camera.step();
    (*renderer)->draw_compare_view(ui::build_compare_draw(viewer.view_frame(rect, before, after), rect), kWidth,
                                   kHeight);
    glFinish();
  };
  for (int i = 0; i < 3; ++i) frame();  // uploaded and warmed up
  std::vector<double> ms;
  bench::FrameWork work;
  for (auto _ : state) {
    work.begin();
    const auto start = std::chrono::steady_clock::now();
    frame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    work.end();
  }
  bench::frame_time_counters(state, ms);
  work.counters(state);
  state.SetLabel((*gl)->renderer());
}

void BM_ViewerFrameMillionGrid(benchmark::State& state) {
  auto document = core::load_gltf(core::testing::grid_glb(false, true));
  if (!document) {
    state.SkipWithError(document.error().c_str());
    return;
  }
  ui::DrawScene scene = ui::build_draw_scene(*document, {});
  auto centred = std::make_shared<ui::DrawAssets>(scene.assets);
  for (ui::DrawNode& node : centred->nodes)
    node.world = core::mat4_mul(
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -scene.center[0], -scene.center[1], -scene.center[2], 1}, node.world);
  time_viewer(state, centred, centred, scene.size * 1.2);
}
BENCHMARK(BM_ViewerFrameMillionGrid)->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_ViewerFrame25kPair(benchmark::State& state) {
  auto pair = sheet(112);  // 25,088 triangles a side
  time_viewer(state, pair, pair, 2.8);
}
BENCHMARK(BM_ViewerFrame25kPair)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
