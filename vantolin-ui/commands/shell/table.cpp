// Gathering the command families into the registry.
#include "vantolin-ui/commands/shell/table.h"

#include <algorithm>
#include <string_view>

#include "vantolin-ui/commands/shell/app_commands.h"
#include "vantolin-ui/commands/shell/batch_recipe_commands.h"
#include "vantolin-ui/commands/shell/console_commands.h"
#include "vantolin-ui/commands/shell/profile_commands.h"

namespace vantolin::ui {

namespace {

// Collects the rows of the command families in one vector and sorts it by name, so the order of
// the append calls shows only between equal names. Each family is taken by value and its rows are
// moved out.
void append(std::vector<CommandSpec>& table, std::vector<CommandSpec> family) {
  for (CommandSpec& command : family) table.push_back(std::move(command));
}

}  // namespace

std::vector<CommandSpec> build_command_table(const std::vector<WorkspaceSeam>& seams) {
  std::vector<CommandSpec> table;
  append(table, console_commands());
  append(table, app_commands(seams));
  append(table, profile_commands());
  append(table, batch_recipe_commands());
  // A seam may leave its commands function unset; calling it unchecked would fail, so such a seam
  // adds no rows.
  for (const WorkspaceSeam& seam : seams)
    if (seam.commands) append(table, seam.commands());

  // Byte order; a name that begins another comes first.
  std::stable_sort(table.begin(), table.end(), [](const CommandSpec& a, const CommandSpec& b) {
    return std::string_view(a.name) < std::string_view(b.name);
  });
  return table;
}

}  // namespace vantolin::ui
