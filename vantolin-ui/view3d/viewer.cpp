// The program-wide viewer and draw-resource counters.
#include "vantolin-ui/view3d/viewer.h"

#include <atomic>

namespace vantolin::ui {

std::uint64_t next_viewer_id() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

std::uint64_t next_draw_resource_id() {
  static std::atomic<std::uint64_t> counter{1};
  return counter.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace vantolin::ui
