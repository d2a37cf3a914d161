// Command lines: splitting into words and turning words into a command's arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-ui/records/records.h"

namespace vantolin::ui {

// Words separated by JavaScript white space; single or double quotes keep spaces inside a word.
std::vector<std::string> split_command_line(std::string_view line);

// The words after the command name, as the command's arguments.
core::Result<CommandArgs> parse_command_args(const CommandSpec& spec, const std::vector<std::string>& words);

// One word as a JSON value of the argument's kind.
core::Result<nlohmann::json> parse_arg_value(const ArgSpec& arg, std::string_view word);

}  // namespace vantolin::ui
