// Benchmarks of packing and unpacking animation tides (300 channels of 2,000 keys at 30 Hz),
// beside a memcpy of the same decoded floats.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "ferrowind/packed.h"

namespace {

using ferrowind::ChannelKind;
using ferrowind::Numbers;

constexpr int kChannels = 300;
constexpr int kKeys = 2000;

// Half rotations at 12 bits, half Vector3 at 16 bits, smooth values, every key on the tick grid.
const std::vector<ferrowind::Tide>& clip() {
  static const std::vector<ferrowind::Tide> tides = [] {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> phase(0, 6.28f);
    ferrowind::Tide tide{.name = "walk", .rate = 30, .duration = (kKeys - 1) / 30.0f};
    for (int c = 0; c < kChannels; ++c) {
      const bool rotation = c % 2 == 0;
      ferrowind::TideChannel ch{.target = "bone" + std::to_string(c / 2),
                                .property = rotation ? "rotation" : "translation",
                                .kind = rotation ? ChannelKind::Rotation : ChannelKind::Vector3,
                                .bits = uint8_t(rotation ? 12 : 16)};
      const float p = phase(rng);
      ch.keys.reserve(kKeys);
      for (int k = 0; k < kKeys; ++k) {
        const float t = float(k / 30.0);
        const float a = std::sin(t + p), b = std::cos(0.7f * t + p);
        Numbers v = rotation ? Numbers{0.3f * a, 0.2f * b, 0.1f * a * b, 0.9f} : Numbers{a, b, 0.5f * a};
        ch.keys.push_back({std::move(v), t, 0});
      }
      tide.channels.push_back(std::move(ch));
    }
    return std::vector<ferrowind::Tide>{std::move(tide)};
  }();
  return tides;
}

const std::vector<uint8_t>& blob() {
  static const std::vector<uint8_t> bytes = *ferrowind::pack_tides(clip());
  return bytes;
}

// The decoded floats of the clip, every key's numbers and time.
size_t decoded_floats() {
  size_t n = 0;
  for (const auto& ch : clip()[0].channels) n += ch.keys.size() * (ferrowind::component_count(ch.kind) + 1);
  return n;
}

void BM_PackTides(benchmark::State& state) {
  for (auto _ : state) {
    auto packed = ferrowind::pack_tides(clip());
    benchmark::DoNotOptimize(packed);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(decoded_floats() * 4));
}
BENCHMARK(BM_PackTides)->Unit(benchmark::kMillisecond);

void BM_UnpackTides(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = blob();
  for (auto _ : state) {
    auto tides = ferrowind::unpack_tides(bytes);
    benchmark::DoNotOptimize(tides);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(decoded_floats() * 4));
  state.counters["blob_bytes"] = double(bytes.size());
}
BENCHMARK(BM_UnpackTides)->Unit(benchmark::kMillisecond);

// The floor unpacking is measured against: copying the decoded floats once, into fresh memory
// as the reader has to.
void BM_CopyDecodedFloats(benchmark::State& state) {
  const std::vector<float> source(decoded_floats(), 0.5f);
  for (auto _ : state) {
    std::vector<float> copy(source.size());
    std::memcpy(copy.data(), source.data(), source.size() * sizeof(float));
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size() * 4));
}
BENCHMARK(BM_CopyDecodedFloats)->Unit(benchmark::kMillisecond);

}  // namespace
