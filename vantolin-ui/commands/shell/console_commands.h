// The commands that serve the console itself: help, clear and echo.
#pragma once

#include <vector>

#include "vantolin-ui/records/records.h"

namespace vantolin::ui {

// The rows of help, clear and echo, in this order; all three console-only.
std::vector<CommandSpec> console_commands();

CommandOutcome help_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome clear_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome echo_command(App& app, Host& host, const CommandArgs& args);

}  // namespace vantolin::ui
