// Exporting clips: one clip's bytes (with the Models mesh when the file is open there), every clip
// into a folder, the selected clip through a save dialog, and the folder answer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vantolin-core/common/log.h"
#include "vantolin-core/model/anim/animation_glb.h"
#include "vantolin-ui/animations/update.h"
#include "vantolin-ui/animations/workspace.h"

namespace vantolin::ui {

// The bytes of the clip's file as written; none when the clip is gone or a needed result is missing.
std::optional<std::vector<std::uint8_t>> export_clip_with_mesh(const AnimationsWorkspace& animations, std::uint64_t id,
                                                               const AnimationsAround& around,
                                                               const core::LineSink& sink);

// "{stem}.optimized.glb".
std::string clip_export_name(const std::string& clip_name);

// Prepares every clip's file and asks for a folder; with nothing to write only warns.
void export_all_clips(AnimationsWorkspace& animations, const AnimationsAround& around, core::MessageLog& log);

// Prepares the clip's file and asks where to save it.
void save_one_clip(AnimationsWorkspace& animations, std::uint64_t id, const AnimationsAround& around,
                   core::MessageLog& log);

// Writes the prepared files into the chosen folder (none: cancelled); never over a file an open
// clip or one of `other_sources` came from. An answer to another request changes nothing.
void on_clips_export_folder(AnimationsWorkspace& animations, std::uint64_t request,
                            const std::optional<std::filesystem::path>& folder,
                            std::span<const std::filesystem::path> other_sources, Host& host, core::MessageLog& log);

}  // namespace vantolin::ui
