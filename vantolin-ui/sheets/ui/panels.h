// The Sheets workspace on screen: settings on the left, sprites or pieces on the right, the sheet
// in the centre; each frame refreshes the current mode first.
#pragma once

#include <cstdint>

#include "vantolin-core/common/log.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/textures/textures.h"
#include "vantolin-ui/sheets/workspace.h"

namespace vantolin::core {
class ImageCodecs;
}

namespace vantolin::ui {

// Fills the current window's remaining space.
void sheets_workspace_ui(SheetsWorkspace& sheets, ImagesWorkspace& images, const core::ImageCodecs& codecs,
                         core::MessageLog& log, TexturePort* textures);

void sheets_settings_panel(SheetsWorkspace& sheets, ImagesWorkspace& images, const core::ImageCodecs& codecs,
                           core::MessageLog& log);
void sheets_list_panel(SheetsWorkspace& sheets, const ImagesWorkspace& images);
void sheets_centre_view(SheetsWorkspace& sheets, const ImagesWorkspace& images, TexturePort* textures);

// The grid of n × n cells over a source of that size: offsets and spacings back to 0.
void apply_grid_preset(SplitSettings& split, PixelSize source, std::uint32_t n);

}  // namespace vantolin::ui
