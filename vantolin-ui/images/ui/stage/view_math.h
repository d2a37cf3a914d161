// The stage's geometry: fitting an image, zooming about a point, the divider's reach, where the
// after image of a crop lies, the visible pixel-grid lines and the pixel under a point.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <imgui.h>

#include "vantolin-core/image/pipeline/cache.h"
#include "vantolin-ui/view3d/captions.h"

namespace vantolin::ui {

inline constexpr float kMinViewZoom = 0.02f;
inline constexpr float kMaxViewZoom = 64.0f;
// The grid shows from this many points a pixel.
inline constexpr float kGridFromZoom = 12.0f;

struct StageRect {
  ImVec2 min{0, 0};
  ImVec2 max{0, 0};
};

struct StageView {
  ImVec2 pan{0, 0};  // the image corner from the stage corner
  float zoom = 1;    // points per image pixel
};

struct PixelAt {
  std::uint32_t column = 0;
  std::uint32_t row = 0;
};

// The first and last line index of one direction of the pixel grid.
struct GridLines {
  std::int64_t first = 0;
  std::int64_t last = -1;
};

// The view that shows a w × h image whole in a stage of that size, 16 points from its tighter
// sides; a zero side counts as 1 pixel; the zoom is kept in 0.02 ..= 64.
StageView fit_view(ImVec2 stage_size, std::uint32_t width, std::uint32_t height);

// 1.003 per point of vertical scroll, times the gesture's own factor.
float zoom_factor(float scroll_points, float gesture_factor);

// The view zoomed by `factor` (kept in range) with the image point under `pointer` (relative to
// the stage corner) staying under it.
StageView zoom_about(StageView view, float factor, ImVec2 pointer);

StageRect image_rect(ImVec2 stage_min, StageView view, std::uint32_t width, std::uint32_t height);

// The part of the image rectangle a cropped result covers (the box within the source frame);
// all of it without a crop or with a frame of a zero side.
StageRect after_rect(StageRect image, const std::optional<core::CropBox>& crop);

// The grid lines of one axis that cross the visible part of the image.
GridLines grid_lines(float image_min, float image_max, float stage_min, float stage_max, float zoom);

// The pixel of a w × h image under the point, or none off the image.
std::optional<PixelAt> pixel_at(ImVec2 point, StageRect image, float zoom, std::uint32_t width, std::uint32_t height);

// The result pixel shown over the centre of `pixel`, when the after rectangle holds it.
std::optional<PixelAt> result_pixel_at(PixelAt pixel, StageRect image, float zoom, StageRect after,
                                       std::uint32_t result_width, std::uint32_t result_height);

// "{}%" of the zoom, whole, an exact half going to the even neighbour ("12%" for 0.125).
std::string zoom_text(float zoom);

// "#rrggbb α{}": the colour as if opaque, then its own alpha.
std::string pixel_colour_text(std::span<const std::uint8_t, 4> rgba);

}  // namespace vantolin::ui
