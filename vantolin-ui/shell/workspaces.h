// The built-in workspaces: the shell lists them and builds the command table from them.
#pragma once

#include <vector>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/records/workspace_seam.h"

namespace vantolin::ui {

// The built-in workspaces in tab order: the one list of them.
std::vector<WorkspaceSeam> builtin_workspaces();

// This start with these seams and the command table their families and the shell's make.
AppStart start_with_workspaces(AppStart start, std::vector<WorkspaceSeam> seams = builtin_workspaces());

}  // namespace vantolin::ui
