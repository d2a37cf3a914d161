// Building the command queue over the registry, and finding a command by name.
#include "vantolin-ui/records/command_queue.h"

#include <utility>

namespace vantolin::ui {

CommandQueue::CommandQueue(std::vector<CommandSpec> commands) : registry(std::move(commands)) {}

const CommandSpec* find_command(const std::vector<CommandSpec>& commands, std::string_view name) {
  for (const CommandSpec& command : commands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace vantolin::ui
