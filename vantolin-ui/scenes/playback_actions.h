// What the playback controls ask for, and the one transition each makes of the workspace's playback.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

namespace playback_action {
struct PlayPause {};
struct Choose {
  std::optional<std::size_t> clip;  // none: the whole timeline
};
struct Stop {};
struct AsOpened {
  bool value = false;
};
struct ScrubBegin {};
struct Scrub {
  double time = 0;
};
struct ScrubEnd {};
}  // namespace playback_action

using PlaybackAction =
    std::variant<playback_action::PlayPause, playback_action::Choose, playback_action::Stop, playback_action::AsOpened,
                 playback_action::ScrubBegin, playback_action::Scrub, playback_action::ScrubEnd>;

// The workspace's playback when it plays this mesh.
const ScenePlayback* playback_of(const ScenesWorkspace& scenes, std::string_view mesh);

// The chooser's shown entry: the playing clip of this mesh, else its first clip, else the whole timeline.
std::optional<std::size_t> chooser_selection(const ScenesWorkspace& scenes, std::string_view mesh);

// Carries out the action for the mesh; a playback of another mesh counts as none and is replaced.
void apply_playback_action(ScenesWorkspace& scenes, const std::string& mesh, const PlaybackAction& action);

}  // namespace vantolin::ui
