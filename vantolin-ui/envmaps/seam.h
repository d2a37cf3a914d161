// The EnvMaps workspace's seam: its save answers and panels.
#pragma once

#include "vantolin-ui/records/workspace_seam.h"

namespace vantolin::ui {

WorkspaceSeam envmaps_seam();

}  // namespace vantolin::ui
