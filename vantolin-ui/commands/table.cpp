// Gathering the command families into the registry.
#include "vantolin-ui/commands/table.h"

#include <algorithm>
#include <string_view>

#include "vantolin-ui/commands/anim_commands.h"
#include "vantolin-ui/commands/app_commands.h"
#include "vantolin-ui/commands/batch_recipe_commands.h"
#include "vantolin-ui/commands/console_commands.h"
#include "vantolin-ui/commands/image_commands.h"
#include "vantolin-ui/commands/model_commands.h"
#include "vantolin-ui/commands/profile_commands.h"
#include "vantolin-ui/commands/scene_commands.h"
#include "vantolin-ui/commands/scene_file_commands.h"
#include "vantolin-ui/commands/scene_pack_commands.h"
#include "vantolin-ui/commands/sdf_commands.h"
#include "vantolin-ui/commands/viewer_commands.h"

namespace vantolin::ui {

namespace {

void append(std::vector<CommandSpec>& table, std::vector<CommandSpec> family) {
  for (CommandSpec& command : family) table.push_back(std::move(command));
}

}  // namespace

std::vector<CommandSpec> build_command_table() {
  std::vector<CommandSpec> table;
  append(table, console_commands());
  append(table, app_commands());
  append(table, register_image_commands());
  append(table, profile_commands());
  append(table, batch_recipe_commands());

  // The model and mesh rows, then those of the model files and of the 3D view.
  std::vector<CommandSpec> models = model_commands();
  append(models, model_file_commands());
  append(models, viewer_commands());
  append(table, std::move(models));
  append(table, add_anim_commands());

  append(table, scene_commands());
  append(table, scene_pack_commands());
  append(table, scene_file_commands());
  append(table, sdf_commands());

  // Byte order; a name that begins another comes first.
  std::stable_sort(table.begin(), table.end(), [](const CommandSpec& a, const CommandSpec& b) {
    return std::string_view(a.name) < std::string_view(b.name);
  });
  return table;
}

}  // namespace vantolin::ui
