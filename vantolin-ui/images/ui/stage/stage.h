// The Images stage: the selected image before and after, with pan, zoom, fit, the divider or the
// hold-to-compare key, the pixel grid, colour picking and the read-out bar.
#pragma once

#include "vantolin-core/common/log.h"
#include "vantolin-ui/images/ui/stage/view_math.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/textures/textures.h"

namespace vantolin::ui {

// The hint of an empty stage.
inline constexpr const char* kStageDropHint =
    "Drop PNG, TGA, JPEG, WebP or .zorb files here, or click \"Open\xE2\x80\xA6\"";
// Its texts while images are open but none is selected (a model's textures, say).
inline constexpr const char* kStageNoSelection = "No image selected";
inline constexpr const char* kStagePickHint = "Click one in the Images list on the right to show it here.";

// Draws the stage over the rest of the current window and applies the pointer and keys to the
// view; a pick locks its colour through `log`. Textures are made through `textures` (none:
// nothing is shown of the image, the view still works).
void images_stage(ImagesWorkspace& images, TexturePort* textures, core::MessageLog& log);

// Fills the rectangle with the backdrop; the checker keeps its 16-point pattern fixed to `origin`.
void paint_backdrop(ImDrawList& painter, StageRect rect, Backdrop backdrop, const std::optional<Texture>& checker,
                    ImVec2 origin);

// The 16 × 16 checker tile, two greys in 8 × 8 quarters.
std::vector<std::uint8_t> checker_tile_rgba();

}  // namespace vantolin::ui
