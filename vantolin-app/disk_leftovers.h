// What a writer killed part-way leaves beside its target, and removing it once that writer is gone.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantolin::app {

// The name of a temporary file for mkstemp beside `file_name`: ".{name}.tmp-{pid}-XXXXXX", the name
// cut so that the whole stays within a file name's 255 bytes.
std::string temporary_name_template(const std::string& file_name, pid_t pid);

// The writer's process id in a temporary file's name made from that template; none for any other name.
std::optional<pid_t> temporary_writer(std::string_view name);

// True only when the process surely no longer runs: /proc works and has no entry for it; never this process.
bool writer_surely_gone(pid_t pid);

// Removes from `folder` (not below it) the temporary files and stage folders of this user's
// writers whose processes no longer run. Links are never followed, nothing else is touched, and
// where it cannot tell whether a writer runs, everything stays. A folder of replaced files is left to
// `ui::settle_interrupted_writes` of the folder it belongs to.
void remove_dead_leftovers(const std::filesystem::path& folder);

}  // namespace vantolin::app
