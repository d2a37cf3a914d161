// Whole frames of the program in a real window (GLFW under a virtual X server, Mesa's llvmpipe)
// with the Models UV editor showing a 40,000-vertex, 120,000-edge map over a 2048² texture: 120
// idle frames, then a 300-frame Island + Texture drag of a 20,000-vertex island, one pixel a
// frame. Counters: idle and drag frame times (p50, p95, max) and the ratio of the last 50 drag
// frames' median to the first 50's.
#include <benchmark/benchmark.h>

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "benchmarks/scratch_dir.h"
#include "benchmarks/window_rig.h"
#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/model/gltf/accessors/accessor.h"
#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/models/open.h"
#include "vantolin-ui/input/pointer_events.h"

namespace {

namespace fs = std::filesystem;
using namespace vantolin;
using bench::open_window;
using bench::percentile;
using bench::WindowRig;

constexpr int kIdleFrames = 120;
// Must be at least 50, as the first and last 50 frames are cut out below; with 300 the two groups
// are far apart.
constexpr int kDragFrames = 300;
constexpr std::uint32_t kCells = 141;  // 142² = 20,164 vertices and 59,925 edges an island

const fs::path& scratch() {
  static const bench::ScratchDir dir("vantolin-uv-frame-bench");
  return dir.path();
}

// Writes each double as the given component type at i × size. Vertex indices can pass through
// double as well, since it holds whole numbers of this size exactly.
core::Accessor accessor(core::ElementType element, core::ComponentType component, const std::vector<double>& values) {
  core::Accessor a{.element_type = element, .component_type = component};
  const std::size_t size = core::component_size(component);
  a.data.resize(values.size() * size);
  for (std::size_t i = 0; i < values.size(); ++i)
    core::write_component_f64(component, values[i], std::span(a.data).subspan(i * size));
  return a;
}

// Two triangulated grids side by side, each an island over half of the texture's width.
std::vector<std::uint8_t> two_islands_glb() {
  std::vector<double> positions, uvs, indices;
  for (int island = 0; island < 2; ++island) {
    // Counts the vertices already written, three values each: 0 for the first island and 20,164
    // for the second, whose indices must start after those of the first.
    const double base = double(positions.size() / 3);
    // The islands cover u from 0.05 to 0.45 and from 0.55 to 0.95. The gap and the separate
    // vertices keep them two islands, so a drag can take one alone.
    const double u0 = 0.05 + 0.5 * island;
    for (std::uint32_t y = 0; y <= kCells; ++y)
      for (std::uint32_t x = 0; x <= kCells; ++x) {
        const double u = u0 + 0.4 * x / kCells, v = 0.1 + 0.8 * y / kCells;
        positions.insert(positions.end(), {u, v, 0});
        uvs.insert(uvs.end(), {u, v});
      }
    for (std::uint32_t y = 0; y < kCells; ++y)
      for (std::uint32_t x = 0; x < kCells; ++x) {
        // a and b are neighbours in a row, c and d the points one row on. The first cell of island
        // 0 has a = 0, b = 1, c = 142 and d = 143, giving triangles (0, 1, 143) and (0, 143, 142).
        const double a = base + y * (kCells + 1) + x, b = a + 1, c = a + kCells + 1, d = c + 1;
        indices.insert(indices.end(), {a, b, d, a, d, c});
      }
  }
  std::vector<std::uint8_t> rgba;
  rgba.reserve(2048u * 2048 * 4);
  for (std::uint32_t y = 0; y < 2048; ++y)
    for (std::uint32_t x = 0; x < 2048; ++x)
      rgba.insert(rgba.end(), {std::uint8_t(x), std::uint8_t(y), std::uint8_t((x ^ y) >> 3), 255});
  auto png = core::encodeRgba8(rgba, 2048, 2048, 1);
  auto root = core::parse_json(
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0,"name":"Grid"}],)"
      R"("meshes":[{"name":"Grid","primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"indices":2,"material":0}]}],)"
      R"("materials":[{"name":"Paint","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],)"
      R"("textures":[{"source":0}]})");
  // An empty result stands for failure here and below, and the benchmark tests for it before it
  // opens a rig.
  if (!png || !root || !root->value.if_object()) return {};
  core::GltfDocument document{.root = std::move(*root->value.if_object())};
  // The order is fixed by the JSON above: POSITION is accessor 0, TEXCOORD_0 is 1 and the indices
  // are 2.
  document.accessors = {accessor(core::ElementType::Vec3, core::ComponentType::F32, positions),
                        accessor(core::ElementType::Vec2, core::ComponentType::F32, uvs),
                        accessor(core::ElementType::Scalar, core::ComponentType::U32, indices)};
  document.images.push_back(core::GltfImage{.bytes = std::move(*png), .mime_type = "image/png"});
  auto glb = core::write_glb(document);
  return glb ? std::move(*glb) : std::vector<std::uint8_t>{};
}

