// The Scenes workspace's seam: its scene clock, busy test, playback, opener and answers.
#pragma once

#include "vantolin-ui/records/workspace_seam.h"

namespace vantolin::ui {

WorkspaceSeam scenes_seam();

}  // namespace vantolin::ui
