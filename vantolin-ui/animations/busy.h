// Whether the Animations workspace has work pending.
#pragma once

namespace vantolin::ui {

struct AnimationsWorkspace;

// True while a clip waits to run again or is out, or a rig read is unanswered.
bool animations_busy(const AnimationsWorkspace& animations);

}  // namespace vantolin::ui
