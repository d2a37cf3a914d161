// Whether the Scenes workspace has work pending.
#pragma once

namespace vantolin::ui {

struct ScenesWorkspace;

// True while a Scenes dialog waits for its answer, a save waits for Images, or a diffuse choice is not carried out yet.
bool scenes_busy(const ScenesWorkspace& scenes);

}  // namespace vantolin::ui
