// The request side of the bridge: hands one tool call to the user-interface thread and waits.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "vantolin-app/mcp/context.h"

namespace vantolin::app {

inline constexpr const char* kAppNotAvailable = "App window not available.";
inline constexpr const char* kTimedOut = "Timed out waiting for the app.";

// The tools/call result: the command's own, or a tool error when the window is gone or
// does not answer within the context's reply time-out.
nlohmann::json hand_off_tool_call(const McpContext& context, std::string name, ui::CommandArgs arguments);

}  // namespace vantolin::app
