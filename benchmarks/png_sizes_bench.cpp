// PNG writing (at the default level 9 and at 6) and reading of generated photos at three sides, to
// show how the codec's cost grows; items are pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <vector>

#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/tests/photo_image.h"

namespace {

namespace core = vantolin::core;

const vantolin::bench::RgbaImage& photo(std::uint32_t side) {
  static std::map<std::uint32_t, vantolin::bench::RgbaImage> cache;
  auto it = cache.find(side);
  if (it == cache.end()) it = cache.emplace(side, vantolin::bench::photo_like(side, side, 1)).first;
  return it->second;
}

void BM_PngEncodeSizes(benchmark::State& state) {
  const auto side = std::uint32_t(state.range(0));
  const auto& img = photo(side);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto png = core::encodeRgba8(img.pixels, side, side, std::uint8_t(state.range(1)));
    if (!png) {
      state.SkipWithError(png.error().c_str());
      break;
    }
    bytes = png->size();
    benchmark::DoNotOptimize(png->data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(side) * side);
  state.counters["bytes/pixel"] = double(bytes) / (double(side) * side);
}
BENCHMARK(BM_PngEncodeSizes)
    ->ArgNames({"side", "level"})
    ->ArgsProduct({{512, 1024, 2048}, {9, 6}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PngDecodeSizes(benchmark::State& state) {
  const auto side = std::uint32_t(state.range(0));
  const auto png = core::encodeRgba8(photo(side).pixels, side, side, 9);
  if (!png) {
    state.SkipWithError(png.error().c_str());
    return;
  }
  for (auto _ : state) {
    auto decoded = core::decode_png(*png);
    if (!decoded) {
      state.SkipWithError(decoded.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(decoded->rgba.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(side) * side);
}
BENCHMARK(BM_PngDecodeSizes)
    ->ArgName("side")
    ->Arg(512)
    ->Arg(1024)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
