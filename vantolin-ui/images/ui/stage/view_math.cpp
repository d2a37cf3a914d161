// The stage's geometry, in the toolkit's points (x right, y down).
#include "vantolin-ui/images/ui/stage/view_math.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "vantolin-core/image/quantize/palette_text.h"

namespace vantolin::ui {

// The tighter axis sets the zoom, and the pan then centres the image on both. A 400 × 200 image in
// an 832 × 632 stage gets min(800 / 400, 600 / 200) = 2, so the pan is (832 - 800) / 2 = 16 across
// and (632 - 400) / 2 = 116 down.
StageView fit_view(ImVec2 stage_size, std::uint32_t width, std::uint32_t height) {
  const float w = static_cast<float>(std::max<std::uint32_t>(width, 1));
  const float h = static_cast<float>(std::max<std::uint32_t>(height, 1));
  const float z = std::min((stage_size.x - 32.0f) / w, (stage_size.y - 32.0f) / h);
  StageView view;
  // A stage under 32 points makes `z` negative; the clamp turns that into the smallest zoom.
  view.zoom = std::clamp(z, kMinViewZoom, kMaxViewZoom);
  // Uses the clamped zoom, so an image too large for the stage still sits centred, with a negative
  // pan.
  view.pan = ImVec2((stage_size.x - view.zoom * w) / 2.0f, (stage_size.y - view.zoom * h) / 2.0f);
  return view;
}

// The power makes scroll steps add up: 10 points and then 20 zoom as far as 30 at once, and
// scrolling back undoes it.
float zoom_factor(float scroll_points, float gesture_factor) {
  return std::pow(1.003f, scroll_points) * gesture_factor;
}

StageView zoom_about(StageView view, float factor, ImVec2 pointer) {
  const float zoom = std::clamp(view.zoom * factor, kMinViewZoom, kMaxViewZoom);
  // Taken from the clamped zoom, not from `factor`: at a limit the ratio is 1 and the pan stays
  // put. From zoom 1 and pan 0, doubling about pointer 100 gives pan 100 - 2 × 100 = -100, and
  // image point 100 is drawn at -100 + 200 = 100 again.
  const float ratio = zoom / view.zoom;
  StageView out;
  out.pan = ImVec2(pointer.x - ratio * (pointer.x - view.pan.x), pointer.y - ratio * (pointer.y - view.pan.y));
  out.zoom = zoom;
  return out;
}

StageRect image_rect(ImVec2 stage_min, StageView view, std::uint32_t width, std::uint32_t height) {
  StageRect r;
  r.min = ImVec2(stage_min.x + view.pan.x, stage_min.y + view.pan.y);
  r.max = ImVec2(r.min.x + view.zoom * static_cast<float>(width), r.min.y + view.zoom * static_cast<float>(height));
  return r;
}

StageRect after_rect(StageRect image, const std::optional<core::CropBox>& crop) {
  if (!crop || crop->image_width == 0 || crop->image_height == 0) return image;
  const auto fw = static_cast<float>(crop->image_width);
  const auto fh = static_cast<float>(crop->image_height);
  // `e` and `f` are the box's corners as fractions of the source frame. A box at x 16, 32 wide, in
  // a frame of 64 gives 0.25 and 0.75, so an image drawn from 100 to 300 is covered from 150 to
  // 250.
  const ImVec2 e(static_cast<float>(crop->x) / fw, static_cast<float>(crop->y) / fh);
  const ImVec2 f(e.x + static_cast<float>(crop->width) / fw, e.y + static_cast<float>(crop->height) / fh);
  StageRect a;
  a.min = ImVec2(image.min.x * (1 - e.x) + image.max.x * e.x, image.min.y * (1 - e.y) + image.max.y * e.y);
  a.max = ImVec2(image.min.x * (1 - f.x) + image.max.x * f.x, image.min.y * (1 - f.y) + image.max.y * f.y);
  return a;
}

GridLines grid_lines(float image_min, float image_max, float stage_min, float stage_max, float zoom) {
  GridLines lines;
  // The default lines run from 0 to -1, an empty range for a loop; the negated test catches NaN
  // too.
  if (!(zoom > 0)) return lines;
  const float from = (std::max(image_min, stage_min) - image_min) / zoom;
  const float to = (std::min(image_max, stage_max) - image_min) / zoom;
  if (!(to >= from)) return lines;  // the image is off this side of the stage
  lines.first = static_cast<std::int64_t>(std::floor(from));
  lines.last = static_cast<std::int64_t>(std::ceil(to));
  return lines;
}

std::optional<PixelAt> pixel_at(ImVec2 point, StageRect image, float zoom, std::uint32_t width, std::uint32_t height) {
  const float ux = (point.x - image.min.x) / zoom;
  const float uy = (point.y - image.min.y) / zoom;
  // The right and bottom edges are outside. A zero side fails here, which keeps `width - 1` and
  // `height - 1` from wrapping; so does NaN.
  if (!(ux >= 0 && uy >= 0 && ux < static_cast<float>(width) && uy < static_cast<float>(height))) return std::nullopt;
  // A float just below the size may still floor onto it.
  return PixelAt{std::min(static_cast<std::uint32_t>(ux), width - 1),
                 std::min(static_cast<std::uint32_t>(uy), height - 1)};
}

std::optional<PixelAt> result_pixel_at(PixelAt pixel, StageRect image, float zoom, StageRect after,
                                       std::uint32_t result_width, std::uint32_t result_height) {
  if (result_width == 0 || result_height == 0) return std::nullopt;
  // Going through the pixel's centre picks one result pixel whatever the scale between the images.
  // With the same rectangle for both, column 10 of 100 has its centre at 10.5, which is 5.25 of 50
  // and so column 5.
  const ImVec2 c(image.min.x + zoom * (static_cast<float>(pixel.column) + 0.5f),
                 image.min.y + zoom * (static_cast<float>(pixel.row) + 0.5f));
  if (!(c.x >= after.min.x && c.x <= after.max.x && c.y >= after.min.y && c.y <= after.max.y)) return std::nullopt;
  const float span_x = after.max.x - after.min.x;
  const float span_y = after.max.y - after.min.y;
  const float vx = span_x > 0 ? (c.x - after.min.x) / span_x : 0;
  const float vy = span_y > 0 ? (c.y - after.min.y) / span_y : 0;
  const auto column = static_cast<std::uint32_t>(std::max(0.0f, vx * static_cast<float>(result_width)));
  const auto row = static_cast<std::uint32_t>(std::max(0.0f, vy * static_cast<float>(result_height)));
  // A centre exactly on the far edge gives the full size, one past the last pixel, and is pulled
  // back here.
  return PixelAt{std::min(column, result_width - 1), std::min(row, result_height - 1)};
}

std::string zoom_text(float zoom) {
  // nearbyint in the default rounding mode takes an exact half to the even neighbour.
  const float percent = zoom * 100.0f;
  return std::to_string(static_cast<long long>(std::nearbyint(static_cast<double>(percent)))) + "%";
}

std::string pixel_colour_text(std::span<const std::uint8_t, 4> rgba) {
  const std::array<std::uint8_t, 4> opaque{rgba[0], rgba[1], rgba[2], 255};
  return core::format_palette_hex(opaque, 0) + " \xCE\xB1" + std::to_string(rgba[3]);
}

}  // namespace vantolin::ui
