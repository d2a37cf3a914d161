// Whether the Animations workspace has work pending.
#pragma once

namespace vantolin::ui {

struct AnimationsWorkspace;

// True while a clip is due or out, a job waits in the remote's queue or a rig model loads.
bool animations_busy(const AnimationsWorkspace& animations);

// A save or export is under way: waiting for the workspace to settle, or for its dialog.
bool animations_exporting(const AnimationsWorkspace& animations);

}  // namespace vantolin::ui
