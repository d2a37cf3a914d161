// The shared bound on what the requests under way hold.
#include "vantolin-app/mcp/request_memory.h"

namespace vantolin::app {

bool RequestMemory::try_take(std::size_t bytes) {
  std::size_t used = used_.load();
  do {
    if (bytes > capacity_ - used) return false;
  } while (!used_.compare_exchange_weak(used, used + bytes));
  return true;
}

bool MemoryShare::grow(std::size_t bytes) {
  if (pool_ && !pool_->try_take(bytes)) return false;
  held_ += bytes;
  return true;
}

}  // namespace vantolin::app
