// Whether the Scenes workspace has work pending.
#pragma once

namespace vantolin::ui {

struct ScenesWorkspace;

// True while a Scenes dialog waits for its answer.
bool scenes_busy(const ScenesWorkspace& scenes);

}  // namespace vantolin::ui
