// The Animations lines of the app.status report.
#pragma once

#include <string>
#include <vector>

#include "vantolin-ui/animations/workspace.h"

namespace vantolin::ui {

// With a clip file open: "anims:" (files, animations, the rig, work) and the bytes and keys before and after.
void animations_status_lines(const AnimationsWorkspace& animations, std::vector<std::string>& lines);

}  // namespace vantolin::ui
