// Benchmark of reading a whole .glb: a generated grid of a million triangles (about 28 MB)
// with positions, normals and texture coordinates, beside one plain copy of its bytes.
#include <benchmark/benchmark.h>

#include <vector>

#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/tests/grid_glb.h"

namespace {

namespace core = vantolin::core;

const std::vector<std::uint8_t>& grid(bool interleaved) {
  static const std::vector<std::uint8_t> separate = core::testing::grid_glb(false),
                                         shared = core::testing::grid_glb(true);
  return interleaved ? shared : separate;
}

// Argument 0: each attribute in a bufferView of its own; 1: interleaved with a stride.
void BM_LoadGltf(benchmark::State& state) {
  const auto& file = grid(state.range(0) != 0);
  for (auto _ : state) {
    auto document = core::load_gltf(file);
    if (!document) state.SkipWithError(document.error().c_str());
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}
BENCHMARK(BM_LoadGltf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor: one copy of the same bytes into a new array.
void BM_CopyBytes(benchmark::State& state) {
  const auto& file = grid(false);
  for (auto _ : state) {
    std::vector<std::uint8_t> copy(file.begin(), file.end());
    benchmark::DoNotOptimize(copy);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}
BENCHMARK(BM_CopyBytes)->Unit(benchmark::kMillisecond);

}  // namespace
