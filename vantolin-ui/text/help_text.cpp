// Usage lines and help texts built from the command records.
#include "vantolin-ui/text/help_text.h"

namespace vantolin::ui {

// Turns command records into help text. Both the single command's help and the list start from the
// usage line built here, so the order of the arguments in the record is the order shown.
std::string usage_line(const CommandSpec& command) {
  std::string line = command.name;
  // After a rest-of-line argument an unquoted line has no word left for the target to take.
  bool after_rest = false;
  for (const ArgSpec& arg : command.args) {
    line += ' ';
    if (arg.required) line += "<" + arg.name + ">";
    else if (arg.name == "target" && !after_rest) line += "[target]";
    else line += "[--" + arg.name + "]";
    // Updated after the argument's own text is chosen, so a rest argument changes only how a later
    // target is shown, not how it is shown itself.
    after_rest = after_rest || arg.rest;
  }
  return line;
}

std::string command_help(const CommandSpec& command) {
  std::string text = usage_line(command);
  text += "\n  " + command.description;
  for (const ArgSpec& arg : command.args) {
    std::string choices;
    if (arg.kind.type == ArgKind::Type::Choices) {
      choices = " (";
      for (std::size_t i = 0; i < arg.kind.choices.size(); ++i) {
        if (i > 0) choices += ", ";
        choices += arg.kind.choices[i];
      }
      choices += ")";
    }
    text += "\n  - " + arg.name + " (" + std::string(kind_word(arg.kind)) + ", " +
            (arg.required ? "required" : "optional") + ")" + choices + ": " + arg.description;
  }
  return text;
}

std::string command_list(const std::vector<CommandSpec>& commands) {
  std::string text;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (i > 0) text += '\n';
    std::string usage = usage_line(commands[i]);
    // Short usages are padded so the descriptions line up. A usage of 34 or more characters stays
    // whole and pushes its description right; without the test the unsigned subtraction would
    // wrap.
    if (usage.size() < 34) usage.append(34 - usage.size(), ' ');
    text += "  " + usage + " " + commands[i].description;
  }
  return text;
}

}  // namespace vantolin::ui
