// The Images settings panel: the sections of the selected image's settings (or the "images"
// group's) drawn on a working copy, applied after the panel when anything changed.
#pragma once

#include <string>
#include <vector>

#include "vantolin-core/log.h"
#include "vantolin-core/settings/settings.h"
#include "vantolin-ui/images/image_users.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// Whether saving with these settings writes a lossy format (for an image, by its source).
bool output_is_lossy(const core::Settings& settings, const ImageEntry* image);

// Draws every section over `copy` in panel order; sizes append their keys to `touched`. The
// workspace gets the HDR and channel requests. The bakes need an owner or a user.
void draw_images_settings(core::Settings& copy, std::vector<std::string>& touched, ImagesWorkspace& images,
                          const ImageUsers& users);

// The whole panel: a copy of the shown settings drawn, then applied with its touched keys
// when it differs or keys were touched.
void images_settings_panel(ImagesWorkspace& images, const ImageUsers& users);

}  // namespace vantolin::ui
