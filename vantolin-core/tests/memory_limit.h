// Running a piece of a test in a child process whose address space is limited, to see how code
// copes when an allocation fails.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

namespace vantolin::core::testing {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// True when `check` returns true in a child limited to `bytes` of address space. The sanitizers
// reserve far more than that for themselves, so sanitized builds do not run it and pass.
template <class Check>
bool passes_with_memory_limit(uint64_t bytes, Check check) {
  if (kSanitized) return true;
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_AS, &limit);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vantolin::core::testing
