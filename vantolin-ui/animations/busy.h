// Whether the Animations workspace has work pending.
#pragma once

namespace vantolin::ui {

struct AnimationsWorkspace;

// True while a clip is due or out, a job waits in the remote's queue or a rig model loads.
bool animations_busy(const AnimationsWorkspace& animations);

// A save or export waits for the workspace to settle before it asks where to write.
bool animations_exporting(const AnimationsWorkspace& animations);

}  // namespace vantolin::ui
