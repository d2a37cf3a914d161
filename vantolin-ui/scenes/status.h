// The Scenes lines of the app.status report.
#pragma once

#include <string>
#include <vector>

#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

// With a scene open: "scene:" (its contents, unsaved edits, re-made textures, work) and its folder.
void scenes_status_lines(const ScenesWorkspace& scenes, const ImagesWorkspace& images, std::vector<std::string>& lines);

}  // namespace vantolin::ui
