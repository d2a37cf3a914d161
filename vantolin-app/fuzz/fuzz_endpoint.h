// The MCP endpoint's context over the program's own tool table, with no window to answer calls,
// for the fuzz targets that send it requests.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "vantolin-app/mcp/catalog.h"
#include "vantolin-app/mcp/endpoint.h"
#include "vantolin-ui/commands/shell/table.h"
#include "vantolin-ui/workers/channel.h"
#include "vantolin-ui/shell/workspaces.h"

namespace vantolin::app::fuzzing {

// JSON-RPC calls an agent sends, as seeds: each body with the one header line it comes with
// ("name: value", empty when none).
struct SeedCall {
  std::string_view body;
  std::string_view header;
};
inline constexpr SeedCall kSeedCalls[] = {
    {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})", ""},
    {R"([{"jsonrpc":"2.0","id":"a","method":"tools/list"},{"jsonrpc":"2.0","method":"notifications/initialized"}])",
     "Mcp-Protocol-Version: 2025-06-18"},
    {R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"app_import","arguments":{"path":"/x.png"}}})",
     ""},
    {R"({"jsonrpc":"2.0","id":3,"method":"ping"})", "Origin: http://localhost:8765"},
};

struct Endpoint {
  vantolin::ui::ChannelEnds<ToolCall> calls = vantolin::ui::make_channel<ToolCall>();
  std::shared_ptr<McpContext> context = std::make_shared<McpContext>();
  Endpoint() {
    context->calls_tx = std::make_shared<vantolin::ui::Sender<ToolCall>>(std::move(calls.sender));
    context->reply_timeout = std::chrono::nanoseconds(0);  // no window answers here
    context->tools = std::make_shared<const ToolCatalog>(
        build_tool_catalog(vantolin::ui::build_command_table(vantolin::ui::builtin_workspaces()), "0"));
    context->repaint = std::make_shared<const std::function<void()>>([] {});
  }
  // Calls that reached the window's channel are let go, as the window would take them.
  void drop_calls() {
    while (calls.receiver.try_receive().message) {
    }
  }
};

}  // namespace vantolin::app::fuzzing
