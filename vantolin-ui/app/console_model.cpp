// The console panel's suggestions, argument hint, history browsing and key actions.
#include "vantolin-ui/app/console_model.h"

#include <algorithm>

#include "foundation/utf8.h"
#include "vantolin-ui/text/help_text.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {
namespace {

// Works out what the console panel shows and does from a ConsoleInput and the command table alone.
// While the input is a single unfinished word, console_suggestions ranks matching commands; once
// white space follows the word, current_command looks it up instead, so the two never both answer.
// apply_console_action recomputes the suggestions on each key and lets them decide whether Up and
// Down move the highlight or browse the history. The selection, the dismissed flag and the history
// cursor live in ConsoleInput between calls, so user edits must be reported through
// console_input_edited.
constexpr std::size_t kMaxSuggestions = 8;

// Where the first Unicode white space of the text begins, or its size.
std::size_t first_space(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Decodes whole characters, so white space of several bytes is recognised and the result falls
    // on a character boundary.
    const core::Utf8Char ch = core::decode_utf8(text, pos);
    if (is_unicode_space(ch.code_point)) return pos;
    pos += ch.length;
  }
  return text.size();
}

// The index must be within the history. The entry is copied into the input, so later edits leave
// the history as it was.
void show_history_entry(ConsoleInput& console, std::size_t index) {
  console.history_cursor = index;
  console.input = console.history[index];
}

}  // namespace

// The result is a view into the caller's text and is valid only while that text is unchanged: "
// export a" gives "export".
std::string_view command_word(std::string_view input) {
  const std::string_view rest = trim_unicode_space_start(input);
  return rest.substr(0, first_space(rest));
}

// "exp" is true; "exp " and a blank line are false. One trailing space is what ends name typing.
bool typing_name(std::string_view input) {
  const std::string_view rest = trim_unicode_space_start(input);
  return !rest.empty() && first_space(rest) == rest.size();
}

std::vector<std::size_t> console_suggestions(const ConsoleInput& console, const std::vector<CommandSpec>& commands) {
  if (console.dismissed || !typing_name(console.input)) return {};
  // Both sides are lowered, so matching ignores case.
  const std::string word = lower_case(command_word(console.input));
  std::vector<std::size_t> starting;
  std::vector<std::size_t> containing;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const std::string name = lower_case(commands[i].name);
    const std::size_t at = name.find(word);
    if (at == std::string::npos) continue;
    (at == 0 ? starting : containing).push_back(i);
  }
  // Each group keeps the table's order. With "reexport" at 0 and "export" at 1, the word "ex"
  // gives {1, 0}. Appending before the cut means names that merely contain the word are dropped
  // first.
  starting.insert(starting.end(), containing.begin(), containing.end());
  if (starting.size() > kMaxSuggestions) starting.resize(kMaxSuggestions);
  return starting;
}

const CommandSpec* current_command(const ConsoleInput& console, const std::vector<CommandSpec>& commands) {
  if (console.dismissed || typing_name(console.input)) return nullptr;
  return find_command(commands, command_word(console.input));
}

// The stored selection can outlive a longer list: 5 with 3 suggestions gives 2. For a count of 0
// the result is not a usable index, so callers check for an empty list first.
std::size_t clamped_selection(const ConsoleInput& console, std::size_t count) {
  return count == 0 ? 0 : std::min(console.selection, count - 1);
}

// The added space makes typing_name false, which closes the suggestion list and lets
// current_command find the command. An index outside the table throws from at().
void complete_with(ConsoleInput& console, const std::vector<CommandSpec>& commands, std::size_t command_index) {
  console.input = commands.at(command_index).name + " ";
  console.selection = 0;
  console.dismissed = false;
}

