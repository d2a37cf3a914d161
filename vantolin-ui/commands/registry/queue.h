// The command queue: queueing calls from the console, the script and MCP, running them in order.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "vantolin-ui/records/records.h"

namespace vantolin::ui {

// An MCP tool call or a script command: checks the arguments against the command's,
// queues it, runs the queue and returns the command id. A bad call finishes failed.
std::uint64_t queue_command_json(App& app, Host& host, std::string_view name, const CommandArgs& args);

// A script line whose words do not fit the command: it finishes failed with "{name}: {message}"
// in its turn, so its answer keeps its place among the others.
std::uint64_t queue_refused_command(App& app, Host& host, std::string_view name, std::string_view message);

// A console line: the same, with its output written to the log.
std::uint64_t submit_console_line(App& app, Host& host, std::string_view line);

// Runs the queue as far as it can go now: a pending continuation holds back every later command.
void run_command_queue(App& app, Host& host);

// Removes every finished result, oldest first.
std::vector<CommandResult> take_finished_commands(App& app);

}  // namespace vantolin::ui
