// Benchmarks of the image pipeline's cache on the generated 2048 x 2048 photo at the default
// settings: a cold run, a re-run after a dither-only change, and an unchanged re-run. Run beside
// BM_Pngquant (quantize_bench.cpp), the same photo through pngquant --speed 3.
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

void run(core::PipelineCache& cache, const core::Settings& settings, benchmark::State& state) {
  auto out = core::run_image_pipeline(cache, settings);
  if (!out.ok()) state.SkipWithError(out.error().c_str());
  benchmark::DoNotOptimize(out);
}

void BM_PipelineCold(benchmark::State& state) {
  std::optional<core::PipelineCache> cache;
  for (auto _ : state) {
    state.PauseTiming();
    cache.reset();
    cache.emplace(new_cache());
    state.ResumeTiming();
    run(*cache, core::Settings{}, state);
  }
}
BENCHMARK(BM_PipelineCold)->Unit(benchmark::kMillisecond)->UseRealTime();

// Strength 0.35 (the default) to 0.5: the match and expand stages.
void BM_PipelineDitherRerun(benchmark::State& state) {
  core::PipelineCache cache = new_cache();
  const core::Settings before;
  core::Settings after = before;
  after.dither.strength = 0.5;
  run(cache, before, state);
  for (auto _ : state) {
    state.PauseTiming();
    run(cache, before, state);
    state.ResumeTiming();
    run(cache, after, state);
  }
}
BENCHMARK(BM_PipelineDitherRerun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PipelineUnchanged(benchmark::State& state) {
  core::PipelineCache cache = new_cache();
  const core::Settings settings;
  run(cache, settings, state);
  for (auto _ : state) run(cache, settings, state);
}
BENCHMARK(BM_PipelineUnchanged)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
