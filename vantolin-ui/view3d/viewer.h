// What the application keeps of the 3D viewer: viewer and draw-resource ids and the capture queue.
#pragma once

#include <cstdint>

#include "vantolin-ui/view3d/capture.h"
#include "vantolin-ui/view3d/viewer_state.h"

namespace vantolin::ui {

// The next value of the one program-wide counter that keys each viewer's GPU resources.
std::uint64_t next_viewer_id();

// The next value of the program-wide draw-resource counter (from 1): the ids of draw meshes and
// the keys of textures decoded from models, never reused.
std::uint64_t next_draw_resource_id();

}  // namespace vantolin::ui
