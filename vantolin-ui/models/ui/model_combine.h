// The combine panel of the Models inspector: pack or split, their options, and the request it
// stores for the workspace to run after drawing.
#pragma once

#include "vantolin-ui/models/workspace.h"

namespace vantolin::ui {

// "Leave out" with the checkboxes cameras, lights and animations.
void leave_out_row(bool& cameras, bool& lights, bool& animations);

void combine_panel(ModelsWorkspace& models);

}  // namespace vantolin::ui
