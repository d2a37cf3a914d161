// Building the console state and reading what continuations wait for.
#include "vantolin-ui/commands/console_state.h"

#include "vantolin-ui/commands/table.h"

namespace vantolin::ui {

// Sets up a Console with the full command table or a given registry, and looks up commands by
// exact name and dialog answers by request id.
Console::Console() : Console(build_command_table()) {}

Console::Console(std::vector<CommandSpec> registry) : commands(std::move(registry)) {}

const CommandSpec* find_command(const std::vector<CommandSpec>& commands, std::string_view name) {
  for (const CommandSpec& command : commands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

std::optional<DialogReply> take_dialog_reply(Console& console, std::uint64_t request_id) {
  const auto it = console.dialog_replies.find(request_id);
  if (it == console.dialog_replies.end()) return std::nullopt;
  // Moved out before the erase, which destroys the stored reply; a second call with the same id
  // then finds nothing.
  DialogReply reply = std::move(it->second);
  console.dialog_replies.erase(it);
  return reply;
}

}  // namespace vantolin::ui
