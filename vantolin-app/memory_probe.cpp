// The memory the process can still take on Linux, from its limits and the kernel's counts.
#include "vantolin-app/memory_probe.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vantolin::app {

namespace {

// "MemAvailable" and "SwapFree" of /proc/meminfo, in bytes.
std::optional<std::uint64_t> system_available() {
  std::FILE* file = std::fopen("/proc/meminfo", "re");
  if (!file) return std::nullopt;
  std::optional<std::uint64_t> available;
  std::uint64_t swap_free = 0;
  char line[256];
  while (std::fgets(line, sizeof line, file)) {
    unsigned long long kib = 0;
    if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) available = std::uint64_t{kib} * 1024;
    if (std::sscanf(line, "SwapFree: %llu kB", &kib) == 1) swap_free = std::uint64_t{kib} * 1024;
  }
  std::fclose(file);
  if (!available) return std::nullopt;
  return *available + swap_free;
}

// What the address-space limit (ulimit -v) leaves of the process's mapped size.
std::optional<std::uint64_t> address_space_left() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  std::FILE* file = std::fopen("/proc/self/statm", "re");
  if (!file) return std::nullopt;
  unsigned long long pages = 0;
  const bool read = std::fscanf(file, "%llu", &pages) == 1;
  std::fclose(file);
  if (!read) return std::nullopt;
  const std::uint64_t mapped = std::uint64_t{pages} * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  return mapped >= limit.rlim_cur ? 0 : std::uint64_t{limit.rlim_cur} - mapped;
}

}  // namespace

std::optional<std::uint64_t> linux_free_memory() {
  const std::optional<std::uint64_t> system = system_available();
  const std::optional<std::uint64_t> left = address_space_left();
  if (system && left) return std::min(*system, *left);
  return system ? system : left;
}

}  // namespace vantolin::app
