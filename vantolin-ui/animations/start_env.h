// The Animations workspace's start-up variables: the chosen animation and a decimation for every clip.
#pragma once

#include <cstdint>

#include "vantolin-ui/animations/workspace.h"

namespace vantolin::ui {

// `VANTOLIN_ANIMATION`, as read by the program: chosen, playhead 0, playing.
void apply_start_animation(AnimationsWorkspace& animations, std::uint64_t index);

// `VANTOLIN_ANIM_DECIMATE`, as read by the program: every clip gets rotDeg = it with decimate and
// quantizeRotations on.
void apply_start_anim_decimate(AnimationsWorkspace& animations, double rot_deg);

}  // namespace vantolin::ui
