// Frame-time helpers the benchmarks share: a clock, percentiles and the p50/p95/max counters.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace vantolin::bench {

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The value at `share` (0..1) of the sorted values; 0 for none.
inline double percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5)];
}

// The frame times' median, 95th percentile and worst as "{prefix}p50_ms", "{prefix}p95_ms" and
// "{prefix}max_ms".
inline void frame_time_counters(benchmark::State& state, const std::vector<double>& ms, const std::string& prefix = "") {
  state.counters[prefix + "p50_ms"] = percentile(ms, 0.5);
  state.counters[prefix + "p95_ms"] = percentile(ms, 0.95);
  state.counters[prefix + "max_ms"] = percentile(ms, 1.0);
}

}  // namespace vantolin::bench
