// PNG writing (at the default level 9 and at 6) and reading of generated photos at three sides, to
// show how the codec's cost grows; items are pixels. And the indexed write of the dithered 2048²
// photo beside one libdeflate stream over the same rows on one thread (how it was written before).
#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "vantolin-core/image/dither/dither.h"
#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/image/quantize/palette.h"
#include "vantolin-core/tests/photo_image.h"

namespace {

namespace core = vantolin::core;

// Makes each side's photo once and keeps it. A map's elements stay in place when others are added,
// so references handed out earlier remain valid.
const vantolin::bench::RgbaImage& photo(std::uint32_t side) {
  static std::map<std::uint32_t, vantolin::bench::RgbaImage> cache;
  auto it = cache.find(side);
  if (it == cache.end()) it = cache.emplace(side, vantolin::bench::photo_like(side, side, 1)).first;
  return it->second;
}

void BM_PngEncodeSizes(benchmark::State& state) {
  const auto side = std::uint32_t(state.range(0));
  // Fetched before the timed loop, so generating the photo is not part of the measured time.
  const auto& img = photo(side);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto png = core::encodeRgba8(img.pixels, side, side, std::uint8_t(state.range(1)));
    if (!png) {
      state.SkipWithError(png.error().c_str());
      break;
    }
    // Overwritten each round, so the bytes/pixel counter describes the last PNG written.
    bytes = png->size();
    benchmark::DoNotOptimize(png->data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(side) * side);
  state.counters["bytes/pixel"] = double(bytes) / (double(side) * side);
}
// Wall time is what counts here, so work the encoder hands to other threads is measured along with
// the calling thread's.
BENCHMARK(BM_PngEncodeSizes)
    ->ArgNames({"side", "level"})
    ->ArgsProduct({{512, 1024, 2048}, {9, 6}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The default palette and Floyd-Steinberg match of the 2048² photo, as a batch run writes it.
struct Dithered {
  // One palette index per pixel, row by row, and the palette those indices point into.
  std::vector<std::uint8_t> indices, palette;
};
// Built on the first call and shared by both indexed benchmarks, so they compress the same
// indices. Both call it ahead of their loops, which keeps the palette search and the dithering out
// of the timings.
const Dithered& dithered_photo() {
  static const Dithered d = [] {
    const auto& img = photo(2048);
    core::QuantizeParams params;
    params.weights = core::PaletteWeights{};
    params.size = 256;
    const core::BuiltPalette built = core::build_palette(img.pixels, 2048, 2048, params);
    core::DitherParams dither;
    dither.method = core::DitherMethod::Floyd;
    // Colour and alpha get the same strength.
    dither.strength = dither.alpha_strength = 0.35;
    return Dithered{
        core::match_to_palette(img.pixels, 2048, 2048, built.palette, built.has_transparent,
                               std::uint8_t(built.transparent_index), core::PaletteSpace::Oklab, 0.5, dither),
        built.palette};
  }();
  return d;
}

void BM_PngWriteIndexed2048(benchmark::State& state) {
  const Dithered& d = dithered_photo();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto png = core::encodeIndexed(d.indices, d.palette, 2048, 2048, 9);
    if (!png) {
      state.SkipWithError(png.error().c_str());
      break;
    }
    bytes = png->size();
    benchmark::DoNotOptimize(png->data());
  }
  // The size of the whole PNG file, palette and chunk framing included, unlike the zlib_bytes
  // counter of the one-stream run.
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PngWriteIndexed2048)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rows (a filter byte 0 before each) as one zlib stream at libdeflate's level 10.
void BM_PngWriteIndexed2048OneStream(benchmark::State& state) {
  const Dithered& d = dithered_photo();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // 2048 rows of 2049 bytes. The zero fill already supplies the filter bytes, so the copy below
    // has just the indices to place: row 1 has its filter byte at 2049 and its pixels from 2050.
    std::vector<std::uint8_t> rows(std::size_t{2048} * 2049, 0);
    for (std::size_t y = 0; y < 2048; ++y)
      std::copy_n(d.indices.begin() + std::ptrdiff_t(y * 2048), 2048, rows.begin() + std::ptrdiff_t(y * 2049 + 1));
    // Allocated and freed inside the loop, so the compressor's set-up is part of each round's
    // time.
    libdeflate_compressor* z = libdeflate_alloc_compressor(10);
    // With room for the worst case the compression cannot run out of space, which libdeflate would
    // report as a length of 0.
    std::vector<std::uint8_t> out(libdeflate_zlib_compress_bound(z, rows.size()));
    bytes = libdeflate_zlib_compress(z, rows.data(), rows.size(), out.data(), out.size());
    libdeflate_free_compressor(z);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["zlib_bytes"] = double(bytes);
}
BENCHMARK(BM_PngWriteIndexed2048OneStream)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PngDecodeSizes(benchmark::State& state) {
  const auto side = std::uint32_t(state.range(0));
  // Encoded once before the loop, so the timing covers decoding alone. The input is the level 9
  // file whatever the side.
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
