// The "Combine scenes" section: the pack list and its options, the split options, and the dialogs they ask for.
#pragma once

namespace vantolin::ui {

class Host;
struct ScenesWorkspace;

// Draws into the current window; the dialogs' answers come back through the Scenes seam.
void combine_scenes_section(ScenesWorkspace& scenes, Host& host);

}  // namespace vantolin::ui
