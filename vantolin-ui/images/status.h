// The Images lines of the app.status report: the count, busy and the active image, and at the end its result.
#pragma once

#include <string>
#include <vector>

#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// "images:", "busy:" and, with an active image, "active:".
void images_status_lines(const ImagesWorkspace& images, std::vector<std::string>& lines);

// The active image's last run: its error, or what its result is; nothing without either.
void image_result_status_lines(const ImagesWorkspace& images, std::vector<std::string>& lines);

}  // namespace vantolin::ui
