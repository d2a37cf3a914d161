// The user-interface side of the bridge: draining tool calls and answering them when done.
#include "vantolin-app/mcp/server.h"

#include <utility>

#include "vantolin-ui/commands/registry/describe.h"

namespace vantolin::app {

void McpServer::add_pending(std::uint64_t id, ReplySender reply) { pending_.insert_or_assign(id, std::move(reply)); }

std::vector<ToolCall> drain_tool_calls(McpServer& server) {
  std::vector<ToolCall> calls;
  for (;;) {
    ui::TryReceived<ToolCall> got = server.calls_rx_.try_receive();
    if (!got.message) break;
    calls.push_back(std::move(*got.message));
  }
  return calls;
}

void deliver_tool_results(McpServer& server, std::vector<ui::CommandResult> results) {
  for (ui::CommandResult& result : results) {
    auto found = server.pending_.find(result.id);
    if (found == server.pending_.end()) continue;
    ReplySender reply = std::move(found->second);
    server.pending_.erase(found);
    // A request that stopped waiting has gone; the answer is dropped with it.
    (void)reply.send(ui::tool_result_json(result.output));
  }
}

}  // namespace vantolin::app
