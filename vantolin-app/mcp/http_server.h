// The running HTTP side of the endpoint: the listener, the "mcp-server" thread and its stop.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <variant>

#include "vantolin-app/mcp/context.h"
#include "vantolin-app/mcp/socket_address.h"

namespace vantolin::app {

class McpHttpServer;

// One start of the endpoint. Releasing it stops it.
class RunningServer {
 public:
  RunningServer(SocketAddress bound_address, std::shared_ptr<McpHttpServer> server, std::thread thread,
                std::shared_ptr<std::atomic<bool>> thread_done);
  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;
  ~RunningServer();

  const SocketAddress& bound_address() const { return bound_address_; }
  // True while the "mcp-server" thread still takes connections.
  bool accepting() const { return !thread_done_->load(); }
  void stop();

 private:
  SocketAddress bound_address_;
  std::shared_ptr<McpHttpServer> server_;
  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> thread_done_;
};

struct StartError {
  bool address_in_use = false;
  std::string text;
};

std::variant<std::unique_ptr<RunningServer>, StartError> start_http_server(
    const SocketAddress& address, std::shared_ptr<const ToolCatalog> tools, CallSender calls_tx,
    RepaintCallback repaint, std::chrono::nanoseconds reply_timeout);

}  // namespace vantolin::app
