// The Images workspace's seam: its frame update, busy test, opener, save and folder answers and panels.
#pragma once

#include "vantolin-ui/records/workspace_seam.h"

namespace vantolin::ui {

WorkspaceSeam images_seam();

}  // namespace vantolin::ui
