// The models worker's optimisation of the million-triangle grid, `after` scene included, beside
// gltfpack doing the same simplification file to file; and the Models update over 50 settled models.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/grid_output.h"
#include "benchmarks/scratch_dir.h"
#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-core/tests/grid_glb.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/update.h"
#include "vantolin-ui/models/worker.h"

namespace {

namespace core = vantolin::core;
namespace ui = vantolin::ui;
namespace fs = std::filesystem;

// Sets the models worker's optimise job against a gltfpack process on one shared grid, then times
// the settled frame update. The grid is generated once, kept in memory for the worker and also
// written to a scratch folder, because the peer can only read files. Both simplify runs end by
// reporting counters computed from the same source bytes and their own output. The update
// benchmark does not use the grid.
struct GridFile {
  vantolin::bench::ScratchDir scratch{"vantolin-models-job-bench"};
  fs::path dir = scratch.path();
  fs::path grid = dir / "grid.glb";
  ui::SharedBytes bytes = std::make_shared<const std::vector<std::uint8_t>>(core::testing::grid_glb(false));
  GridFile() {
    std::ofstream(grid, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
  }
};
const GridFile& grid() {
  static const GridFile g;
  return g;
}

// One Optimize job as the worker runs it: simplify to half at error 0.01, write, and read the
// view back into the `after` draw scene.
void BM_ModelsJobOptimizeGrid(benchmark::State& state) {
  core::OptimizeSettings recipe;
  recipe.decimate = true;
  recipe.ratio = 0.5;
  recipe.error = 0.01;
  const ui::ModelsWorkerContext context{nullptr, nullptr};
  std::vector<std::uint8_t> written;
  for (auto _ : state) {
    // The job holds the grid bytes through shared pointers, so starting an iteration does not copy
    // the file.
    ui::ModelReply reply = ui::run_models_job(context, ui::ModelOptimizeJob{grid().bytes, recipe, grid().bytes, 1, 1});
    auto& optimized = std::get<ui::OptimizeReply>(reply).result;
    // The result is tested before its scene: a failed job has no value to look into, and its own
    // error text is reported instead.
    if (!optimized || !optimized->after) {
      state.SkipWithError(optimized ? "no after scene" : optimized.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(optimized->after->triangle_count);
    // Each pass replaces the last output, so the counters after the loop describe the final
    // iteration.
    written = std::move(optimized->output.output);
  }
  vantolin::bench::grid_output_counters(state, *grid().bytes, written);
}
BENCHMARK(BM_ModelsJobOptimizeGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ModelsJobGltfpackGrid(benchmark::State& state) {
  // The ratio 0.5 and error 0.01 repeat the recipe of the worker's benchmark; change them together
  // or the two stop being comparable. -noq turns off gltfpack's quantization.
  const std::string command = "'" + std::string(GLTFPACK_NATIVE) + "' -i '" + grid().grid.string() + "' -o '" +
                              (grid().dir / "gltfpack.glb").string() + "' -si 0.5 -se 0.01 -noq >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("gltfpack failed");
      return;
    }
  }
  // The output is read back only after the loop, so this read is not timed.
  vantolin::bench::grid_output_counters(state, *grid().bytes, vantolin::bench::file_bytes(grid().dir / "gltfpack.glb"));
}
BENCHMARK(BM_ModelsJobGltfpackGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame update of 50 models that wait for nothing.
void BM_ModelsJobUpdateSettled(benchmark::State& state) {
  ui::ModelsWorkspace models(ui::ModelsRemote::run_inline(ui::models_runner(ui::ModelsWorkerContext{nullptr, nullptr})),
                             nullptr);
  // All 50 models point to this one empty scene, so the benchmark measures bookkeeping and not
  // geometry.
  auto scene = std::make_shared<const ui::DrawScene>();
  for (std::uint64_t id = 1; id <= 50; ++id) {
    ui::ModelEntry model;
    model.id = id;
    model.name = "model" + std::to_string(id) + ".glb";
    model.before_scene = scene;
    model.slot_images["Paint"] = id;
    model.textures.push_back(ui::ModelTexture{.file_name = "t.png", .image_id = id});
    models.models.push_back(std::move(model));
  }
  ui::ImagesWorkspace images{ui::PipelineRemote::run_inline(ui::pipeline_runner(nullptr, [] { return 0.0; }))};
  for (std::uint64_t id = 1; id <= 50; ++id) images.entries.push_back(ui::ImageEntry{.id = id});
  core::MessageLog log;
  double now = 0;
  // One untimed update takes whatever work fresh models cause, leaving the loop with the settled
  // state.
  ui::update_models(models, now, images, log);
  for (auto _ : state) {
    // Time moves on by 0.016 per pass, so no two updates see the same clock.
    now += 0.016;
    ui::update_models(models, now, images, log);
  }
}
BENCHMARK(BM_ModelsJobUpdateSettled)->Unit(benchmark::kMicrosecond);

}  // namespace
