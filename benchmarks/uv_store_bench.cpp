// One paint step of the Models UV store (begin_step, one texel, end_step) on 1024² and 8192²
// textures, beside a memcpy of the same paint grid; peak resident size as a counter. The first
// step on a grid also allocates its copy; the steps after it reuse that memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/models/uv_store.h"

namespace {

namespace core = vantolin::core;
namespace ui = vantolin::ui;

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// A ready model with one quad island and an open texture of side × side.
struct StepRig {
  explicit StepRig(std::uint32_t side) {
    ui::ImageEntry image;
    image.id = 1;
    image.name = "t.png";
    image.size = {side, side};
    image.source_pixels = std::make_shared<const std::vector<std::uint8_t>>(std::size_t(side) * side * 4, 128);
    images.entries.push_back(std::move(image));
    ui::ModelEntry model;
    model.id = 1;
    ui::UvReady ready;
    core::GlbUvMesh mesh;
    mesh.map = core::build_uv_map({0.25f, 0.25f, 0.75f, 0.25f, 0.75f, 0.75f, 0.25f, 0.75f}, {0, 4}, {0});
    mesh.material_slots = {std::nullopt};
    ready.state.uv_mesh = std::move(mesh);
    model.uv = std::move(ready);
    models.models.push_back(std::move(model));
    models.selected = 1;
    grid = store.ensure_paint_grid(1);
  }

  ui::ImagesWorkspace images{ui::PipelineRemote::run_inline(ui::pipeline_runner(nullptr, [] { return 0.0; }))};
  ui::ModelsWorkspace models{ui::ModelsRemote::run_inline(ui::make_runner<ui::ModelJob, ui::ModelReply>(
                                 [](ui::ModelJob) -> ui::ModelReply { return ui::PreviewReply{}; })),
                             nullptr};
  ui::ModelsUvStore store{models, images};
  core::PaintGrid* grid = nullptr;
};

void BM_UvStorePaintStep(benchmark::State& state) {
  StepRig rig(static_cast<std::uint32_t>(state.range(0)));
  if (!rig.grid) {
    state.SkipWithError("no paint grid");
    return;
  }
  const std::size_t middle = rig.grid->rgba.size() / 2;
  const bool warm = state.range(1) != 0;
  if (warm) {
    rig.store.begin_step("1", "1");
    (void)rig.store.end_step("1", "1");
  }
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      rig.models.pending_pixels.spare = {};
      state.ResumeTiming();
    }
    rig.store.begin_step("1", "1");
    rig.grid->rgba[middle] ^= 0xFFu;
    if (!rig.store.end_step("1", "1")) state.SkipWithError("end_step failed");
  }
  state.counters["grid_mb"] = double(rig.grid->rgba.size()) * 4 / (1 << 20);
  state.counters["peak_rss_mb"] = peak_rss_mb();
}
// Second argument: 1 for a step after the first (the usual case in a stroke or a row of edits).
BENCHMARK(BM_UvStorePaintStep)->ArgsProduct({{1024, 8192}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_UvStoreGridMemcpy(benchmark::State& state) {
  StepRig rig(static_cast<std::uint32_t>(state.range(0)));
  if (!rig.grid) {
    state.SkipWithError("no paint grid");
    return;
  }
  std::vector<std::uint32_t> copy(rig.grid->rgba.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), rig.grid->rgba.data(), copy.size() * 4);
    benchmark::ClobberMemory();
  }
  state.counters["grid_mb"] = double(copy.size()) * 4 / (1 << 20);
  state.counters["peak_rss_mb"] = peak_rss_mb();
}
BENCHMARK(BM_UvStoreGridMemcpy)->Arg(1024)->Arg(8192)->Unit(benchmark::kMillisecond);

}  // namespace
