// The console panel's behaviour without a window: suggestions, the argument hint, history and key actions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-ui/commands/console_state.h"

namespace vantolin::ui {

enum class ConsoleAction { Up, Down, Complete, Submit, Dismiss };

// The input up to its first white space, leading white space skipped.
std::string_view command_word(std::string_view input);
// The input is a command name still being typed: not empty and without white space after its start.
bool typing_name(std::string_view input);

// Indices into the registry: names beginning with the word first, then those containing it; at most 8.
std::vector<std::size_t> console_suggestions(const Console& console);
// The command named exactly by the word, once its name is complete.
const CommandSpec* current_command(const Console& console);
// The highlighted suggestion, clamped to the count.
std::size_t clamped_selection(const Console& console, std::size_t count);

// Applies one key action; gives the line to submit, if any.
std::optional<std::string> apply_console_action(Console& console, ConsoleAction action);
// Completes the input with a command's name and one space, as Tab does.
void complete_with(Console& console, std::size_t command_index);
// Any edit of the input line by the user.
void console_input_edited(Console& console);

// Popup rows: "{usage}  {description}" and "{name}  {kind}{?}  {description}".
std::string suggestion_row(const CommandSpec& command);
std::string argument_hint_line(const ArgSpec& arg);
// "1 error", "3 errors".
std::string error_count_text(std::size_t count);

}  // namespace vantolin::ui
