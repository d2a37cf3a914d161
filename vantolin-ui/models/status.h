// The Models lines of the app.status report.
#pragma once

#include <string>
#include <vector>

#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/workspace.h"

namespace vantolin::ui {

// With a model open: "models:" (the count, work) and the bytes and triangles before and after.
void models_status_lines(const ModelsWorkspace& models, const ImagesWorkspace& images, std::vector<std::string>& lines);

}  // namespace vantolin::ui
