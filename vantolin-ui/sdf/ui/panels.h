// The SDF workspace on screen: the settings panel on the left and the central view of the source,
// the field or its preview, rebuilt every frame from the workspace and the image's settings.
#pragma once

#include <cstdint>
#include <string>

#include "vantolin-core/common/log.h"
#include "vantolin-ui/textures/textures.h"
#include "vantolin-ui/sdf/workspace.h"

namespace vantolin::ui {

class Host;
struct ImagesWorkspace;

// Fills the current window's remaining space.
void sdf_workspace_ui(SdfWorkspace& sdf, ImagesWorkspace& images, Host& host, core::MessageLog& log,
                      TexturePort* textures);

// Edits a copy of the source image's SDF settings and applies it to the image when it differs.
void sdf_panel(SdfWorkspace& sdf, ImagesWorkspace& images, Host& host, core::MessageLog& log);
// "Save PNG…" and "Save recipe" for the source image, under the panel where no scrolling hides them.
void sdf_save_row(SdfWorkspace& sdf, ImagesWorkspace& images, Host& host);
void sdf_central_view(SdfWorkspace& sdf, const ImagesWorkspace& images, TexturePort* textures);

// "the format's" below 2, else the number.
std::string format_levels_value(std::uint32_t value);
// "auto" for 0, else the number.
std::string format_size_value(std::uint32_t value);

// "{w}×{h}, {levels} levels · {n}× high resolution · distances {min} to {max} texels", the two
// distances with two decimals.
std::string sdf_stats_line(const SdfField& field);

}  // namespace vantolin::ui
