// Benchmarks of the distance transforms and SDF generation, beside scipy's exact Euclidean
// transform timed inside Debian's Python on the same mask, and its field compared with ours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "benchmarks/scratch_dir.h"
#include "sdf/distance_transforms.h"
#include "sdf/tests/blob_mask.h"
#include "vantolin-core/image/sdf/sdf_texture.h"

namespace {

constexpr std::size_t kMaskSide = 4096;

const std::vector<std::uint8_t>& mask4096() {
  static const std::vector<std::uint8_t> mask = [] {
    std::mt19937 rng(4096);
    return sdf::testing::blob_mask(rng, kMaskSide, 96);
  }();
  return mask;
}

// A side² glyph: a ring crossed by a slanted bar, alpha from 4 × 4 samples per pixel (drawn for
// 1024² and scaled to the side).
std::vector<std::uint8_t> glyph_of(int side) {
  std::vector<std::uint8_t> out(std::size_t(side) * side * 4, 255);
  const double scale = 1024.0 / side;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          const double px = (x + (sx + 0.5) / 4) * scale, py = (y + (sy + 0.5) / 4) * scale;
          const double r = std::hypot(px - 512, py - 500);
          const bool ring = r < 400 && r > 260;
          const bool bar = std::fabs((px - 512) * 0.8 - (py - 512) * 0.6) < 60 && r < 470;
          hits += ring || bar;
        }
      }
      out[(std::size_t(y) * side + x) * 4 + 3] = std::uint8_t((hits * 255 + 8) / 16);
    }
  }
  return out;
}

const std::vector<std::uint8_t>& glyph() {
  static const std::vector<std::uint8_t> rgba = glyph_of(1024);
  return rgba;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::vector<double> g_ours_seconds;

void BM_SignedEdt4096(benchmark::State& state) {
  const auto& mask = mask4096();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto field = sdf::signed_edt(mask, kMaskSide, kMaskSide);
    benchmark::DoNotOptimize(field.data());
    g_ours_seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_SignedEdt4096)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

// scipy's transform of the mask and of its complement, timed inside Python after the mask is
// loaded; the interpreter's start is not counted. The "ours_over_scipy" counter divides the
// median of the runs above by the median of scipy's so far.
const char* kScipyTiming = R"PY(
import sys, time
import numpy as np
from scipy import ndimage
mask = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(int(sys.argv[2]), int(sys.argv[2])) != 0
start = time.perf_counter()
inside = ndimage.distance_transform_edt(mask)
outside = ndimage.distance_transform_edt(~mask)
print(time.perf_counter() - start)
if len(sys.argv) > 3:
    np.where(mask, inside - 0.5, 0.5 - outside).astype(np.float32).tofile(sys.argv[3])
)PY";

// How far scipy's signed field (made as signed_edt makes its own) is from ours: the largest
// difference in texels, and how many texels differ by more than a millionth of their value.
void compare_with_ours(benchmark::State& state, const std::filesystem::path& theirs_file) {
  std::vector<float> theirs(kMaskSide * kMaskSide);
  std::ifstream(theirs_file, std::ios::binary)
      .read(reinterpret_cast<char*>(theirs.data()), std::streamsize(theirs.size() * sizeof(float)));
  std::filesystem::remove(theirs_file);
  const std::vector<float> ours = sdf::signed_edt(mask4096(), kMaskSide, kMaskSide);
  double most = 0, differing = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    const double d = std::fabs(double(ours[i]) - double(theirs[i]));
    most = std::max(most, d);
    if (!(d <= 1e-6 * std::fabs(double(theirs[i])))) ++differing;
  }
  state.counters["max_diff_texels"] = most;
  state.counters["differing_texels"] = differing;
}

void BM_ScipyEdt4096(benchmark::State& state) {
  static std::vector<double> scipy_seconds;
  static const vantolin::bench::ScratchDir scratch("vantolin-sdf-bench");
  const auto& dir = scratch.path();
  const auto mask_path = dir / "mask.u8", script = dir / "edt.py";
  if (!std::filesystem::exists(mask_path)) {
    const auto& mask = mask4096();
    std::ofstream(mask_path, std::ios::binary)
        .write(reinterpret_cast<const char*>(mask.data()), std::streamsize(mask.size()));
    std::ofstream(script) << kScipyTiming;
  }
  const std::string cmd =
      "/usr/bin/python3 '" + script.string() + "' '" + mask_path.string() + "' " + std::to_string(kMaskSide);
  // The first run also writes its field, after its time is taken, for the comparison.
  static bool compared = false;
  const auto field_path = dir / "signed.f32";
  for (auto _ : state) {
    double seconds = -1;
    const std::string run = compared ? cmd : cmd + " '" + field_path.string() + "'";
    if (FILE* p = popen(run.c_str(), "r")) {
      if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
      if (pclose(p) != 0) seconds = -1;
    }
    if (seconds < 0) {
      state.SkipWithError("Debian's python3 with scipy did not run");
      break;
    }
    state.SetIterationTime(seconds);
    scipy_seconds.push_back(seconds);
  }
  static std::map<std::string, double> counters;
  if (!compared) {
    compared = true;
    compare_with_ours(state, field_path);
    counters = {{"max_diff_texels", state.counters["max_diff_texels"]},
                {"differing_texels", state.counters["differing_texels"]}};
  }
  for (const auto& [name, value] : counters) state.counters[name] = value;
  if (!g_ours_seconds.empty() && !scipy_seconds.empty())
    state.counters["ours_over_scipy"] = median(g_ours_seconds) / median(scipy_seconds);
}
BENCHMARK(BM_ScipyEdt4096)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);

// The default settings: Smooth mask, Exact, upscale 4, so the fine grid is 4096².
void BM_GenerateSdf1024(benchmark::State& state) {
  const auto& rgba = glyph();
  for (auto _ : state) {
    auto made = vantolin::core::generate_sdf(rgba, 1024, 1024, vantolin::core::SdfSettings{});
    if (!made) {
      state.SkipWithError(made.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(made->png.data());
  }
}
BENCHMARK(BM_GenerateSdf1024)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

// How the cost grows: the signed transform of blob masks of the same look (blobs a fixed share of
// the side) at three sides; items are texels.
void BM_SignedEdtSizes(benchmark::State& state) {
  const auto side = std::size_t(state.range(0));
  std::mt19937 rng{std::uint32_t(side)};
  const auto mask = sdf::testing::blob_mask(rng, side, std::max<std::size_t>(side / 43, 2));
  for (auto _ : state) {
    auto field = sdf::signed_edt(mask, side, side);
    benchmark::DoNotOptimize(field.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(side * side));
}
BENCHMARK(BM_SignedEdtSizes)
    ->ArgName("side")
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The default SDF texture at three sides (fine grids of 1024², 2048², 4096²); items are fine texels.
void BM_GenerateSdfSizes(benchmark::State& state) {
  const auto side = int(state.range(0));
  const std::vector<std::uint8_t> rgba = side == 1024 ? glyph() : glyph_of(side);
  for (auto _ : state) {
    auto made = vantolin::core::generate_sdf(rgba, side, side, vantolin::core::SdfSettings{});
    if (!made) {
      state.SkipWithError(made.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(made->png.data());
  }
  state.SetItemsProcessed(state.iterations() * 16 * std::int64_t(side) * side);
}
BENCHMARK(BM_GenerateSdfSizes)
    ->ArgName("side")
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
