// The zoomable, pannable picture of a texture with labelled outlines over it, an optional strip of
// further images to its right and an information bar; its zoom and position live with the caller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "vantolin-ui/textures/textures.h"

namespace vantolin::ui {

struct TextureViewState {
  float zoom = 1;     // screen pixels per texel
  ImVec2 pan{0, 0};   // the content's top-left corner from the area's, in screen pixels
  bool refit = true;  // fit the content on the next frame
  // The size of the picture last shown: a picture of another size (a view that switches between
  // pictures) is fitted, as a new one is, instead of keeping a zoom made for the other.
  std::optional<std::array<std::uint32_t, 2>> shown_size;
};

// A rectangle in texels of the texture it lies over, and what it is.
struct ViewOutline {
  std::uint32_t x = 0, y = 0, w = 0, h = 0;
  std::string label;
};

// The texture drawn, with the size of the pixels it was made from.
struct ViewImage {
  Texture texture;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A second strip of images beside the main texture, `offset` texels to the right of its left edge.
struct ViewOverflow {
  std::optional<Texture> texture;
  std::uint32_t offset = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<ViewOutline> outlines;  // relative to the strip
};

// The view's picture: the texture, or, without a texture port, only its size, so that the view
// still lays out what it would show; none when the port could not load it.
std::optional<ViewImage> view_image(const std::optional<Texture>& texture, const TexturePort* port, std::uint32_t width,
                                    std::uint32_t height);

// Draws the view into all the space the window has left and updates the state: a fit when asked,
// wheel zoom about the pointer, drag to pan, double-click to fit again.
void show_texture_view(TextureViewState& state, const std::optional<ViewImage>& image,
                       std::span<const ViewOutline> outlines, bool show_outlines, std::string_view empty_text,
                       const ViewOverflow* overflow);

// The wheel's one notch, in the points the zoom is reckoned in.
inline constexpr float kScrollPointsPerNotch = 50;
inline constexpr float kMinZoom = 0.02f;
inline constexpr float kMaxFitZoom = 16;
inline constexpr float kMaxZoom = 64;
// More visible checkerboard cells than this and the checkerboard is left out.
inline constexpr std::uint64_t kMaxCheckerCells = 39999;

// The whole content (cw × ch texels) centred in the area with 20 pixels to spare on each side,
// when a fit is asked and the area is wider than 1 pixel.
void fit_view(TextureViewState& state, ImVec2 area, float content_width, float content_height);

// Zoom by `factor` about `pointer` (relative to the area), the texel under it staying put.
void zoom_view(TextureViewState& state, float factor, ImVec2 pointer);

// The zoom factor of a scroll of `points` (1.003 per point) and a gesture's own factor.
float scroll_zoom_factor(float points, float gesture = 1);

// The last outline, in list order, whose screen rectangle holds the point; rectangles are offset
// `offset_x` texels to the right, and `origin` is the image's top-left on the same screen axes.
std::optional<std::size_t> hovered_outline(std::span<const ViewOutline> outlines, ImVec2 origin, float zoom,
                                           std::uint32_t offset_x, ImVec2 point);

// The checkerboard's cells that touch the part of the image rectangle inside the clip rectangle,
// counted in 8-pixel cells from the image's top-left; half-open ranges.
struct CheckerCells {
  std::int64_t first_column = 0, end_column = 0;
  std::int64_t first_row = 0, end_row = 0;
  std::uint64_t count() const;
};
CheckerCells visible_checker_cells(ImVec2 image_min, ImVec2 image_max, ImVec2 clip_min, ImVec2 clip_max);

// "162%  512×256", then "   {label} — {w}×{h} at {x},{y}" for a hovered outline and "   {label}" for a
// hovered strip outline.
std::string view_info_text(float zoom, std::uint32_t width, std::uint32_t height, const ViewOutline* hovered,
                           const ViewOutline* hovered_strip);

}  // namespace vantolin::ui
