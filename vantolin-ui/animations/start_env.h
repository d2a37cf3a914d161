// The Animations workspace's start-up variables: the chosen animation and a decimation for every clip.
#pragma once

#include <optional>
#include <string>

#include "vantolin-ui/animations/workspace.h"

namespace vantolin::ui {

// `VANTOLIN_ANIMATION`: an index (optional "+", digits); chosen, playhead 0, playing. Invalid: nothing.
void apply_start_animation(AnimationsWorkspace& animations, const std::optional<std::string>& index);

// `VANTOLIN_ANIM_DECIMATE`: a number; every clip gets rotDeg = it with decimate and quantizeRotations on.
void apply_start_anim_decimate(AnimationsWorkspace& animations, const std::optional<std::string>& number);

}  // namespace vantolin::ui
