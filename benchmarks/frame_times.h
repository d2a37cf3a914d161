// Frame-time helpers the benchmarks share: a clock, percentiles and the p50/p95/max counters.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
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
inline void frame_time_counters(benchmark::State& state, const std::vector<double>& ms,
                                const std::string& prefix = "") {
  state.counters[prefix + "p50_ms"] = percentile(ms, 0.5);
  state.counters[prefix + "p95_ms"] = percentile(ms, 0.95);
  state.counters[prefix + "max_ms"] = percentile(ms, 1.0);
}

// Processor time on `clock` in ms: CLOCK_PROCESS_CPUTIME_ID for every thread, CLOCK_THREAD_CPUTIME_ID
// for the calling one.
inline double cpu_ms(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Processor time per frame of every thread and of the GL context's own, their medians as "work_ms"
// and "context_ms". On a loaded machine wall time mostly says how long llvmpipe's threads waited for
// a core; the context's thread runs the vertex stage and bins every triangle by itself, so a frame
// can never be shorter than its share.
class FrameWork {
 public:
  void begin() {
    all_ = cpu_ms(CLOCK_PROCESS_CPUTIME_ID);
    own_ = cpu_ms(CLOCK_THREAD_CPUTIME_ID);
  }
  void end() {
    work_.push_back(cpu_ms(CLOCK_PROCESS_CPUTIME_ID) - all_);
    context_.push_back(cpu_ms(CLOCK_THREAD_CPUTIME_ID) - own_);
  }
  void counters(benchmark::State& state) const {
    state.counters["work_ms"] = percentile(work_, 0.5);
    state.counters["context_ms"] = percentile(context_, 0.5);
  }

 private:
  double all_ = 0, own_ = 0;
  std::vector<double> work_, context_;
};

}  // namespace vantolin::bench
