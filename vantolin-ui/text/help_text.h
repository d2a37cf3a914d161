// The help texts of the registry: usage lines, one command's help, the list of all.
#pragma once

#include <string>
#include <vector>

#include "vantolin-ui/records/records.h"

namespace vantolin::ui {

// "palette.set [target] <size> [--method]" style: required in angle brackets; a target after a
// rest-of-line argument as "[--target]", the way a line can give it.
std::string usage_line(const CommandSpec& command);
// The usage line, the description and one line per argument.
std::string command_help(const CommandSpec& command);
// One line per command, console-only ones included, in registry order.
std::string command_list(const std::vector<CommandSpec>& commands);

}  // namespace vantolin::ui
