// The command state of the application: the registry, the queue, finished results and the panel's input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-ui/commands/records.h"
#include "vantolin-ui/host.h"

namespace vantolin::ui {

// A finished result and whether a caller keeps its id and waits for it.
struct FinishedCommand {
  CommandResult result;
  bool awaited = false;
};

struct Console {
  // Dialog request ids above this belong to the console.
  static constexpr std::uint64_t kFirstRequestId = 8796093022208ULL;  // 2^43
  // Results nobody waits for are kept up to this many.
  static constexpr std::size_t kFinishedCap = 64;

  std::optional<std::size_t> history_cursor;
  std::string input;
  std::vector<std::string> history;
  std::string saved_input;
  std::size_t selection = 0;
  bool dismissed = false;
  std::vector<CommandSpec> commands;
  std::deque<QueuedCommand> queue;
  std::deque<FinishedCommand> finished;
  std::map<std::uint64_t, DialogReply> dialog_replies;
  std::map<std::uint64_t, std::vector<std::uint8_t>> pending_captures;
  std::uint64_t next_command_id = 1;
  std::uint64_t next_request_id = kFirstRequestId;
  bool awaiting_open = false;
  bool open_answered = false;
  bool running = false;  // a run of the queue is under way (a handler may queue further commands)

  // With the whole command table.
  Console();
  // With the given registry, as it is.
  explicit Console(std::vector<CommandSpec> registry);
};

// The command of exactly this name, or none.
const CommandSpec* find_command(const std::vector<CommandSpec>& commands, std::string_view name);

// Removes and returns the answer filed under this request id.
std::optional<DialogReply> take_dialog_reply(Console& console, std::uint64_t request_id);

}  // namespace vantolin::ui
