// The tool error result, made the way every failed command output is described.
#include "vantolin-app/mcp/tool_error.h"

#include <utility>

#include "vantolin-ui/commands/registry/describe.h"

namespace vantolin::app {

nlohmann::json tool_error_result(std::string message) {
  ui::CommandOutput output;
  output.text = std::move(message);
  output.ok = false;
  return ui::tool_result_json(output);
}

}  // namespace vantolin::app
