// The rows and handlers of help, clear and echo.
#include "vantolin-ui/commands/shell/console_commands.h"

#include <string>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/text/help_text.h"

namespace vantolin::ui {

// Builds the rows of three console commands and answers them; each row carries its own handler, so
// the two change together. The strings "command" and "text" in the rows are the keys the handlers
// look up. help reads the registry held in the App, while clear empties the log and echo touches
// nothing but its reply.
std::vector<CommandSpec> console_commands() {
  std::vector<CommandSpec> rows;
  rows.push_back(CommandSpec{"List available commands, or show details for one.",
                             {ArgSpec{"Command to describe.", ArgKind::string(), "command", false, false}},
                             "help",
                             help_command,
                             true});
  rows.push_back(CommandSpec{"Clear the console.", {}, "clear", clear_command, true});
  rows.push_back(CommandSpec{"Print the given text (useful for testing).",
                             {ArgSpec{"Text to print.", ArgKind::string(), "text", false, true}},
                             "echo",
                             echo_command,
                             true});
  return rows;
}

CommandOutcome help_command(App& app, Host&, const CommandArgs& args) {
  const auto wanted = arg_str(args, "command");
  // An empty argument counts as none, so both list the commands instead of failing on the name "".
  if (wanted && !wanted->empty()) {
    const CommandSpec* command = find_command(app.commands.registry, *wanted);
    if (command == nullptr) return failed("Unknown command \"" + std::string(*wanted) + "\".");
    return done(command_help(*command));
  }
  return done(command_list(app.commands.registry));
}

CommandOutcome clear_command(App& app, Host&, const CommandArgs&) {
  app.log.clear();
  return done(std::string());
}

CommandOutcome echo_command(App&, Host&, const CommandArgs& args) {
  // A missing text gives an empty reply, not an error.
  return done(std::string(arg_str(args, "text").value_or("")));
}

}  // namespace vantolin::ui
