// Small questions the panels ask about the selected image, the operations the inspector defers to
// the end of its frame, and distance-field settings stored into a group.
#pragma once

#include <string_view>

#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-core/common/log.h"
#include "vantolin-core/common/settings/sdf_settings.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// The selected image's group (or "images" with none selected) is missing or not changed.
bool selected_group_unchanged(const ImagesWorkspace& images);

// Saving the selected image would write a lossy file.
bool selected_output_is_lossy(const ImagesWorkspace& images);

// The HDR exposure and channel split or combine asked for this frame, each run once and cleared;
// their failures are logged as errors.
void run_pending_image_ops(ImagesWorkspace& images, const core::ImageCodecs& codecs, core::MessageLog& log);

// Stores the settings into the group and its images; runs them again when the field is or was on.
void set_group_sdf_settings(ImagesWorkspace& images, std::string_view key, const core::SdfSettings& settings);

}  // namespace vantolin::ui
