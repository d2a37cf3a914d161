// The playback controls of a scene mesh: the clip chooser, Play / Pause and Stop, and Reduced / As opened.
#pragma once

#include <optional>
#include <string>

#include "vantolin-ui/scenes/playback_actions.h"

namespace vantolin::ui {

// Each draws into the current layout and answers the action it was asked for, to apply after drawing.
std::optional<PlaybackAction> scene_clip_chooser(const ScenesWorkspace& scenes, const std::string& mesh);
std::optional<PlaybackAction> scene_play_buttons(const ScenesWorkspace& scenes, const std::string& mesh);
std::optional<PlaybackAction> scene_reduced_choice(const ScenesWorkspace& scenes, const std::string& mesh);

}  // namespace vantolin::ui
