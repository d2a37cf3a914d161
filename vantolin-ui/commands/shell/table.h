// The registry: every command family gathered and ordered by name.
#pragma once

#include <vector>

#include "vantolin-ui/records/records.h"
#include "vantolin-ui/records/workspace_seam.h"

namespace vantolin::ui {

// Every command: the shell's and each workspace's family, in ascending byte order of the names.
std::vector<CommandSpec> build_command_table(const std::vector<WorkspaceSeam>& seams);

}  // namespace vantolin::ui
