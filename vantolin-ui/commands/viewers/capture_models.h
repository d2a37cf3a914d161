// The models the capture commands draw.
#pragma once

#include "vantolin-ui/view3d/capture.h"

namespace vantolin::ui {

struct App;

// What the viewer of the current tab shows, for the capture commands.
ViewerModels current_viewer_models(App& app);

}  // namespace vantolin::ui
