// Answering the MCP methods; tools/call validates its arguments and crosses the bridge.
#include "vantolin-app/mcp/methods.h"

#include <utility>

#include "vantolin-app/mcp/arguments.h"
#include "vantolin-app/mcp/hand_off.h"
#include "vantolin-app/mcp/instructions.h"
#include "vantolin-app/mcp/messages.h"
#include "vantolin-app/mcp/protocol_versions.h"
#include "vantolin-app/mcp/tool_error.h"

namespace vantolin::app {

namespace {

// Turns one MCP method name and its params into a MethodOutcome. handle_mcp_method picks the
// branch, and initialize and call_tool check the shape of params before they use the context.
// Failures take two forms: badly shaped params or an unknown method become an error with a code,
// while a problem with a named tool or its arguments becomes a result that carries the tool error.
// Only arguments that pass the check reach hand_off_tool_call.
MethodOutcome result(nlohmann::json value) { return MethodOutcome{std::move(value), nullptr, 0, {}}; }
MethodOutcome error(std::int64_t code, std::string message) {
  return MethodOutcome{std::nullopt, nullptr, code, std::move(message)};
}

MethodOutcome initialize(const McpContext& context, const nlohmann::json* params) {
  std::optional<std::string> requested = check_initialize_params(params);
  if (!requested) {
    return error(-32603, "Invalid initialize request: params needs protocolVersion, capabilities and clientInfo");
  }
  // A version outside the list is no error: the client is offered the first supported one instead.
  // "2024-11-05" is echoed back, while "2023-01-01" is answered with "2025-11-25".
  const std::string version = is_supported_version(*requested) ? *requested : std::string(kSupportedVersions[0]);
  nlohmann::json answer = nlohmann::json::object();
  answer["protocolVersion"] = version;
  answer["capabilities"] = {{"tools", {{"listChanged", true}}}};
  answer["serverInfo"] = {{"name", "vantolin"}, {"version", context.tools ? context.tools->server_version : ""}};
  answer["instructions"] = std::string(kInstructions);
  return result(std::move(answer));
}

MethodOutcome call_tool(const McpContext& context, const nlohmann::json* params) {
  constexpr const char* kBadParams = "Invalid tools/call request: params.name must be a string";
  if (params == nullptr || !params->is_object()) return error(-32603, kBadParams);
  const auto name_it = params->find("name");
  if (name_it == params->end() || !name_it->is_string()) return error(-32603, kBadParams);
  const std::string& name = name_it->get_ref<const std::string&>();
  // Stands in for absent arguments, so that a missing member and an explicit null take the same
  // path. Being static, it gives the reference below something lasting to bind to.
  static const nlohmann::json kNone = nullptr;
  const auto args_it = params->find("arguments");
  const nlohmann::json& arguments = args_it == params->end() ? kNone : *args_it;
  if (!arguments.is_null() && !arguments.is_object()) {
    return result(tool_error_result("MCP error -32602: Input validation error: Invalid arguments for tool " + name +
                                    ": Invalid input: expected object, received " + json_type_name(arguments)));
  }
  const ToolEntry* entry = context.tools ? context.tools->find(name) : nullptr;
  if (entry == nullptr) return result(tool_error_result("MCP error -32602: Tool " + name + " not found"));

  CheckedArguments checked = check_tool_arguments(*entry, arguments);
  // All problems in the list go into one answer, one per line. The newline is added before each
  // but the first, so the text does not end with one.
  if (!checked.problems.empty()) {
    std::string problems;
    for (const std::string& problem : checked.problems) {
      if (!problems.empty()) problems += "\n";
      problems += problem;
    }
    return result(tool_error_result("MCP error -32602: Input validation error: Invalid arguments for tool " + name +
                                    ": " + problems));
  }
  return result(hand_off_tool_call(context, entry->command, std::move(checked.args)));
}

}  // namespace

MethodOutcome handle_mcp_method(const McpContext& context, const std::string& method, const nlohmann::json* params) {
  if (method == "ping") return result(nlohmann::json::object());
  if (method == "initialize") return initialize(context, params);
  if (method == "tools/list") {
    if (!context.tools) return result(nlohmann::json::object());
    // Points at the catalog's own text instead of copying it, so the outcome must not be used
    // after the catalog is gone.
    return MethodOutcome{std::nullopt, &context.tools->list_text, 0, {}};
  }
  if (method == "tools/call") return call_tool(context, params);
  return error(-32601, "Method not found");
}

}  // namespace vantolin::app
