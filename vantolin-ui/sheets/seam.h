// The Sheets workspace's seam: its panels.
#pragma once

#include "vantolin-ui/records/workspace_seam.h"

namespace vantolin::ui {

WorkspaceSeam sheets_seam();

}  // namespace vantolin::ui
