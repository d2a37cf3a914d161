// Test support for the MCP server: a command table, a stand-in user-interface thread and a raw HTTP client.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantolin-app/mcp/http_server.h"
#include "vantolin-app/mcp/server.h"
#include "vantolin-ui/records/records.h"

namespace vantolin::app::testing_support {

// The port a running server listens on, from the command its users are given to connect.
inline std::uint16_t server_port(const McpServer& server) {
  const std::string text = server.connect_command();
  return static_cast<std::uint16_t>(std::stoi(text.substr(text.rfind(':') + 1)));
}

inline ui::CommandOutcome no_handler(ui::App&, ui::Host&, const ui::CommandArgs&) { return ui::done("unused"); }

inline ui::ArgSpec arg(std::string name, ui::ArgKind kind, bool required, std::string description = "d") {
  ui::ArgSpec spec;
  spec.name = std::move(name);
  spec.kind = std::move(kind);
  spec.required = required;
  spec.description = std::move(description);
  return spec;
}

inline ui::CommandSpec command(std::string name, std::vector<ui::ArgSpec> args, bool console_only = false) {
  ui::CommandSpec spec;
  spec.name = std::move(name);
  spec.description = "About " + spec.name;
  spec.args = std::move(args);
  spec.handler = no_handler;
  spec.console_only = console_only;
  return spec;
}

// app.status, image.resize (width required, mode a|b, sharp flag), console.clear (console-only).
inline std::vector<ui::CommandSpec> sample_table() {
  return {
      command("app.status", {}),
      command("image.resize",
              {arg("width", ui::ArgKind::number(), true), arg("label", ui::ArgKind::string(), true),
               arg("mode", ui::ArgKind::one_of({"a", "b"}), false), arg("sharp", ui::ArgKind::boolean(), false)}),
      command("console.clear", {}, true),
  };
}

inline ui::CommandOutput text_output(std::string text, bool ok = true) {
  ui::CommandOutput output;
  output.text = std::move(text);
  output.ok = ok;
  return output;
}

// Plays the user-interface thread: each frame drains the calls, runs them and answers them.
class FakeFrames {
 public:
  using Runner = std::function<ui::CommandOutput(const std::string& name, const ui::CommandArgs& args)>;

  FakeFrames(McpServer& server, Runner run) : server_(server), run_(std::move(run)) {}

  void frame() {
    std::vector<ui::CommandResult> results;
    for (ToolCall& call : drain_tool_calls(server_)) {
      const std::uint64_t id = next_id_++;
      seen.emplace_back(call.name, call.arguments);
      server_.add_pending(id, std::move(call.reply));
      results.push_back(ui::CommandResult{id, run_(call.name, call.arguments)});
    }
    deliver_tool_results(server_, std::move(results));
  }

  // Runs frames until the future is ready, at most `limit`.
  template <class T>
  T pump(std::future<T>& future, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (future.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
      if (std::chrono::steady_clock::now() > end) break;
      frame();
    }
    return future.get();
  }

  std::vector<std::pair<std::string, ui::CommandArgs>> seen;

 private:
  McpServer& server_;
  Runner run_;
  std::uint64_t next_id_ = 1;
};

struct HttpAnswer {
  int status = 0;                                   // 0 when no answer came
  std::multimap<std::string, std::string> headers;  // names in lower case
  std::string body;

  bool has_header(const std::string& name) const { return headers.count(name) > 0; }
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
  nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
};

// Sends raw request bytes to 127.0.0.1:port and reads the answer until the peer closes
// (or sixty seconds pass without a byte).
HttpAnswer raw_exchange(std::uint16_t port, const std::string& bytes);

// The same, reading only up to the end of the answer's head.
HttpAnswer head_exchange(std::uint16_t port, const std::string& bytes);

// A POST to /mcp with the usual MCP headers plus `extra` header lines ("Name: value\r\n").
HttpAnswer post_mcp(std::uint16_t port, const std::string& body, const std::string& extra = "",
                    const std::string& target = "/mcp");

// The same over a socket pair served by `server` on this thread; the client keeps its side open.
HttpAnswer pair_exchange(ConnectionServer& server, const std::string& bytes);

// A 127.0.0.1 port that was free a moment ago.
std::uint16_t free_port();

}  // namespace vantolin::app::testing_support
