// Command lines: splitting into words and turning words into a command's arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-ui/records/records.h"

namespace vantolin::ui {

// One word of a command line, and whether it was written in quotes.
struct CommandWord {
  std::string text;
  bool quoted = false;

  bool operator==(const CommandWord&) const = default;
};

// Words separated by JavaScript white space; single or double quotes keep spaces inside a word.
std::vector<CommandWord> split_command_words(std::string_view line);
// The same words without their quoting.
std::vector<std::string> split_command_line(std::string_view line);

// The words after the command name, as the command's arguments. A rest-of-line argument takes
// every positional word left, except where a later argument could still take one: there a
// quoted word is a value of its own, so "a b" "c" gives the rest a b and the next argument c.
core::Result<CommandArgs> parse_command_words(const CommandSpec& spec, const std::vector<CommandWord>& words);
// Words none of which was quoted.
core::Result<CommandArgs> parse_command_args(const CommandSpec& spec, const std::vector<std::string>& words);

// One word as a JSON value of the argument's kind.
core::Result<nlohmann::json> parse_arg_value(const ArgSpec& arg, std::string_view word);

}  // namespace vantolin::ui
