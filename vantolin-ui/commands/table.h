// The registry: every command family gathered and ordered by name.
#pragma once

#include <vector>

#include "vantolin-ui/app_state/records.h"

namespace vantolin::ui {

// Every command, in ascending byte order of the names.
std::vector<CommandSpec> build_command_table();

}  // namespace vantolin::ui
