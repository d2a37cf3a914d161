// The memory check before large allocations and the words for running out of memory.
#include "foundation/memory_budget.h"

#include <atomic>

#include "foundation/number_text.h"

namespace vantolin::core {

namespace {

// Keeps one probe for free memory for the whole process and, for each thread, the size last asked
// about. A check stores its need before it compares, so that an allocation failing later on the
// same thread can be reported with that size until it is forgotten.
std::atomic<MemoryProbe> g_probe{nullptr};
thread_local std::optional<std::uint64_t> t_last_need;

}  // namespace

void set_memory_probe(MemoryProbe probe) { g_probe.store(probe); }

std::optional<std::uint64_t> free_memory() {
  const MemoryProbe probe = g_probe.load();
  return probe ? probe() : std::nullopt;
}

Result<void> check_memory_for(std::uint64_t bytes, std::string_view what) {
  t_last_need = bytes;
  const std::optional<std::uint64_t> free = free_memory();
  // A probe that cannot tell lets the request through, and so does a need exactly equal to what is
  // free.
  if (free && bytes > *free) {
    return fail(std::string(what) + " needs " + format_byte_size(bytes) + " of memory; " + format_byte_size(*free) +
                " is free.");
  }
  return ok();
}

std::string out_of_memory_reason(std::optional<std::uint64_t> fallback_bytes) {
  const std::optional<std::uint64_t> need = t_last_need ? t_last_need : fallback_bytes;
  std::string text = "there is not enough free memory";
  if (need) text += " (it needs about " + format_byte_size(*need) + ")";
  return text;
}

void forget_memory_need() { t_last_need.reset(); }

}  // namespace vantolin::core
