// Benchmark of the JSON reader on one large object: its time must grow linearly with the keys
// (a repeated-key check that compared every pair would take minutes at 100,000 keys).
#include <benchmark/benchmark.h>

#include <string>

#include "vantolin-core/common/json/json_reader.h"

namespace {

// n keys "k0".."k{n-1}", then one repeated key, as a glTF extras object might hold.
std::string object_of(int n) {
  std::string text = "{";
  for (int i = 0; i < n; ++i) {
    if (i) text += ",";
    text += "\"k" + std::to_string(i) + "\":" + std::to_string(i);
  }
  return text + ",\"k5\":\"again\"}";
}

void BM_JsonReadObjectKeys(benchmark::State& state) {
  const std::string text = object_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto parsed = vantolin::core::parse_json(text);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonReadObjectKeys)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
