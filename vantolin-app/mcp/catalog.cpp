// Building the tool catalog from the command table.
#include "vantolin-app/mcp/catalog.h"

#include <utility>

#include "vantolin-app/mcp/endpoint.h"
#include "vantolin-ui/commands/registry/describe.h"

namespace vantolin::app {

// Compares with the underscore form of the name, not the registry name. The pointer leads into
// entries, so it holds only while that vector is unchanged.
const ToolEntry* ToolCatalog::find(const std::string& tool_name) const {
  for (const ToolEntry& entry : entries) {
    if (entry.tool_name == tool_name) return &entry;
  }
  return nullptr;
}

std::optional<ToolEntry> tool_entry_from_command(const ui::CommandSpec& command) {
  if (command.console_only) return std::nullopt;
  ToolEntry entry;
  entry.command = command.name;
  entry.tool_name = command.name;
  for (char& c : entry.tool_name) {
    if (c == '.') c = '_';
  }
  entry.args.reserve(command.args.size());
  for (const ui::ArgSpec& arg : command.args) entry.args.push_back(ToolArg{arg.name, arg.kind, arg.required});
  return entry;
}

ToolCatalog build_tool_catalog(const std::vector<ui::CommandSpec>& commands, std::string version) {
  ToolCatalog catalog;
  for (const ui::CommandSpec& command : commands) {
    if (auto entry = tool_entry_from_command(command)) catalog.entries.push_back(std::move(*entry));
  }
  catalog.server_version = std::move(version);
  // Made from the full command list, not from the entries filtered above.
  catalog.list_result = ui::tools_list_json(commands);
  // Has to follow the line above, whose result it serialises. The text is made once here, so list
  // answers need not dump the JSON again.
  catalog.list_text = compact_json(catalog.list_result);
  return catalog;
}

}  // namespace vantolin::app
