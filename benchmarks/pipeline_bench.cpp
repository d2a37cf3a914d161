// Benchmarks of the image pipeline's cache on the generated 2048 x 2048 photo at the default
// settings: a cold run, a re-run after a dither-only change, resizes turned on and changed, and an
// unchanged re-run. Run beside BM_Pngquant (quantize_bench.cpp), the same photo through
// pngquant --speed 3.
#include <benchmark/benchmark.h>

#include <optional>

#include "vantolin-core/image/pipeline/pipeline.h"
#include "vantolin-core/tests/photo_image.h"

namespace {

namespace core = vantolin::core;

const vantolin::bench::RgbaImage& photo() {
  static const vantolin::bench::RgbaImage image = vantolin::bench::photo_like(2048, 2048, 1);
  return image;
}

core::PipelineCache new_cache() { return core::PipelineCache(photo().pixels, photo().width, photo().height); }

// The stages that ran, 0 on a failure.
std::size_t run(core::PipelineCache& cache, const core::Settings& settings, benchmark::State& state) {
  auto out = core::run_image_pipeline(cache, settings);
  if (!out.ok()) {
    state.SkipWithError(out.error().c_str());
    return 0;
  }
  benchmark::DoNotOptimize(out);
  return out->stages.size();
}

void BM_PipelineCold(benchmark::State& state) {
  std::optional<core::PipelineCache> cache;
  for (auto _ : state) {
    state.PauseTiming();
    cache.reset();
    cache.emplace(new_cache());
    state.ResumeTiming();
    state.counters["stages_run"] = double(run(*cache, core::Settings{}, state));
  }
}
BENCHMARK(BM_PipelineCold)->Unit(benchmark::kMillisecond)->UseRealTime();

// How the cost grows: a cold run at the default settings on photos of three sides; items are pixels.
void BM_PipelineColdSizes(benchmark::State& state) {
  const auto side = std::uint32_t(state.range(0));
  const vantolin::bench::RgbaImage img = side == 2048 ? photo() : vantolin::bench::photo_like(side, side, 1);
  std::optional<core::PipelineCache> cache;
  for (auto _ : state) {
    state.PauseTiming();
    cache.reset();
    cache.emplace(img.pixels, img.width, img.height);
    state.ResumeTiming();
    run(*cache, core::Settings{}, state);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(side) * side);
}
BENCHMARK(BM_PipelineColdSizes)
    ->ArgName("side")
    ->Arg(512)
    ->Arg(1024)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Each iteration runs `before` untimed, then times the change to `after`.
void time_change(benchmark::State& state, core::PipelineCache& cache, const core::Settings& before,
                 const core::Settings& after) {
  run(cache, before, state);
  for (auto _ : state) {
    state.PauseTiming();
    run(cache, before, state);
    state.ResumeTiming();
    state.counters["stages_run"] = double(run(cache, after, state));
  }
}

void time_change(benchmark::State& state, const core::Settings& before, const core::Settings& after) {
  core::PipelineCache cache = new_cache();
  time_change(state, cache, before, after);
}

// Strength 0.35 (the default) to 0.5: the match and expand stages.
void BM_PipelineDitherRerun(benchmark::State& state) {
  const core::Settings before;
  core::Settings after = before;
  after.dither.strength = 0.5;
  time_change(state, before, after);
}
BENCHMARK(BM_PipelineDitherRerun)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same dither-only change on photos of three sides; items are pixels.
void BM_PipelineDitherRerunSizes(benchmark::State& state) {
  const auto side = std::uint32_t(state.range(0));
  const vantolin::bench::RgbaImage img = side == 2048 ? photo() : vantolin::bench::photo_like(side, side, 1);
  const core::Settings before;
  core::Settings after = before;
  after.dither.strength = 0.5;
  core::PipelineCache cache(img.pixels, img.width, img.height);
  time_change(state, cache, before, after);
  state.SetItemsProcessed(state.iterations() * std::int64_t(side) * side);
}
BENCHMARK(BM_PipelineDitherRerunSizes)
    ->ArgName("side")
    ->Arg(512)
    ->Arg(1024)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Resize off to 1024 × 1024 Lanczos, from a run without one: the resample stage and those after it
// (the float plane of the source is made here, since a run at the source size keeps none).
void BM_PipelineResizeOn(benchmark::State& state) {
  const core::Settings before;
  core::Settings after = before;
  after.resize.enabled = true;
  after.resize.width = after.resize.height = 1024;
  time_change(state, before, after);
}
BENCHMARK(BM_PipelineResizeOn)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1024 to 1000 wide while resizing: the resample stage again, from the kept float plane.
void BM_PipelineResizeRerun(benchmark::State& state) {
  core::Settings before;
  before.resize.enabled = true;
  before.resize.width = before.resize.height = 1024;
  core::Settings after = before;
  after.resize.width = 1000;
  time_change(state, before, after);
}
BENCHMARK(BM_PipelineResizeRerun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PipelineUnchanged(benchmark::State& state) {
  core::PipelineCache cache = new_cache();
  const core::Settings settings;
  run(cache, settings, state);
  for (auto _ : state) run(cache, settings, state);
}
BENCHMARK(BM_PipelineUnchanged)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
