// The tools/call result of a call that failed before or instead of running its command.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace vantolin::app {

// {"content": [{"type": "text", "text": message}], "isError": true}
nlohmann::json tool_error_result(std::string message);

}  // namespace vantolin::app
