// The MCP server: the offered tools, the bridge to the user-interface thread and the switch.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/version.h"
#include "vantolin-app/mcp/catalog.h"
#include "vantolin-app/mcp/context.h"
#include "vantolin-app/mcp/http_server.h"
#include "vantolin-app/mcp/socket_address.h"
#include "vantolin-app/mcp/tool_call.h"
#include "vantolin-core/common/log.h"
#include "vantolin-ui/records/records.h"
#include "vantolin-ui/host/host.h"

namespace vantolin::app {

inline constexpr const char* kServerVersion = VANTOLIN_VERSION;

// Lives on the user-interface thread and is used only there; the menu and the commands
// reach it through its McpControl view.
class McpServer final : public ui::McpControl {
 public:
  // Stopped; nothing listens until it is enabled.
  McpServer(const std::vector<ui::CommandSpec>& commands, SocketAddress address, std::function<void()> repaint);
  McpServer(const McpServer&) = delete;
  McpServer& operator=(const McpServer&) = delete;
  ~McpServer() override;

  bool is_running() const override { return running_ != nullptr; }
  // Starts or stops the endpoint; each change reports itself in the log and on stderr.
  void set_enabled(bool on, core::MessageLog& log) override;
  std::string connect_command() const override;

  // The call waiting for command `id`; a reply end already there is dropped.
  void add_pending(std::uint64_t id, ReplySender reply);
  std::size_t pending_count() const { return pending_.size(); }

  // What a server start hands its request threads: the inbound channel, the time-out,
  // the catalog and the repaint callback.
  McpContext request_context() const { return McpContext{calls_tx_, reply_timeout_, tools_, repaint_}; }

  // How long a request waits for the user-interface thread; 120 seconds unless changed.
  void set_reply_timeout(std::chrono::nanoseconds timeout) { reply_timeout_ = timeout; }

  friend std::vector<ToolCall> drain_tool_calls(McpServer& server);
  friend void deliver_tool_results(McpServer& server, std::vector<ui::CommandResult> results);

 private:
  std::shared_ptr<const ToolCatalog> tools_;
  RepaintCallback repaint_;
  std::unique_ptr<RunningServer> running_;
  CallSender calls_tx_;
  ui::Receiver<ToolCall> calls_rx_;
  std::unordered_map<std::uint64_t, ReplySender> pending_;
  SocketAddress address_;
  std::chrono::nanoseconds reply_timeout_ = std::chrono::seconds(120);
  std::shared_ptr<RequestThreads> requests_ = std::make_shared<RequestThreads>();
};

// Every call waiting on the inbound channel, in sending order, without blocking.
std::vector<ToolCall> drain_tool_calls(McpServer& server);

// Answers the waiting calls among the frame's finished commands; the others are dropped.
void deliver_tool_results(McpServer& server, std::vector<ui::CommandResult> results);

// Writes one status line to stderr as "[mcp] {}" and to the log.
void emit_status_line(core::MessageLog& log, core::LogLevel level, const std::string& text);

}  // namespace vantolin::app