std::optional<std::string> apply_console_action(ConsoleInput& console, const std::vector<CommandSpec>& commands,
                                                ConsoleAction action) {
  // Taken before the action changes the input, since the indices belong to the text as it stands
  // now.
  const std::vector<std::size_t> suggestions = console_suggestions(console, commands);
  const std::size_t selected = clamped_selection(console, suggestions.size());
  switch (action) {
    case ConsoleAction::Up:
      if (!suggestions.empty()) {
        console.selection = selected == 0 ? 0 : selected - 1;
      } else if (!console.history.empty()) {
        if (!console.history_cursor) {
          // The typed line is kept only on the first step into the history; later steps would
          // overwrite it with a history entry. The moved-from input is refilled at once by the
          // next call.
          console.saved_input = std::move(console.input);
          show_history_entry(console, console.history.size() - 1);
        } else {
          show_history_entry(console, *console.history_cursor == 0 ? 0 : *console.history_cursor - 1);
        }
      }
      return std::nullopt;
    case ConsoleAction::Down:
      if (!suggestions.empty()) {
        console.selection = std::min(selected + 1, suggestions.size() - 1);
      } else if (console.history_cursor) {
        // With 3 entries, Down at cursor 1 shows entry 2; Down at 2 finds no entry 3, so browsing
        // ends and the saved line returns.
        if (*console.history_cursor + 1 < console.history.size()) {
          show_history_entry(console, *console.history_cursor + 1);
        } else {
          console.history_cursor.reset();
          console.input = std::move(console.saved_input);
          console.saved_input.clear();
        }
      }
      return std::nullopt;
    case ConsoleAction::Complete:
      if (!suggestions.empty()) complete_with(console, commands, suggestions[selected]);
      return std::nullopt;
    case ConsoleAction::Submit: {
      // Enter on an unfinished name completes it and submits nothing: "exp" becomes "export ", and
      // the next Enter submits "export". The comparison is exact, so "EXPORT" is completed first
      // too.
      if (!suggestions.empty() && commands[suggestions[selected]].name != command_word(console.input)) {
        complete_with(console, commands, suggestions[selected]);
        return std::nullopt;
      }
      // An owned copy, because the input it is trimmed from is cleared below.
      std::string line(trim_unicode_space(console.input));
      if (line.empty()) return std::nullopt;
      // Only a repeat of the newest entry is skipped; "help", "list", "help" stays three entries.
      if (console.history.empty() || console.history.back() != line) console.history.push_back(line);
      console.input.clear();
      console.saved_input.clear();
      console.history_cursor.reset();
      console.selection = 0;
      console.dismissed = false;
      return line;
    }
    case ConsoleAction::Dismiss:
      // The flag is set only when a list or a hint could be showing, and it holds until an edit, a
      // completion or a submit clears it.
      if (!suggestions.empty() || current_command(console, commands) != nullptr) console.dismissed = true;
      return std::nullopt;
  }
  return std::nullopt;
}

// Ends browsing, so a recalled line that is edited becomes the line being typed: the next step
// into the history saves it and starts from the newest entry.
void console_input_edited(ConsoleInput& console) {
  console.history_cursor.reset();
  console.selection = 0;
  console.dismissed = false;
}

std::string suggestion_row(const CommandSpec& command) { return usage_line(command) + "  " + command.description; }

// An optional argument "mode" with choices "a" and "b" starts its row with "mode  a|b?".
std::string argument_hint_line(const ArgSpec& arg) {
  std::string kind;
  if (arg.kind.type == ArgKind::Type::Choices) {
    for (std::size_t i = 0; i < arg.kind.choices.size(); ++i) {
      if (i > 0) kind += '|';
      kind += arg.kind.choices[i];
    }
  } else {
    kind = std::string(kind_word(arg.kind));
  }
  return arg.name + "  " + kind + (arg.required ? "" : "?") + "  " + arg.description;
}

std::string error_count_text(std::size_t count) { return std::to_string(count) + " error" + (count == 1 ? "" : "s"); }

}  // namespace vantolin::ui