// A Button event made without the last argument is a release, which the end of the drag relies on.
ui::PointerEvent pointer(ui::PointerEventKind kind, std::array<float, 2> at, bool pressed = false) {
  ui::PointerEvent e;
  e.kind = kind;
  e.pos = at;
  e.pressed = pressed;
  return e;
}

void BM_UvFrameIslandDrag(benchmark::State& state) {
  if (!open_window(state)) return;
  // Static because each repetition calls this function again; the model is encoded once and shared
  // by all three.
  static const std::vector<std::uint8_t> glb = two_islands_glb();
  if (glb.empty()) {
    state.SkipWithError("the model was not made");
    return;
  }
  std::vector<double> idle, drag, first, last;
  for (auto _ : state) {
    // Set-up, waiting and drag all fall inside the iteration, so the benchmark's own time covers
    // everything; the frame times are reported through the counters instead.
    WindowRig rig(scratch());
    ui::App& app = rig.app();
    ui::ModelsWorkspace& models = app.models;
    if (!ui::open_model_glb(models, "grid.glb", std::nullopt, glb, app.images, *app.codecs, app.log)) {
      state.SkipWithError("the model did not open");
      return;
    }
    app.workspace = ui::Workspace::Models;
    models.view_mode = 1;
    // The UVs read and the map on screen, untimed.
    for (int i = 0; i < 2000; ++i) {
      // Draws until the UVs are ready, the view has been fitted and the texture is there, or 2000
      // frames have passed. The fit matters because the grab point is worked out from the view and
      // would be wrong if the view moved later.
      rig.frame();
      const ui::ModelEntry& model = models.models.back();
      if (std::holds_alternative<ui::UvReady>(model.uv) && !models.uv_view.fit_pending &&
          models.uv_view.workspace_texture)
        break;
    }
    if (!models.uv_view.workspace_texture) {
      state.SkipWithError("the UV editor never showed the texture");
      return;
    }
    for (int i = 0; i < kIdleFrames; ++i) idle.push_back(rig.frame());

    models.uv_view.tool = ui::Tool::IslandTexture;
    // The canvas rectangle is known only after frames have been drawn, so it is read here and not
    // before the wait.
    const auto& c = models.uv_view.canvas_rect;
    const ui::UvViewTransform view = models.uv_view.transform({c[0], c[1]});
    const std::array<float, 2> grab = ui::uv_to_canvas(view, {0.05, 0.1});  // island 0's first corner
    // The pointer is moved first, so that the press lands on the corner. The frame that takes up
    // both events is not recorded.
    ui::record_pointer_event(pointer(ui::PointerEventKind::Moved, grab));
    ui::record_pointer_event(pointer(ui::PointerEventKind::Button, grab, true));
    rig.frame();
    std::vector<double> frames;
    for (int i = 1; i <= kDragFrames; ++i) {
      // x advances one pixel a frame while y goes through 0 to 6 over and over, so the position
      // changes each time: frame 8 is at + 8, + 1.
      ui::record_pointer_event(pointer(ui::PointerEventKind::Moved, {grab[0] + float(i), grab[1] + float(i % 7)}));
      frames.push_back(rig.frame());
    }
    ui::PointerEvent up = pointer(ui::PointerEventKind::Button, {grab[0] + kDragFrames, grab[1]});
    ui::record_pointer_event(up);
    rig.frame();
    // One island has 20,164 vertices, so a smaller selection means the press missed it and the
    // recorded frames show no drag. This is checked before the times are added to the totals.
    if (models.uv_view.selection.size() < 20000) {
      state.SkipWithError("the drag did not take the island");
      return;
    }
    drag.insert(drag.end(), frames.begin(), frames.end());
    first.insert(first.end(), frames.begin(), frames.begin() + 50);
    last.insert(last.end(), frames.end() - 50, frames.end());
  }
  bench::frame_time_counters(state, idle, "idle_");
  bench::frame_time_counters(state, drag, "drag_");
  // Near 1 when a long drag stays as fast as it began; medians of 6 ms at the end and 5 ms at the
  // start give 1.2.
  state.counters["last50_over_first50"] = percentile(last, 0.5) / percentile(first, 0.5);
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}
// One iteration already holds hundreds of frames, so it is not repeated for timing; the three
// repetitions show the spread between runs.
BENCHMARK(BM_UvFrameIslandDrag)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

}  // namespace
