// The Animations jobs' round trip: sending due jobs, taking and matching replies, the save
// dialogs' answers and the texts that present a result.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-core/common/log.h"
#include "vantolin-core/model/anim/report.h"
#include "vantolin-ui/animations/workspace.h"
#include "vantolin-ui/host/dialog.h"

namespace vantolin::ui {

class Host;

// The replies waiting now; never waits.
std::vector<ClipReply> take_clip_replies(AnimationsRemote& remote);

// Stores one reply: a closed clip's or a stale generation's is dropped; `busy` is cleared either way.
void accept_clip_reply(AnimationsWorkspace& animations, ClipReply reply);

// Sends the job of every due clip that is not busy, with its resolved rig's bytes.
void send_due_clip_jobs(AnimationsWorkspace& animations);

// The frame's job bookkeeping: the clock, queued log lines, replies in, due jobs out.
void animations_frame(AnimationsWorkspace& animations, double now, core::MessageLog& log);

void on_clip_save_reply(AnimationsWorkspace& animations, std::uint64_t id,
                        const std::optional<std::filesystem::path>& path, Host& host, core::MessageLog& log);

std::vector<FileFilter> glb_file_filter();
// The name up to its last "." (the whole name without one).
std::string find_extension_dot(const std::string& name);

void save_bind_pose_clip(AnimationsWorkspace& animations, Host& host);
void ask_import_clips(AnimationsWorkspace& animations, Host& host);
std::vector<std::string> rig_textures(const AnimationsWorkspace& animations);

std::string clip_result_line(const std::string& clip_name, const core::AnimationGlbResult& output);
std::string track_outcome_label(const core::TrackReport& track);
std::string track_error_text(const core::TrackReport& track);
std::vector<core::TrackReport> changed_tracks(const std::vector<core::TrackReport>& tracks, bool only_changed);

}  // namespace vantolin::ui
