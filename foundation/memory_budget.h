// What the process may still allocate, the check a reader makes before a large allocation, and
// the words for running out of memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/result.h"

namespace vantolin::core {

// Bytes the process can still allocate now; nothing when it cannot tell.
using MemoryProbe = std::optional<std::uint64_t> (*)();

// The program sets the platform's measure once at start; without one nothing is refused.
void set_memory_probe(MemoryProbe probe);
std::optional<std::uint64_t> free_memory();

// Fails when `bytes` cannot fit in what is free now, in the user's words:
// "16384×16384 needs 3.00 GB of memory; 1.20 GB is free." (`what` is the first part). The need is
// kept for this thread, so that a later out-of-memory failure can still say how much it was.
Result<void> check_memory_for(std::uint64_t bytes, std::string_view what);

// "there is not enough free memory (it needs about 3.00 GB)", the size from this thread's last
// check, or `fallback_bytes` when none was made since `forget_memory_need`.
std::string out_of_memory_reason(std::optional<std::uint64_t> fallback_bytes = std::nullopt);
void forget_memory_need();

}  // namespace vantolin::core
