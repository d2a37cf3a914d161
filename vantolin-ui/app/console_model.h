// The console panel's behaviour without a window: suggestions, the argument hint, history and key actions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-ui/records/command_queue.h"

namespace vantolin::ui {

// The panel's input line, its history and the suggestion list's state.
struct ConsoleInput {
  std::string input;
  std::vector<std::string> history;
  std::optional<std::size_t> history_cursor;  // the history entry shown while browsing
  std::string saved_input;                    // the line typed before browsing began
  std::size_t selection = 0;
  bool dismissed = false;
  std::string shown;  // the text the field showed when last drawn
  float height = 0;   // the panel's height as last drawn, in points
};

enum class ConsoleAction { Up, Down, Complete, Submit, Dismiss };

// The input up to its first white space, leading white space skipped.
std::string_view command_word(std::string_view input);
// The input is a command name still being typed: not empty and without white space after its start.
bool typing_name(std::string_view input);

// Indices into the registry: names beginning with the word first, then those containing it; at most 8.
std::vector<std::size_t> console_suggestions(const ConsoleInput& console, const std::vector<CommandSpec>& commands);
// The command named exactly by the word, once its name is complete.
const CommandSpec* current_command(const ConsoleInput& console, const std::vector<CommandSpec>& commands);
// The highlighted suggestion, clamped to the count.
std::size_t clamped_selection(const ConsoleInput& console, std::size_t count);

// Applies one key action; gives the line to submit, if any.
std::optional<std::string> apply_console_action(ConsoleInput& console, const std::vector<CommandSpec>& commands,
                                                ConsoleAction action);
// Completes the input with a command's name and one space, as Tab does.
void complete_with(ConsoleInput& console, const std::vector<CommandSpec>& commands, std::size_t command_index);
// Any edit of the input line by the user.
void console_input_edited(ConsoleInput& console);

// Popup rows: "{usage}  {description}" and "{name}  {kind}{?}  {description}".
std::string suggestion_row(const CommandSpec& command);
std::string argument_hint_line(const ArgSpec& arg);
// "1 error", "3 errors".
std::string error_count_text(std::size_t count);

}  // namespace vantolin::ui
