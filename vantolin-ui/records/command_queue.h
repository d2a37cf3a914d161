// The command registry, the queue of calls waiting to run and the finished results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "vantolin-ui/records/records.h"

namespace vantolin::ui {

// A finished result and whether a caller keeps its id and waits for it.
struct FinishedCommand {
  CommandResult result;
  bool awaited = false;
};

struct CommandQueue {
  // Results nobody waits for are kept up to this many.
  static constexpr std::size_t kFinishedCap = 64;

  std::vector<CommandSpec> registry;
  std::deque<QueuedCommand> queue;
  std::deque<FinishedCommand> finished;
  std::uint64_t next_command_id = 1;
  bool running = false;  // a run of the queue is under way (a handler may queue further commands)

  // With the given registry, as it is.
  explicit CommandQueue(std::vector<CommandSpec> registry = {});
};

// The command of exactly this name, or none.
const CommandSpec* find_command(const std::vector<CommandSpec>& commands, std::string_view name);

}  // namespace vantolin::ui
