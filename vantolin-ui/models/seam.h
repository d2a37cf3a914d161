// The Models workspace's seam: its frame update, busy test, opener and answers.
#pragma once

#include "vantolin-ui/records/workspace_seam.h"

namespace vantolin::ui {

WorkspaceSeam models_seam();

}  // namespace vantolin::ui
