// The Animations entries of the top bar: the file actions, the preview's view controls,
// "Bones" and the busy badge.
#pragma once

#include "vantolin-ui/animations/workspace.h"

namespace vantolin::ui {

class RowFlow;

// Without a flow the items are laid side by side.
void animations_view_controls(bool rig_ready, ViewerState& viewer, RowFlow* flow = nullptr,
                              const CameraReach& reach = {});
void animations_menu(AnimationsWorkspace& animations, RowFlow& flow);

}  // namespace vantolin::ui
