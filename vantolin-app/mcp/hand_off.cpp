// Sending a tool call over the inbound channel and waiting, timed, on its own reply channel.
#include "vantolin-app/mcp/hand_off.h"

#include <chrono>
#include <utility>

#include "vantolin-app/mcp/tool_error.h"

namespace vantolin::app {

nlohmann::json hand_off_tool_call(const McpContext& context, std::string name, ui::CommandArgs arguments) {
  auto [reply_tx, reply_rx] = ui::make_channel<nlohmann::json>();
  if (!context.calls_tx) return tool_error_result(kAppNotAvailable);
  ToolCall call{std::move(reply_tx), std::move(name), std::move(arguments)};
  if (context.calls_tx->send(std::move(call))) return tool_error_result(kAppNotAvailable);
  if (context.repaint && *context.repaint) (*context.repaint)();

  // The deadline counts from here, after the call went and the repaint was asked for.
  ui::TryReceived<nlohmann::json> got = reply_rx.receive_for(context.reply_timeout);
  if (got.message) return std::move(*got.message);
  if (got.closed) return tool_error_result(kAppNotAvailable);
  return tool_error_result(kTimedOut);
}

}  // namespace vantolin::app
