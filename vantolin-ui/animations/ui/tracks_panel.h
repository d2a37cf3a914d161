// The Animations workspace's bottom panel: what the optimiser did to each track of the
// selected animation.
#pragma once

#include "vantolin-ui/animations/workspace.h"

namespace vantolin::ui {

void tracks_panel(AnimationsWorkspace& animations);

}  // namespace vantolin::ui
