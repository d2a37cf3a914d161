// The left panel of the Animations workspace: the selected clip's fixes and passes, "Apply to
// all" and the figures of its latest result.
#pragma once

#include "vantolin-ui/animations/workspace.h"

namespace vantolin::ui {

void clip_settings_host(AnimationsWorkspace& animations);

}  // namespace vantolin::ui
