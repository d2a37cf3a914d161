// The program-wide viewer counter and the On model view's start state.
#include "vantolin-ui/view3d/viewer.h"

#include <atomic>

namespace vantolin::ui {

std::uint64_t next_viewer_id() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

OnModelView::OnModelView() : viewer_id(next_viewer_id()) {}

}  // namespace vantolin::ui
