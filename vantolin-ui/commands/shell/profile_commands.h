// The profile commands: list, load, show, save, import, export, rename and delete profiles by
// id or name.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/recipe/profile.h"
#include "vantolin-ui/records/records.h"

namespace vantolin::ui {

// The rows of profile.list, profile.load, profile.show, profile.save, profile.import,
// profile.export, profile.rename and profile.delete, in this order.
std::vector<CommandSpec> profile_commands();

// The id of the one profile the query names: an id byte for byte, else one whole name, else the
// one name it begins (names compared lower-cased).
core::Result<std::string> resolve_profile(std::span<const core::Profile> profiles, std::string_view query);

// The lines of profile.list.
std::string profile_list_text(std::span<const core::Profile> profiles);

// Incoming profiles of a profiles file or recipe: an id already taken (or taken by an earlier
// one of them) is made afresh from the name; none stays built in.
std::vector<core::Profile> fresh_profile_records(std::span<const core::Profile> existing,
                                                 std::vector<core::Profile> incoming);

CommandOutcome profile_list_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome profile_load_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome profile_show_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome profile_save_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome profile_import_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome profile_export_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome profile_rename_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome profile_delete_command(App& app, Host& host, const CommandArgs& args);

}  // namespace vantolin::ui
