// The SDF commands: sdf.set, sdf.info, sdf.save and sdf.preview.
#pragma once

#include <vector>

#include "vantolin-ui/records/records.h"

namespace vantolin::ui {

// Their rows, in this order.
std::vector<CommandSpec> sdf_commands();

CommandOutcome sdf_set_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome sdf_info_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome sdf_save_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome sdf_preview_command(App& app, Host& host, const CommandArgs& args);

}  // namespace vantolin::ui
