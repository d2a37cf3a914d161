// The image commands: their table rows and the handlers of the image list and palette families.
#pragma once

#include <optional>
#include <vector>

#include "vantolin-ui/records/records.h"
#include "vantolin-ui/records/workspace_seam.h"

namespace vantolin::ui {

struct EncodedAnswer;
struct ImagesWorkspace;

// Removes and returns the answer filed for this encode request; none while pending or unknown.
std::optional<EncodedAnswer> take_encode_result(ImagesWorkspace& images, std::uint64_t request);

// Every image command family that has its handlers, in table order: the image list commands,
// the stage settings commands, the palette commands, the view commands, the capture and the
// exports, then the channel commands.
std::vector<CommandSpec> register_image_commands();
// The Sheets workspace's family: the sheet and split commands; sheet.mode shows `tab`, its own.
std::vector<CommandSpec> sheet_commands(Workspace tab);
// The EnvMaps workspace's family: the environment-map commands.
std::vector<CommandSpec> envmap_commands();

// A described setting's number argument: its name, and its words with the name for "{}".
ArgSpec setting_number_spec(const core::NumberField& field);

CommandOutcome image_import_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome image_list_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome image_info_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome image_select_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome image_remove_command(App& app, Host& host, const CommandArgs& args);

CommandOutcome resize_get_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome resize_set_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome crop_get_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome crop_set_command(App& app, Host& host, const CommandArgs& args);

CommandOutcome adjust_get_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome adjust_set_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome alpha_set_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome alpha_get_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome dither_get_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome dither_set_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome output_set_command(App& app, Host& host, const CommandArgs& args);

CommandOutcome palette_get_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome palette_list_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome palette_set_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome palette_weight_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome palette_saturate_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome palette_lock_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome palette_fixed_command(App& app, Host& host, const CommandArgs& args);

CommandOutcome view_get_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome view_split_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome view_zoom_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome view_fit_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome view_actual_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome view_mode_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome view_background_command(App& app, Host& host, const CommandArgs& args);

CommandOutcome capture_region_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome export_save_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome export_png_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome export_zorb_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome export_all_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome zorb_check_command(App& app, Host& host, const CommandArgs& args);

CommandOutcome channels_get_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome channels_set_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome image_split_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome image_combine_command(App& app, Host& host, const CommandArgs& args);

CommandOutcome sheet_set_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome sheet_include_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome sheet_info_command(App& app, Host& host, const CommandArgs& args);
// Sets the mode; its row also shows the family's tab.
CommandOutcome sheet_mode_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome split_set_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome split_info_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome split_run_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome sheet_send_command(App& app, Host& host, const CommandArgs& args);

CommandOutcome env_set_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome env_info_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome env_save_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome env_send_command(App& app, Host& host, const CommandArgs& args);

}  // namespace vantolin::ui
