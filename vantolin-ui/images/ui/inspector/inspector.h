// The Images inspector: every setting of the selected image (or of the "images" group) as
// controls over a copy, handed to the group as one edit after the panel is drawn.
#pragma once

#include <string>
#include <vector>

#include "vantolin-core/common/settings/settings.h"
#include "vantolin-ui/image_users.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// Draws the notes and every section over `copy`; the size controls append their keys to
// `touched`. Exposure and channel operations are left in the workspace's pending fields.
void images_inspector(ImagesWorkspace& images, const ImageUsers& users, core::Settings& copy,
                      std::vector<std::string>& touched);

// One frame of the panel: the inspector over a copy of the shown settings, then
// `apply_image_edit` when the copy differs or keys were touched. An untouched frame applies nothing.
void images_settings_panel(ImagesWorkspace& images, const ImageUsers& users);

}  // namespace vantolin::ui
