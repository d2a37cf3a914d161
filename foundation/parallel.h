// A parallel loop over indices on threads of its own, joined before it returns.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vantolin {

// Calls work(k) for every k below count, on at most max_threads threads (the calling one among
// them); each k is done once, and whatever work throws is thrown here after all have stopped.
template <class Work>
void for_each_index_in_parallel(std::size_t count, const Work& work, std::size_t max_threads = 8) {
  const std::size_t threads = std::min<std::size_t>(
      {count, std::max(1u, std::thread::hardware_concurrency()), std::max<std::size_t>(1, max_threads)});
  if (threads <= 1) {
    for (std::size_t k = 0; k < count; ++k) work(k);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  const auto run = [&] {
    try {
      for (std::size_t k; (k = next.fetch_add(1)) < count;) work(k);
    } catch (...) {
      const std::lock_guard lock(failure_lock);
      if (!failure) failure = std::current_exception();
      next = count;
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t) {
    // Fewer threads when no more can be made: the calling one does the rest.
    try {
      pool.emplace_back(run);
    } catch (const std::system_error&) {
      break;
    }
  }
  run();
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vantolin
