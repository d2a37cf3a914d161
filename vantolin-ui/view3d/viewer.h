// What the application keeps of the 3D viewer: viewer ids, the On model view and the capture queue.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace vantolin::ui {

// The next value of the one program-wide counter that keys each viewer's GPU resources.
std::uint64_t next_viewer_id();

// The On model view of Images: the selected image shown on the model or scene using it.
struct OnModelView {
  OnModelView();
  bool enabled = false;
  std::uint64_t viewer_id = 0;
};

// Capture jobs and their results, shared with command continuations and the paint callback.
struct CaptureQueue {
  std::mutex mutex;
  std::uint64_t next_id = 1;
};

}  // namespace vantolin::ui
