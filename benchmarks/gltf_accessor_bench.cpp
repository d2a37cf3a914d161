// Benchmarks of the accessor reads under every mesh pass, on a million-vertex mesh's
// positions (VEC3 F32) and indices (U16 and U32), beside a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "vantolin-core/model/gltf/accessors/accessor.h"

namespace {

namespace core = vantolin::core;

// 1 << 20 is 1,048,576. It is the number of positions, the bound of the U32 indices and the second
// argument of read_index_values.
constexpr std::size_t kVertices = 1 << 20;

// The fixed seed gives the same values on every run, so timings compare like with like. `bound`
// matters only for integer components, which get 0 to bound - 1.
core::Accessor make(core::ElementType element, core::ComponentType component, std::size_t count, std::uint64_t bound) {
  core::Accessor a{.element_type = element, .component_type = component};
  const std::size_t size = core::component_size(component);
  const std::size_t values = count * core::element_width(element);
  a.data.resize(values * size);
  std::mt19937_64 rng(7);
  for (std::size_t i = 0; i < values; ++i) {
    // Only the chosen branch is evaluated, so a bound of 0 for F32 never reaches the modulo. F32
    // values run from 0 to 19999 / 7, about 2857.
    const double x = component == core::ComponentType::F32 ? double(rng() % 20000) / 7.0 : double(rng() % bound);
    core::write_component_f64(component, x, std::span(a.data).subspan(i * size));
  }
  return a;
}

const core::Accessor& positions() {
  static const core::Accessor a = make(core::ElementType::Vec3, core::ComponentType::F32, kVertices, 0);
  return a;
}

// The first call builds both arrays, whichever type it asks for, and any type but U16 gets the U32
// one. A bound of 65535 makes 65534 the largest U16 index, as glTF reserves the type's maximum for
// primitive restart.
const core::Accessor& indices(core::ComponentType type) {
  static const core::Accessor u16 = make(core::ElementType::Scalar, core::ComponentType::U16, 6 * kVertices, 65535);
  static const core::Accessor u32 = make(core::ElementType::Scalar, core::ComponentType::U32, 6 * kVertices, kVertices);
  return type == core::ComponentType::U16 ? u16 : u32;
}

// The byte rate counts the accessor's stored bytes, 1,048,576 * 3 * 4 = 12,582,912 per iteration,
// not the size of the result.
void BM_ReadAccessorF64Positions(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(core::read_accessor_f64(positions()));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(positions().data.size()));
}
BENCHMARK(BM_ReadAccessorF64Positions)->Unit(benchmark::kMillisecond);

// The floor: the same bytes copied into an array of the same final size.
void BM_CopyPositionsBytes(benchmark::State& state) {
  for (auto _ : state) {
    // Made inside the loop, so the allocation and zero fill are timed with the copy.
    std::vector<float> out(positions().data.size() / 4);
    std::memcpy(out.data(), positions().data.data(), positions().data.size());
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(positions().data.size()));
}
BENCHMARK(BM_CopyPositionsBytes)->Unit(benchmark::kMillisecond);

// The argument is the component type's enum value, cast back here. Six indices per vertex make
// 12,582,912 bytes for U16 and 25,165,824 for U32.
void BM_ReadIndexValues(benchmark::State& state) {
  const core::Accessor& a = indices(static_cast<core::ComponentType>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(core::read_index_values(a, kVertices));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(a.data.size()));
}
BENCHMARK(BM_ReadIndexValues)
    ->Arg(int(core::ComponentType::U16))
    ->Arg(int(core::ComponentType::U32))
    ->Unit(benchmark::kMillisecond);

// Argument 0 takes the F32 positions, anything else the U32 indices.
void BM_TypedArrayFromBytes(benchmark::State& state) {
  const core::Accessor& a = state.range(0) == 0 ? positions() : indices(core::ComponentType::U32);
  for (auto _ : state) benchmark::DoNotOptimize(core::typed_array_from_bytes(a.component_type, a.data));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(a.data.size()));
}
BENCHMARK(BM_TypedArrayFromBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
