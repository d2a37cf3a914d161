// Checking the arguments of a tools/call against the tool's declared arguments.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantolin-app/mcp/catalog.h"

namespace vantolin::app {

// The JSON type name of a value: "null", "boolean", "number", "string", "array", "object".
std::string json_type_name(const nlohmann::json& value);

struct CheckedArguments {
  ui::CommandArgs args = ui::CommandArgs::object();  // the declared arguments that passed
  std::vector<std::string> problems;                 // in declaration order
};

// `arguments` is an object, or null for none. Undeclared members are dropped unlooked-at.
CheckedArguments check_tool_arguments(const ToolEntry& entry, const nlohmann::json& arguments);

}  // namespace vantolin::app
