// The commands that write the open scene out or picture it: scene.save, scene.export and scene.capture.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-ui/records/records.h"

namespace vantolin::ui {

// scene.save, scene.export and scene.capture, in that order.
std::vector<CommandSpec> scene_file_commands();

CommandOutcome scene_save(App& app, Host& host, const CommandArgs& args);
CommandOutcome scene_export(App& app, Host& host, const CommandArgs& args);
CommandOutcome scene_capture(App& app, Host& host, const CommandArgs& args);

// The body of scene.export: the export's notes, then the "Exported …" line; each also logged.
core::Result<std::vector<std::string>> scene_export_command(App& app, Host& host, std::string_view path);

}  // namespace vantolin::ui
