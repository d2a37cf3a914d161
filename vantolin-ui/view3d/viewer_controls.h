// The compare viewer's row of controls, shared by the Models and Animations top bars: render
// mode, shader and filtering, swipe or toggle, and the camera presets.
#pragma once

#include "vantolin-ui/view3d/viewer_state.h"
#include "vantolin-ui/widgets/row_flow.h"

namespace vantolin::ui {

// Flows onto `flow`'s row, or one beside the other when it is null. The two ids name the combos;
// the camera presets frame `reach`.
void viewer_controls_row(const char* shader_id, const char* filtering_id, ViewerState& viewer, RowFlow* flow,
                         const CameraReach& reach = {});

}  // namespace vantolin::ui
