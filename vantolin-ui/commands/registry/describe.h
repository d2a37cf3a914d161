// The registry described for MCP clients: tool entries with their input schemas, and tool results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantolin-ui/records/records.h"

namespace vantolin::ui {

// {"tools": [...]} over every command not marked console-only, in registry order.
nlohmann::json tools_list_json(const std::vector<CommandSpec>& commands);

// One step over the registry: the tool entry of the next command not marked console-only
// at or after `cursor`, which moves past it; none at the end.
std::optional<nlohmann::json> command_tool_json(const std::vector<CommandSpec>& commands, std::size_t& cursor);

// The tool entry of one command.
nlohmann::json tool_json(const CommandSpec& command);

// The answer of a tools/call.
nlohmann::json tool_result_json(const CommandOutput& output);

std::string base64_encode(const std::vector<std::uint8_t>& bytes);

}  // namespace vantolin::ui
