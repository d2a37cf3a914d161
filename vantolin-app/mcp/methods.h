// The four MCP methods: ping, initialize, tools/list and tools/call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "vantolin-app/mcp/context.h"

namespace vantolin::app {

// A result, or (when both result fields are empty) an error with its code and message.
struct MethodOutcome {
  std::optional<nlohmann::json> result;
  // A result kept ready as compact text (the tool list), which outlives the request.
  const std::string* result_text = nullptr;
  std::int64_t code = 0;
  std::string message;

  bool is_result() const { return result || result_text; }
};

MethodOutcome handle_mcp_method(const McpContext& context, const std::string& method, const nlohmann::json* params);

}  // namespace vantolin::app
