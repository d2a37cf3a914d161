// The offered tools: one entry per command that is not console-only, built once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantolin-ui/records/records.h"

namespace vantolin::app {

struct ToolArg {
  std::string name;
  ui::ArgKind kind;
  bool required = false;
};

struct ToolEntry {
  std::string tool_name;  // the registry name with every "." made "_"
  std::string command;    // the registry name
  std::vector<ToolArg> args;
};

struct ToolCatalog {
  std::vector<ToolEntry> entries;
  std::string server_version;
  nlohmann::json list_result;  // the whole tools/list result
  std::string list_text;       // its compact text, which every tools/list answer carries as it is

  const ToolEntry* find(const std::string& tool_name) const;
};

// Nothing for a console-only command.
std::optional<ToolEntry> tool_entry_from_command(const ui::CommandSpec& command);

ToolCatalog build_tool_catalog(const std::vector<ui::CommandSpec>& commands, std::string version);

}  // namespace vantolin::app
