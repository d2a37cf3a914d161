// The batch and recipe commands: a folder through a profile (or each file's recipe), and an
// open file's recipe written beside it, written as its folder's, or put back into its settings.
#pragma once

#include <vector>

#include "vantolin-ui/records/records.h"

namespace vantolin::ui {

// The rows of batch.run, recipe.save, recipe.folder and recipe.load, in this order.
std::vector<CommandSpec> batch_recipe_commands();

// Defers; the run handles one file per poll and answers with every line and the summary.
CommandOutcome batch_run_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome recipe_save_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome recipe_folder_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome recipe_load_command(App& app, Host& host, const CommandArgs& args);

}  // namespace vantolin::ui
