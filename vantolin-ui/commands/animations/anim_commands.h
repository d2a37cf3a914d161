// The animation commands: their table rows, the clip resolver and the texts and helpers the
// handlers share.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/settings/animation_settings.h"
#include "vantolin-ui/records/records.h"

namespace vantolin::ui {

struct AnimationsWorkspace;
struct ClipEntry;

// The sixteen anim.* rows, in table order.
std::vector<CommandSpec> add_anim_commands();

// "clip{}" with the id.
std::string clip_id_text(std::uint64_t id);

// Every clip whose name lower-cased equals the text lower-cased, in list order.
std::vector<const ClipEntry*> clips_named(std::span<const ClipEntry> clips, std::string_view text);

// The selection for none or empty, then an id text, a name (when any character is not a digit),
// else a 1-based index.
core::Result<std::uint64_t> resolve_clip(const AnimationsWorkspace& animations, std::optional<std::string_view> text);

// A copy of the clip's settings, or "Clip not found.".
core::Result<core::AnimationOptimizeSettings> clip_settings(std::span<const ClipEntry> clips, std::uint64_t id);

// "passes: …; fixes: …", as anim.optimize, anim.fix and anim.info print it.
std::string clip_settings_summary(const core::AnimationOptimizeSettings& settings);

// A 1-based number when the text is all digits, else the first name equal lower-cased.
std::optional<std::size_t> find_animation(std::span<const std::string> names, std::string_view text);

// "{rig}{ (found)| (chosen)}, {n}% of the bones" for the selected clip's rig; none without one.
std::optional<std::string> rig_in_use_text(const AnimationsWorkspace& animations);

// The size the clip writes when it is ready: its own when its settings leave it unchanged, else
// its result's; none before a result.
std::optional<std::uint64_t> clip_ready_size(const AnimationsWorkspace& animations, const ClipEntry& clip);

// Writes only where no file is; "{} already exists — a command never overwrites" otherwise.
core::Result<void> write_new_file(const Host& host, const std::filesystem::path& path,
                                  std::span<const std::uint8_t> bytes);

CommandOutcome anim_list_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome anim_info_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome anim_select_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome anim_animation_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome anim_remove_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome anim_play_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome anim_pause_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome anim_seek_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome anim_seamless_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome anim_rig_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome anim_optimize_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome anim_fix_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome anim_tracks_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome anim_export_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome anim_save_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome anim_bindpose_command(App& app, Host& host, const CommandArgs& args);

}  // namespace vantolin::ui
