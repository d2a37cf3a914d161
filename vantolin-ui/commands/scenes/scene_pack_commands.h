// The Scenes commands for packing, parts and splitting, and for keys, reduction and playback.
#pragma once

#include <vector>

#include "vantolin-ui/records/records.h"

namespace vantolin::ui {

// scene.keys, scene.reduce, scene.play, scene.pack, scene.parts and scene.split, in that order.
std::vector<CommandSpec> scene_pack_commands();

CommandOutcome scene_keys_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome scene_reduce_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome scene_play_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome scene_pack_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome scene_parts_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome scene_split_command(App& app, Host& host, const CommandArgs& args);

}  // namespace vantolin::ui
