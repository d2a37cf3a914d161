// The single 3D view's frame on the software rasteriser (llvmpipe, surfaceless EGL): draw_view of
// the million-triangle grid at 1280 × 720 while orbiting, each frame to glFinish, with p50 and p95
// of the frames as counters, beside Blender 3.4's workbench viewport redraw of the same .glb
// (Solid, the same size, under a virtual X server, timed inside Blender after a warm-up). Also a
// 50,000-triangle scene against the 16 ms budget, and a 4096² mip chain beside ImageMagick's
// linear-light box halving down to 1 × 1.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <glad/gl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "benchmarks/run_tool.h"
#include "benchmarks/scratch_dir.h"
#include "benchmarks/wavy_sheet.h"
#include "benchmarks/window_rig.h"
#include "vantolin-app/tests/egl_context.h"
#include "vantolin-app/view3d/gl_renderer.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/tests/grid_glb.h"
#include "vantolin-core/tests/photo_image.h"
#include "vantolin-ui/draw/scene.h"
#include "vantolin-ui/view3d/clusters.h"
#include "vantolin-ui/view3d/mips.h"
#include "vantolin-ui/view3d/viewer.h"
#include "vantolin-ui/view3d/widget.h"

namespace {

namespace fs = std::filesystem;
using namespace vantolin;
using bench::percentile;

constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;

const fs::path& scratch() {
  static const vantolin::bench::ScratchDir dir("vantolin-view-frame-bench");
  return dir.path();
}

const std::vector<std::uint8_t>& grid_bytes() {
  static const std::vector<std::uint8_t> bytes = core::testing::grid_glb(false, true);
  return bytes;
}

// The 50,000-triangle scene: a wavy sheet 4 units across.
std::shared_ptr<const ui::DrawAssets> grid_assets(std::uint32_t cells) {
  return bench::wavy_sheet(cells, 4, 0.3f, false);
}

// `yaw_step` 0: a still view, which keeps its picture.
void time_view(benchmark::State& state, std::shared_ptr<const ui::DrawAssets> scene, double distance,
               double yaw_step = 0.02) {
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
  ui::View3dState view;
  view.viewer_id = ui::next_viewer_id();
  view.scene = std::move(scene);
  view.camera.distance = distance;
  view.camera.pitch = 0.5;
  auto frame = [&] {
    view.camera.yaw += yaw_step;  // orbiting
    ui::SingleViewFrame f = ui::single_view_frame(view, ImVec2(0, 0), ImVec2(kWidth, kHeight), {});
    (*renderer)->draw_view(f, kWidth, kHeight);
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

void time_million_grid(benchmark::State& state, double yaw_step) {
  auto document = core::load_gltf(grid_bytes());
  if (!document) {
    state.SkipWithError(document.error().c_str());
    return;
  }
  ui::DrawScene scene = ui::build_draw_scene(*document, {});
  const double distance = scene.size * 1.2;
  auto assets = std::make_shared<const ui::DrawAssets>(scene.assets);
  // The grid's centre at the origin, where the camera orbits.
  auto centred = std::make_shared<ui::DrawAssets>(*assets);
  for (ui::DrawNode& node : centred->nodes)
    node.world = core::mat4_mul(
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -scene.center[0], -scene.center[1], -scene.center[2], 1}, node.world);
  time_view(state, centred, distance, yaw_step);
}

void BM_ViewFrameMillionGrid(benchmark::State& state) { time_million_grid(state, 0.02); }
BENCHMARK(BM_ViewFrameMillionGrid)->Iterations(60)->Unit(benchmark::kMillisecond);

// The same view standing still: every frame after the first keeps the picture it has.
void BM_ViewFrameMillionGridStill(benchmark::State& state) { time_million_grid(state, 0.0); }
BENCHMARK(BM_ViewFrameMillionGridStill)->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_ViewFrame50kTriangles(benchmark::State& state) { time_view(state, grid_assets(158), 5); }
BENCHMARK(BM_ViewFrame50kTriangles)->Iterations(60)->Unit(benchmark::kMillisecond);

// What every frame costs before any mesh: clearing, the grid lines and resolving the 4 samples.
void BM_ViewFrameEmptyScene(benchmark::State& state) { time_view(state, std::make_shared<const ui::DrawAssets>(), 5); }
BENCHMARK(BM_ViewFrameEmptyScene)->Iterations(60)->Unit(benchmark::kMillisecond);

// Blender's viewport: the 3D view made the whole window (panels hidden), Solid shading, the model framed, then
// redraws of the region timed one by one after ten unmeasured ones, the view turned 0.02 about the up axis
// before each, as ours orbits. A view that stands still is only redrawn until its anti-aliasing samples
// are gathered; after that a redraw copies the finished image, so "still_ms" (its median) draws no mesh.
// "work_ms" is the processor time of all Blender's threads for an orbiting redraw. With "pair" the 3D view
// is split into two side by side (the other areas closed, as a full-screen area cannot be split), as the
// viewer shows before and after, and each redraw draws the window.
constexpr std::string_view kBlenderScript = R"(
import sys, time, json, numpy
numpy.bool = bool
import bpy, mathutils
args = sys.argv[sys.argv.index('--') + 1:]
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.import_scene.gltf(filepath=args[0])
pair = len(args) > 2 and args[2] == 'pair'
def largest(window):
    return max(window.screen.areas, key=lambda a: a.width * a.height)
def run():
    window = bpy.context.window_manager.windows[0]
    if not pair:
        area = largest(window)
        area.type = 'VIEW_3D'
        region = [r for r in area.regions if r.type == 'WINDOW'][0]
        with bpy.context.temp_override(window=window, area=area, region=region):
            bpy.ops.screen.screen_full_area(use_hide_panels=True)
        return measure()
    # A full-screen area cannot be split: the other areas are closed instead, then the last one split
    # in two, and the layout settles before the timing.
    for _ in range(20):
        others = [a for a in window.screen.areas if a != largest(window)]
        if not others:
            break
        with bpy.context.temp_override(window=window, screen=window.screen, area=others[0]):
            bpy.ops.screen.area_close()
    area = largest(window)
    area.type = 'VIEW_3D'
    region = [r for r in area.regions if r.type == 'WINDOW'][0]
    with bpy.context.temp_override(window=window, screen=window.screen, area=area, region=region):
        bpy.ops.screen.area_split(direction='VERTICAL', factor=0.5)
    bpy.app.timers.register(measure, first_interval=1.0)
def measure():
    window = bpy.context.window_manager.windows[0]
    areas = [a for a in window.screen.areas if a.type == 'VIEW_3D']
    area = max(areas, key=lambda a: a.width * a.height)
    region = [r for r in area.regions if r.type == 'WINDOW'][0]
    for a in areas:
        a.spaces.active.shading.type = 'SOLID'
        a.spaces.active.overlay.show_overlays = False
        with bpy.context.temp_override(window=window, area=a, region=[r for r in a.regions if r.type == 'WINDOW'][0]):
            bpy.ops.view3d.view_all()
    views = [a.spaces.active.region_3d for a in areas]
    draw = 'DRAW_WIN' if pair else 'DRAW'
    with bpy.context.temp_override(window=window, area=area, region=region):
        bpy.ops.wm.redraw_timer(type=draw, iterations=10)
        def timed(orbit):
            times, work = [], []
            for i in range(60):
                if orbit:
                    for r3d in views:
                        r3d.view_rotation = mathutils.Quaternion((0, 0, 1), 0.02) @ r3d.view_rotation
                start, cpu = time.perf_counter(), time.process_time()
                bpy.ops.wm.redraw_timer(type=draw, iterations=1)
                times.append((time.perf_counter() - start) * 1000)
                work.append((time.process_time() - cpu) * 1000)
            return times, sorted(work)[len(work) // 2]
        still, _ = timed(False)
        times, work = timed(True)
    json.dump({'ms': times, 'still': sorted(still)[len(still) // 2], 'work': work, 'views': len(views),
               'width': region.width, 'height': region.height}, open(args[1], 'w'))
    bpy.ops.wm.quit_blender()
bpy.app.timers.register(run, first_interval=1.0)
)";

// Arg: 0 the million grid, 1 the 50,000-triangle scene, 2 the 25,000-triangle pair (BM_ViewerFrame25kPair's
// sheet in two views side by side).
void BM_ViewFrameBlenderWorkbench(benchmark::State& state) {
  const std::int64_t scene = state.range(0);
  const fs::path glb = scratch() / ("scene-" + std::to_string(scene) + ".glb"), script = scratch() / "redraw.py",
                 report = scratch() / "redraw.json";
  const std::vector<std::uint8_t> bytes = scene == 0   ? grid_bytes()
                                          : scene == 1 ? bench::first_mesh_glb(*grid_assets(158))
                                                       : bench::first_mesh_glb(*bench::wavy_sheet(112, 2, 0.15f, true));
  std::ofstream(glb, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::ofstream(script) << kBlenderScript;
  for (auto _ : state) {
    fs::remove(report);
    const bool ran =
        bench::run_tool({std::string(VANTOLIN_SOURCE_DIR) + "/scripts/with-xvfb.sh", "blender", "--factory-startup",
                         "-p", "0", "0", std::to_string(kWidth), std::to_string(kHeight), "--python", script.string(),
                         "--", glb.string(), report.string(), scene == 2 ? "pair" : "one"});
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    if (!ran || json.empty()) {
      state.SkipWithError("Blender's redraw timing did not run (scripts/install-deps.sh installs Blender)");
      return;
    }
    // {"ms": [...], "still": s, "work": c, "width": w, "height": h}
    std::vector<double> ms;
    const auto open = json.find('['), close = json.find(']');
    std::stringstream list(json.substr(open + 1, close - open - 1));
    for (std::string item; std::getline(list, item, ',');) ms.push_back(std::stod(item));
    const double median = percentile(ms, 0.5);
    state.SetIterationTime(median / 1000.0);
    state.counters["p50_ms"] = median;
    state.counters["p95_ms"] = percentile(ms, 0.95);
    for (const char* key : {"still", "work", "views"}) {
      const std::string field = std::string("\"") + key + "\": ";
      const auto at = json.find(field);
      if (at != std::string::npos)
        state.counters[std::string(key) + (std::string(key) == "views" ? "" : "_ms")] =
            std::stod(json.substr(at + field.size()));
    }
    const auto size = json.find("\"width\"");
    state.SetLabel(size == std::string::npos ? "" : json.substr(size));
  }
}
BENCHMARK(BM_ViewFrameBlenderWorkbench)
    ->ArgName("scene")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What a million-triangle mesh's first upload adds for its clusters: Morton order and boxes.
void BM_ViewClusterMillionGrid(benchmark::State& state) {
  auto document = core::load_gltf(grid_bytes());
  if (!document) {
    state.SkipWithError(document.error().c_str());
    return;
  }
  const ui::DrawScene scene = ui::build_draw_scene(*document, {});
  const ui::DrawMesh& mesh = *scene.assets.meshes.at(0);
  const std::vector<ui::MeshRun> runs = ui::mesh_runs(mesh);
  for (auto _ : state) {
    ui::ClusteredIndices clustered = ui::cluster_mesh(mesh, runs);
    benchmark::DoNotOptimize(clustered.indices.data());
  }
}
BENCHMARK(BM_ViewClusterMillionGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewMipChain4096(benchmark::State& state) {
  const bench::RgbaImage photo = bench::photo_like(4096, 4096, 3);
  for (auto _ : state) {
    auto levels = ui::texture_levels(photo.pixels, 4096, 4096, true, 16384);
    benchmark::DoNotOptimize(levels.back().rgba.data());
  }
}
BENCHMARK(BM_ViewMipChain4096)->Unit(benchmark::kMillisecond)->UseRealTime();

// ImageMagick from raw RGBA: into linear light, twelve box halvings to 1 × 1, back to sRGB.
void BM_ViewMipChainImageMagick4096(benchmark::State& state) {
  const bench::RgbaImage photo = bench::photo_like(4096, 4096, 3);
  const fs::path raw = scratch() / "photo.rgba";
  std::ofstream(raw, std::ios::binary)
      .write(reinterpret_cast<const char*>(photo.pixels.data()), static_cast<std::streamsize>(photo.pixels.size()));
  std::vector<std::string> args{"convert",     "-size", "4096x4096", "-depth", "8", "rgba:" + raw.string(),
                                "-colorspace", "RGB",   "-filter",   "box"};
  for (int i = 0; i < 12; ++i) args.insert(args.end(), {"(", "+clone", "-resize", "50%", ")"});
  args.insert(args.end(), {"-colorspace", "sRGB", "null:"});
  for (auto _ : state) {
    if (!bench::run_tool(args)) {
      state.SkipWithError("ImageMagick's convert did not run");
      return;
    }
  }
}
BENCHMARK(BM_ViewMipChainImageMagick4096)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
