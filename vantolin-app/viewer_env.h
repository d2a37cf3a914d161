// The start-up settings of a before/after 3D viewer: shader, filtering, render mode, camera,
// compare mode and divider, each left as it is when unset or not understood.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "vantolin-ui/view3d/viewer_state.h"

namespace vantolin::app {

using EnvReader = std::function<std::optional<std::string>(const char* name)>;

// Reads VANTOLIN_SHADER, VANTOLIN_FILTERING, VANTOLIN_MODELS_MODE, VANTOLIN_CAMERA,
// VANTOLIN_COMPARE and VANTOLIN_SPLIT in that order; `read` defaults to the environment as text.
void apply_viewer_env(ui::ViewerState& viewer, const EnvReader& read = {});

}  // namespace vantolin::app
