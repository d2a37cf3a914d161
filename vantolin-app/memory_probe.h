// The memory the process can still take on Linux: what its address-space limit leaves and what
// the system has available, whichever is less.
#pragma once

#include <cstdint>
#include <optional>

namespace vantolin::app {

std::optional<std::uint64_t> linux_free_memory();

}  // namespace vantolin::app
