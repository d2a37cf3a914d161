// The SDF workspace's seam: its save answers, panels and recipe request.
#pragma once

#include "vantolin-ui/records/workspace_seam.h"

namespace vantolin::ui {

WorkspaceSeam sdf_seam();

}  // namespace vantolin::ui
