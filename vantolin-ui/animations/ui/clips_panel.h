// The right panel of the Animations workspace: the rig, the clips, their animations and playback.
#pragma once

#include "vantolin-ui/animations/workspace.h"

namespace vantolin::ui {

class Host;
struct ImagesWorkspace;

void clips_panel(AnimationsWorkspace& animations, const ImagesWorkspace& images, Host& host);

}  // namespace vantolin::ui
