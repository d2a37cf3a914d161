// The memory-bound per-pixel passes beside a copy of the same bytes, each at three sizes (512²,
// 2048², 4096²: cost should grow with the bytes alone): the channel mapping (a swizzle with an
// inverted alpha, then with premultiplication), the alpha steps and the opaque matte, and the
// yardstick, a new buffer holding a copy of the same RGBA8 bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <vector>

#include "vantolin-core/image/channels.h"
#include "vantolin-core/image/pipeline/stage_ops.h"
#include "vantolin-core/tests/photo_image.h"

namespace {

namespace core = vantolin::core;

const std::vector<std::uint8_t>& pixels(std::uint32_t side) {
  static std::map<std::uint32_t, std::vector<std::uint8_t>> cache;
  auto it = cache.find(side);
  if (it == cache.end()) {
    auto image = vantolin::bench::photo_like(side, side, 4);
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = std::uint8_t(i * 7 / 4);
    it = cache.emplace(side, std::move(image.pixels)).first;
  }
  return it->second;
}

void bytes_counter(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

void BM_CopyPixels(benchmark::State& state) {
  const auto& in = pixels(std::uint32_t(state.range(0)));
  for (auto _ : state) {
    std::vector<std::uint8_t> out(in.size());
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
  }
  bytes_counter(state, in.size());
}
BENCHMARK(BM_CopyPixels)->ArgName("side")->Arg(512)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);

// Arg 1: 0 keeps the bytes as mapped, 1 premultiplies them.
void BM_MapChannels(benchmark::State& state) {
  const auto& in = pixels(std::uint32_t(state.range(0)));
  core::ChannelSettings c;
  c.enabled = true;
  c.red = core::ChannelSource::B, c.blue = core::ChannelSource::R, c.invertAlpha = true;
  c.storage = state.range(1) ? core::ChannelStorage::Premultiply : core::ChannelStorage::Keep;
  for (auto _ : state) {
    auto out = core::map_channels(in, c);
    benchmark::DoNotOptimize(out.data());
  }
  bytes_counter(state, in.size());
}
BENCHMARK(BM_MapChannels)
    ->ArgNames({"side", "premultiply"})
    ->ArgsProduct({{512, 2048, 4096}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The alpha settings on a copy (the copy is timed too, as the yardstick's): Arg 1 is 0 for 16
// alpha steps, 1 for the opaque matte.
void BM_AlphaSettings(benchmark::State& state) {
  const auto& in = pixels(std::uint32_t(state.range(0)));
  core::AlphaSettings a;
  a.mode = state.range(1) ? core::AlphaMode::Opaque : core::AlphaMode::Full;
  a.levels = 16;
  a.matte = "#336699";
  for (auto _ : state) {
    std::vector<std::uint8_t> out(in.size());
    std::memcpy(out.data(), in.data(), in.size());
    core::apply_alpha_settings(out, a);
    benchmark::DoNotOptimize(out.data());
  }
  bytes_counter(state, in.size());
}
BENCHMARK(BM_AlphaSettings)
    ->ArgNames({"side", "opaque"})
    ->ArgsProduct({{512, 2048, 4096}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
