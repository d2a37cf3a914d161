// The peak of a 4096 × 2048 float image beside numpy's nanmax over the same colour channels, in one run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "benchmarks/scratch_dir.h"
#include "vantolin-ui/images/hdr_peak.h"

namespace {

using namespace vantolin;
using Clock = std::chrono::steady_clock;

// Both sides take their size from these two constants: sky() fills 4096 × 2048 × 4 = 33,554,432
// floats (128 MiB), and the Python script gets width and height as arguments to reshape the raw
// file.
constexpr std::uint32_t kWide = 4096;
constexpr std::uint32_t kHigh = 2048;

// Takes a copy, so sorting leaves the caller's samples in the order they were measured. With an
// even count it returns the upper of the two middle values: index 50 of 100.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A sky-like float image: values from 0 to about 40, one in a thousand not a number.
const std::shared_ptr<const core::HdrImage>& sky() {
  // Built once, from a fixed seed, so both benchmarks search the very same floats.
  static const std::shared_ptr<const core::HdrImage> image = [] {
    core::HdrImage made{std::vector<float>(std::size_t{kWide} * kHigh * 4), kWide, kHigh};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (std::size_t i = 0; i < made.data.size(); ++i) {
      const float v = value(random);
      // Cubing crowds the values towards dark, as 0.5 becomes 0.125 × 40 = 5, and leaves few near
      // the peak. Alpha stays 1.
      made.data[i] = i % 4 == 3 ? 1.0f : v * v * v * 40.0f;
      // 997 shares no factor with 4, so the NaNs move through all four channels: indices 5, 1002,
      // 1999 and 2996 fall in channels 1, 2, 3 and 0.
      if (i % 997 == 5) made.data[i] = std::nanf("");
    }
    return std::make_shared<const core::HdrImage>(std::move(made));
  }();
  return image;
}

// Filled by BM_HdrPeak4096x2048 and read by the numpy benchmark, which must therefore run second
// to report a ratio.
std::vector<double> g_ours_seconds;

void BM_HdrPeak4096x2048(benchmark::State& state) {
  const core::HdrImage& image = *sky();
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(ui::hdr_peak(image));
    g_ours_seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(BM_HdrPeak4096x2048)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(5);

// numpy's nanmax over the colour channels of the same floats, timed inside Python after they
// are loaded (the interpreter's start is not counted): the median of 20 calls per run.
const char* kNumpyTiming = R"PY(
import sys, time
import numpy as np
a = np.fromfile(sys.argv[1], dtype=np.float32).reshape(int(sys.argv[3]), int(sys.argv[2]), 4)
times = []
for _ in range(20):
    start = time.perf_counter()
    peak = np.nanmax(a[..., :3])
    times.append(time.perf_counter() - start)
times.sort()
print(times[len(times) // 2], float(peak))
)PY";

void BM_NumpyNanmax4096x2048(benchmark::State& state) {
  // Static, so samples gather over the repetitions and the last one reports the median of them
  // all.
  static std::vector<double> numpy_seconds;
  static const vantolin::bench::ScratchDir scratch("vantolin-peak-bench");
  const auto& dir = scratch.path();
  const auto floats = dir / "sky.f32", script = dir / "peak.py";
  if (!std::filesystem::exists(floats)) {
    const core::HdrImage& image = *sky();
    // The temporary stream closes at the end of the statement, so the file is complete before
    // Python opens it.
    std::ofstream(floats, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data.data()), std::streamsize(image.data.size() * sizeof(float)));
    std::ofstream(script) << kNumpyTiming;
  }
  const std::string cmd = "/usr/bin/python3 '" + script.string() + "' '" + floats.string() + "' " +
                          std::to_string(kWide) + " " + std::to_string(kHigh);
  for (auto _ : state) {
    // Stays negative unless the script starts, prints two numbers and exits with 0.
    double seconds = -1;
    double peak = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      if (std::fscanf(p, "%lf %lf", &seconds, &peak) != 2) seconds = -1;
      if (pclose(p) != 0) seconds = -1;
    }
    if (seconds < 0) {
      state.SkipWithError("Debian's python3 with numpy did not run");
      break;
    }
    // Python prints the float32 peak with enough digits to get the same float back, so an exact
    // comparison holds.
    if (static_cast<float>(peak) != ui::hdr_peak(*sky())) {
      state.SkipWithError("numpy found another peak");
      break;
    }
    // Manual time counts only the script's own median, leaving out process start and file loading.
    state.SetIterationTime(seconds);
    numpy_seconds.push_back(seconds);
  }
  if (!g_ours_seconds.empty() && !numpy_seconds.empty())
    state.counters["ours_over_numpy"] = median(g_ours_seconds) / median(numpy_seconds);
}
BENCHMARK(BM_NumpyNanmax4096x2048)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);

}  // namespace
