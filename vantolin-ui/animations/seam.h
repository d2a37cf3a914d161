// The Animations workspace's seam: its busy test, playback, opener and answers.
#pragma once

#include "vantolin-ui/records/workspace_seam.h"

namespace vantolin::ui {

WorkspaceSeam animations_seam();

}  // namespace vantolin::ui
