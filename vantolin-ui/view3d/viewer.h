// What the application keeps of the 3D viewer: viewer and draw-resource ids, the On model view and the capture queue.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace vantolin::ui {

// The next value of the one program-wide counter that keys each viewer's GPU resources.
std::uint64_t next_viewer_id();

// The next value of the program-wide draw-resource counter (from 1): the ids of draw meshes and
// the keys of textures decoded from models, never reused.
std::uint64_t next_draw_resource_id();

// The On model view of Images: the selected image shown on the model or scene using it.
struct OnModelView {
  OnModelView();
  bool enabled = false;
  std::uint64_t viewer_id = 0;
};

// How a 3D viewer draws its model.
enum class Shading : std::uint8_t { Shaded, Unlit, Wireframe, Overlay };

// What the view commands read and write of one 3D viewer.
struct ViewerState {
  float split = 0.5f;           // the before/after divider, kept in 0.02 ..= 0.98
  bool toggle_compare = false;  // false: swipe with a divider; true: hold H for before
  bool grey = false;            // the neutral-grey material in place of the model's own
  Shading shading = Shading::Shaded;
};

// Capture jobs and their results, shared with command continuations and the paint callback.
struct CaptureQueue {
  std::mutex mutex;
  std::uint64_t next_id = 1;
};

}  // namespace vantolin::ui
