// Creating the MCP server, switching its endpoint on and off, and the status lines it reports.
#include "vantolin-app/mcp/server.h"

#include <cstdio>
#include <utility>
#include <variant>

namespace vantolin::app {

namespace {

std::string endpoint_url(const SocketAddress& address) { return "http://" + address.text() + "/mcp"; }

std::string connect_text(const std::string& url) { return "claude mcp add --transport http vantolin " + url; }

}  // namespace

void emit_status_line(core::MessageLog& log, core::LogLevel level, const std::string& text) {
  // A failed write to stderr is ignored; the log still gets the line.
  std::fprintf(stderr, "[mcp] %s\n", text.c_str());
  std::fflush(stderr);
  log.push(level, text);
}

McpServer::McpServer(const std::vector<ui::CommandSpec>& commands, SocketAddress address, std::function<void()> repaint)
    : tools_(std::make_shared<const ToolCatalog>(build_tool_catalog(commands, kServerVersion))),
      repaint_(std::make_shared<const std::function<void()>>(std::move(repaint))),
      address_(std::move(address)) {
  auto [tx, rx] = ui::make_channel<ToolCall>();
  calls_tx_ = std::make_shared<ui::Sender<ToolCall>>(std::move(tx));
  calls_rx_ = std::move(rx);
}

McpServer::~McpServer() {
  // Request threads may still hold the catalog and the callback; they keep their own references.
  tools_.reset();
  repaint_.reset();
  running_.reset();
  calls_tx_.reset();
  calls_rx_ = ui::Receiver<ToolCall>();
  // Waiting request threads see their reply ends go and answer "App window not available.".
  pending_.clear();
  // They get a moment to write those answers before the program exits under them.
  requests_->wait_idle(std::chrono::seconds(1));
}

void McpServer::set_enabled(bool on, core::MessageLog& log) {
  if (on == is_running()) return;
  if (!on) {
    running_.reset();
    emit_status_line(log, core::LogLevel::Info, "MCP server stopped.");
    return;
  }
  auto started = start_http_server(address_, tools_, calls_tx_, repaint_, reply_timeout_, requests_);
  if (auto* error = std::get_if<StartError>(&started)) {
    if (error->address_in_use) {
      emit_status_line(log, core::LogLevel::Error,
                       "MCP server error: " + address_.text() +
                           " is already in use \xE2\x80\x94 a Vantolin 1.x still "
                           "serving on " +
                           std::to_string(address_.port) + ", or another Vantolin with its server on.");
    } else {
      emit_status_line(log, core::LogLevel::Error, "MCP server error: " + error->text);
    }
    return;
  }
  running_ = std::move(std::get<std::unique_ptr<RunningServer>>(started));
  const std::string url = endpoint_url(running_->bound_address());
  emit_status_line(log, core::LogLevel::Info, "MCP server listening at " + url);
  emit_status_line(log, core::LogLevel::Info, "Connect Claude Code:  " + connect_text(url));
}

std::string McpServer::connect_command() const {
  return connect_text(endpoint_url(running_ ? running_->bound_address() : address_));
}

}  // namespace vantolin::app
