// Whether the Scenes workspace has work pending.
#pragma once

namespace vantolin::ui {

struct ScenesWorkspace;

// True while a dialog is awaited or work is in flight.
bool scenes_busy(const ScenesWorkspace& scenes);

}  // namespace vantolin::ui
