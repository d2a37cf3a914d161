// The Images settings panel: the sections of the selected image's settings (or the "images"
// group's) drawn on a working copy, applied after the panel when anything changed.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "vantolin-core/log.h"
#include "vantolin-core/settings/settings.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::core {
class ImageCodecs;
}

namespace vantolin::ui {

// A model or scene whose texture the image is.
struct ImageUser {
  std::string name;
  bool scene = false;
};

// Whether saving with these settings writes a lossy format (for an image, by its source).
bool output_is_lossy(const core::Settings& settings, const ImageEntry* image);

// Draws every section over `copy` in panel order; sizes append their keys to `touched`. The
// workspace gets the HDR and channel requests.
void draw_images_settings(core::Settings& copy, std::vector<std::string>& touched, ImagesWorkspace& images,
                          std::span<const ImageUser> users);

// The whole panel: a copy of the shown settings drawn, then applied with its touched keys
// when it differs or keys were touched.
void images_settings_panel(ImagesWorkspace& images, std::span<const ImageUser> users);

// Makes the requested exposure's 8-bit view, when one is asked for; a failure is logged.
void run_exposure_request(ImagesWorkspace& images, const core::ImageCodecs& codecs, core::MessageLog& log);

}  // namespace vantolin::ui
