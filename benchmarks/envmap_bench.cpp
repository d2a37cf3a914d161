// Benchmarks of the environment-map conversion and the Radiance .hdr codec. A 2048 × 1024 equirect
// map becomes a 1×6 column of 512² faces at 4 × 4 samples, beside OpenEXR's exrenvmap doing the
// same from the same map as EXR (`-li -c -w 512 -f 1 4`, one thread, timed as a whole process);
// ours is timed alone and with the EXR reading and writing the tool also does, and the tool's
// faces are compared with ours.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "vantolin-codecs/exr.h"
#include "vantolin-core/image/envmap/convert.h"
#include "vantolin-core/image/io/hdr.h"

namespace {

namespace fs = std::filesystem;
namespace core = vantolin::core;
namespace codecs = vantolin::codecs;
using Bytes = std::vector<std::uint8_t>;

// A sky-like map: a bright sun, a horizon glow and banded cloud, over the full float range.
core::HdrImage sky(uint32_t width, uint32_t height) {
  core::HdrImage image{std::vector<float>(std::size_t{width} * height * 4), width, height};
  for (uint32_t y = 0; y < height; ++y) {
    const double theta = (y + 0.5) / height * std::numbers::pi;
    for (uint32_t x = 0; x < width; ++x) {
      const double phi = ((x + 0.5) / width - 0.5) * 2 * std::numbers::pi;
      const double sun = std::pow(std::max(0.0, std::cos(phi - 0.7) * std::sin(theta - 0.4)), 400) * 5e4;
      const double glow = std::exp(-std::abs(theta - std::numbers::pi / 2) * 6) * 3;
      const double cloud = 0.5 + 0.5 * std::sin(phi * 7 + std::sin(theta * 11) * 2);
      float* p = &image.data[(std::size_t{y} * width + x) * 4];
      p[0] = float(sun + glow + cloud * 0.6);
      p[1] = float(sun + glow * 0.8 + cloud * 0.7);
      p[2] = float(sun * 0.9 + glow * 0.6 + cloud + 0.4);
      p[3] = 1;
    }
  }
  return image;
}

const core::HdrImage& envmap() {
  static const core::HdrImage image = sky(2048, 1024);
  return image;
}

core::EnvMapSettings column_settings() {
  core::EnvMapSettings s;
  s.from = core::Projection::Equirect;
  s.to = core::Projection::Cube;
  s.toCube.layout = core::FaceLayout::Column;
  s.size = 512;
  s.samples = 4;
  return s;
}

fs::path scratch() {
  static const vantolin::bench::ScratchDir dir("vantolin-envmap-bench");
  return dir.path();
}

const Bytes& envmap_exr() {
  static const Bytes bytes = *codecs::write_exr(envmap());
  return bytes;
}

fs::path envmap_exr_file() {
  const fs::path path = scratch() / "latlong.exr";
  if (!fs::exists(path)) {
    const Bytes& bytes = envmap_exr();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  return path;
}

void BM_EnvmapEquirectToColumn(benchmark::State& state) {
  const core::EnvMapSettings s = column_settings();
  for (auto _ : state) benchmark::DoNotOptimize(core::convert_envmap(envmap(), s));
}

// What the tool does besides converting: the EXR read and write, in memory.
void BM_EnvmapEquirectToColumnWithExr(benchmark::State& state) {
  const core::EnvMapSettings s = column_settings();
  for (auto _ : state) {
    auto in = codecs::read_exr(envmap_exr());
    auto out = core::convert_envmap(*in, s);
    benchmark::DoNotOptimize(codecs::write_exr(*out));
  }
}

// How far the tool's faces are from ours, face by face and overall: the mean of |ours - theirs| over
// |theirs| + 1 across the colour channels. The tool's strip holds the two X faces the other way
// round and the two Y faces turned half a turn; each of ours is compared with its own there.
void compare_with_ours(benchmark::State& state, const fs::path& theirs_file) {
  static std::map<std::string, double> counters;
  if (counters.empty()) {
    std::ifstream file(theirs_file, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto theirs = codecs::read_exr(bytes);
    auto ours = core::convert_envmap(envmap(), column_settings());
    if (!theirs || !ours || theirs->width != ours->width || theirs->height != ours->height) {
      state.SkipWithError("exrenvmap's cube differs in size from ours");
      return;
    }
    constexpr std::size_t kTheirFace[6] = {1, 0, 2, 3, 4, 5};
    const std::size_t side = ours->width, face = side * side;
    double all = 0;
    for (std::size_t f = 0; f < 6; ++f) {
      const bool turned = f == 2 || f == 3;
      double sum = 0;
      for (std::size_t i = 0; i < face; ++i) {
        const float* a = &ours->data[(f * face + i) * 4];
        const float* b = &theirs->data[(kTheirFace[f] * face + (turned ? face - 1 - i : i)) * 4];
        for (int c = 0; c < 3; ++c) sum += std::fabs(double(a[c]) - double(b[c])) / (std::fabs(double(b[c])) + 1);
      }
      counters["face" + std::to_string(f) + "_rel_diff"] = sum / double(face * 3);
      all += sum;
    }
    counters["rel_diff"] = all / double(face * 3 * 6);
  }
  for (const auto& [name, value] : counters) state.counters[name] = value;
}

void BM_Exrenvmap(benchmark::State& state) {
  const fs::path cube = scratch() / "cube.exr";
  const std::string command =
      "exrenvmap -li -c -w 512 -f 1 4 '" + envmap_exr_file().string() + "' '" + cube.string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("could not run exrenvmap (Debian openexr)");
      return;
    }
  }
  compare_with_ours(state, cube);
}

const core::HdrImage& large_map() {
  static const core::HdrImage image = sky(4096, 2048);
  return image;
}

void BM_WriteHdr(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(core::write_hdr(large_map()));
}

void BM_ReadHdr(benchmark::State& state) {
  const Bytes file = core::write_hdr(large_map());
  for (auto _ : state) benchmark::DoNotOptimize(core::read_hdr(file));
  state.counters["file_MB"] = double(file.size()) / 1e6;
}

// How the Radiance codec grows: sky maps of 1024 × 512, 2048 × 1024 and 4096 × 2048 written
// (write 1) or read (write 0); items are pixels.
void BM_HdrSizes(benchmark::State& state) {
  const auto width = std::uint32_t(state.range(0));
  const core::HdrImage map = width == 4096 ? large_map() : sky(width, width / 2);
  const Bytes file = core::write_hdr(map);
  for (auto _ : state) {
    if (state.range(1)) {
      benchmark::DoNotOptimize(core::write_hdr(map));
    } else {
      benchmark::DoNotOptimize(core::read_hdr(file));
    }
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(width) * (width / 2));
}

// Ours beside the tool's. On a noisy machine: --benchmark_repetitions=9
// --benchmark_enable_random_interleaving=true, and compare the medians.
BENCHMARK(BM_EnvmapEquirectToColumn)->Unit(benchmark::kMillisecond)->UseRealTime();

// How the cost grows: the same 2048 × 1024 map to columns of 128², 256² and 512² faces at 4 × 4
// samples; items are output pixels.
void BM_EnvmapEquirectToColumnSizes(benchmark::State& state) {
  core::EnvMapSettings s = column_settings();
  s.size = std::uint32_t(state.range(0));
  const core::HdrImage& map = envmap();
  for (auto _ : state) {
    auto out = core::convert_envmap(map, s);
    if (!out) {
      state.SkipWithError(out.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(out->data.data());
  }
  state.SetItemsProcessed(state.iterations() * 6 * std::int64_t(s.size) * s.size);
}
BENCHMARK(BM_EnvmapEquirectToColumnSizes)
    ->ArgName("face")
    ->Arg(128)
    ->Arg(256)
    ->Arg(512)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_EnvmapEquirectToColumnWithExr)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Exrenvmap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteHdr)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadHdr)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HdrSizes)
    ->ArgNames({"width", "write"})
    ->ArgsProduct({{1024, 2048, 4096}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
