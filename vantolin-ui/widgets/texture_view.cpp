// The texture view: fit, zoom about the pointer, pan, checkerboard, outlines, strip and info bar.
#include "vantolin-ui/widgets/texture_view.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/number_text.h"

#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fonts.h"

namespace vantolin::ui {

namespace {

ImU32 colour(int r, int g, int b, int a = 255) { return IM_COL32(r, g, b, a); }
// White at alpha a, as the renderer blends premultiplied colours.
ImU32 white(int a) { return IM_COL32(a, a, a, a); }

ImVec2 add(ImVec2 a, ImVec2 b) { return ImVec2(a.x + b.x, a.y + b.y); }

struct ScreenRect {
  ImVec2 min, max;
};

// Maps an outline from image pixels to the screen. `offset_x` shifts it right by whole image
// pixels, which places the strip's outlines beside the image. The sums are made in 64 bits so that
// they cannot wrap at 32. With an origin of 0, a zoom of 2, x 10, w 20 and an offset of 100, it
// spans 220 to 260.
ScreenRect outline_rect(const ViewOutline& o, ImVec2 origin, float zoom, std::uint32_t offset_x) {
  const float x = static_cast<float>(std::uint64_t{o.x} + offset_x);
  return {ImVec2(origin.x + x * zoom, origin.y + static_cast<float>(o.y) * zoom),
          ImVec2(origin.x + (x + static_cast<float>(o.w)) * zoom,
                 origin.y + static_cast<float>(std::uint64_t{o.y} + o.h) * zoom)};
}

// Strict comparisons: boxes that merely share an edge do not overlap, so labels may touch.
bool overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The labels to draw, in drawing order: where sprites sit closer on screen than a label is tall,
// a label that would cover one already kept is left out. The one under the pointer is kept first
// (the info bar names it too), and zooming in brings the others back.
std::vector<std::size_t> unpiled_labels(const std::vector<ScreenRect>& boxes, std::optional<std::size_t> hovered) {
  std::vector<std::size_t> kept;
  // Tests the box against the kept ones only, so a label that was itself left out hides nothing.
  const auto keep = [&](std::size_t i) {
    for (const std::size_t k : kept)
      if (overlap(boxes[k], boxes[i])) return;
    kept.push_back(i);
  };
  // The index is checked against the boxes before use, as it comes from a separate hit test.
  if (hovered && *hovered < boxes.size()) keep(*hovered);
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (i != hovered) keep(i);
  return kept;
}

void draw_checkerboard(ImDrawList& list, ImVec2 image_min, ImVec2 image_max, ImVec2 clip_min, ImVec2 clip_max) {
  const CheckerCells cells = visible_checker_cells(image_min, image_max, clip_min, clip_max);
  // Too many cells to draw: the plain fill that the caller laid under the image stays as it is.
  if (cells.count() > kMaxCheckerCells) return;
  for (std::int64_t row = cells.first_row; row < cells.end_row; ++row) {
    for (std::int64_t column = cells.first_column; column < cells.end_column; ++column) {
      // Cells with an even sum are left to the fill beneath, so only half of them cost a
      // rectangle. The indices are never negative, as the visible part starts no earlier than the
      // image.
      if ((row + column) % 2 == 0) continue;
      // Cells are 8 screen pixels wide at every zoom, but counted from the image's corner, so the
      // pattern moves with the image when it is panned.
      const ImVec2 from(image_min.x + static_cast<float>(column) * 8, image_min.y + static_cast<float>(row) * 8);
      // The last column and row are cut at the image's edge, where a whole cell would stick out.
      const ImVec2 to(std::min(from.x + 8, image_max.x), std::min(from.y + 8, image_max.y));
      list.AddRectFilled(from, to, colour(58, 61, 70));
    }
  }
}

}  // namespace

// Acts only on a pending refit. An area no wider than 1, which is what the caller makes of a
// collapsed one, leaves the request pending until there is room.
void fit_view(TextureViewState& state, ImVec2 area, float content_width, float content_height) {
  if (!state.refit || area.x <= 1) return;
  const float cw = std::max(content_width, 1.0f), ch = std::max(content_height, 1.0f);
  // Leaves 20 pixels on either side along the tighter direction. An area of 840 by 640 with
  // contents of 400 by 300 gives min(800 / 400, 600 / 300) = 2 before the clamp. In an area under
  // 40 the quotient is negative and the clamp raises it to the minimum.
  state.zoom = std::clamp(std::min((area.x - 40) / cw, (area.y - 40) / ch), kMinZoom, kMaxFitZoom);
  // Centres the contents using the clamped zoom; in the example above, the pan is 20 both ways.
  state.pan = ImVec2((area.x - cw * state.zoom) / 2, (area.y - ch * state.zoom) / 2);
  state.refit = false;
}

// Zooms while the image point under the pointer stays put. `pointer` is relative to the view's top
// left corner, like the pan.
void zoom_view(TextureViewState& state, float factor, ImVec2 pointer) {
  if (factor == 1 || !std::isfinite(factor)) return;
  const float zoom = std::clamp(state.zoom * factor, kMinZoom, kMaxZoom);
  // Taken from the clamped zoom, and before the state is overwritten: at a zoom limit the ratio is
  // 1 and the pan does not drift.
  const float ratio = zoom / state.zoom;
  // With the pan at 20, the pointer at 100 and a ratio of 2, the point 80 from the image's corner
  // is now 160 from it, so the pan becomes 100 - 160 = -60.
  state.pan = ImVec2(pointer.x - ratio * (pointer.x - state.pan.x), pointer.y - ratio * (pointer.y - state.pan.y));
  state.zoom = zoom;
}

// Exponential, so that scrolling up and then down by the same points cancels out; 100 points make
// a factor of about 1.35. No scrolling gives 1 times the gesture.
float scroll_zoom_factor(float points, float gesture) { return std::pow(1.003f, points) * gesture; }

std::optional<std::size_t> hovered_outline(std::span<const ViewOutline> outlines, ImVec2 origin, float zoom,
                                           std::uint32_t offset_x, ImVec2 point) {
  // Goes from last to first, so where outlines overlap, the one drawn last wins. Edges count as
  // inside, so a shared edge belongs to the later outline.
  for (std::size_t i = outlines.size(); i-- > 0;) {
    const ScreenRect r = outline_rect(outlines[i], origin, zoom, offset_x);
    if (point.x >= r.min.x && point.x <= r.max.x && point.y >= r.min.y && point.y <= r.max.y) return i;
  }
  return std::nullopt;
}

std::uint64_t CheckerCells::count() const {
  // Without this test, an inverted range would turn into a huge unsigned count.
  if (end_column <= first_column || end_row <= first_row) return 0;
  return static_cast<std::uint64_t>(end_column - first_column) * static_cast<std::uint64_t>(end_row - first_row);
}

// Limits the cells to the part of the image inside the clip, so the cost follows the view's size
// and not the zoomed image's. For an image from 0 to 100 and a clip from 20 to 50, the columns are
// floor(20 / 8) = 2 up to, but not including, ceil(50 / 8) = 7.
CheckerCells visible_checker_cells(ImVec2 image_min, ImVec2 image_max, ImVec2 clip_min, ImVec2 clip_max) {
  const float x0 = std::max(image_min.x, clip_min.x), x1 = std::min(image_max.x, clip_max.x);
  const float y0 = std::max(image_min.y, clip_min.y), y1 = std::min(image_max.y, clip_max.y);
  if (x1 <= x0 || y1 <= y0) return {};
  // Cell indices stay far inside 64 bits: a view is never 2^60 pixels wide.
  const auto first = [](float from, float at) { return static_cast<std::int64_t>(std::floor((at - from) / 8)); };
  const auto end = [](float from, float at) { return static_cast<std::int64_t>(std::ceil((at - from) / 8)); };
  return {first(image_min.x, x0), end(image_min.x, x1), first(image_min.y, y0), end(image_min.y, y1)};
}

// A zoom of 1.5 on an image of 64 by 32 starts the text with "150%" and "64×32". A hovered outline
// adds its label, size and position, a hovered strip outline only its label; either pointer may be
// null.
std::string view_info_text(float zoom, std::uint32_t width, std::uint32_t height, const ViewOutline* hovered,
                           const ViewOutline* hovered_strip) {
  std::string text = core::js_to_fixed(static_cast<double>(zoom) * 100, 0) + "%  " + std::to_string(width) + "×" +
                     std::to_string(height);
  if (hovered != nullptr)
    text += "   " + hovered->label + " — " + std::to_string(hovered->w) + "×" + std::to_string(hovered->h) + " at " +
            std::to_string(hovered->x) + "," + std::to_string(hovered->y);
  if (hovered_strip != nullptr) text += "   " + hovered_strip->label;
  return text;
}

// Takes all the room left at the cursor. Input is applied to the state first and everything is
// then drawn from the result, so this frame already shows the new pan and zoom. Later drawing
// covers earlier: fill, checkerboard, image, outlines, strip, info bar.
void show_texture_view(TextureViewState& state, const std::optional<ViewImage>& image,
                       std::span<const ViewOutline> outlines, bool show_outlines, std::string_view empty_text,
                       const ViewOverflow* overflow) {
  const ImVec2 area_min = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  // An invisible button must not have a size of zero.
  const ImVec2 area(std::max(avail.x, 1.0f), std::max(avail.y, 1.0f));
  const ImVec2 area_max = add(area_min, area);
  ImGui::InvisibleButton("##texture_view", area);
  const bool hovered = ImGui::IsItemHovered();
  // Stays true while the button is held, even when the pointer leaves the view, so a drag goes on
  // outside it.
  const bool dragged = ImGui::IsItemActive();
  const ImGuiIO& io = ImGui::GetIO();

  ImDrawList& list = *ImGui::GetWindowDrawList();
  list.PushClipRect(area_min, area_max, true);
  list.AddRectFilled(area_min, area_max, colour(11, 12, 15));
  // Returns before the state is touched, so the zoom, the pan and the last shown size outlast a
  // spell without an image. The clip rectangle has to be popped here too.
  if (!image) {
    const std::string text = drawable_text(empty_text);
    ImFont* font = app_font(FontFace::Sans, 15);
    const ImVec2 size = font->CalcTextSizeA(14, area.x, 0, text.data(), text.data() + text.size());
    list.AddText(font, 14, ImVec2(area_min.x + (area.x - size.x) / 2, area_min.y + (area.y - size.y) / 2), white(140),
                 text.data(), text.data() + text.size());
    list.PopClipRect();
    return;
  }

  const std::array<std::uint32_t, 2> size{image->width, image->height};
  // An image of another size is fitted afresh, while one of the same size keeps the zoom and pan.
  // With no size recorded yet, `refit` stays as it was.
  if (state.shown_size && *state.shown_size != size) state.refit = true;
  state.shown_size = size;
  float content_width = static_cast<float>(image->width), content_height = static_cast<float>(image->height);
  // The strip counts towards the fit, so that it is in view along with the image.
  if (overflow != nullptr) {
    content_width = static_cast<float>(std::uint64_t{overflow->offset} + overflow->width);
    content_height = std::max(content_height, static_cast<float>(overflow->height));
  }
  // Comes before the wheel and the drag, so that these act on the fitted view and are not
  // overwritten by it.
  fit_view(state, area, content_width, content_height);
  const ImVec2 pointer(io.MousePos.x - area_min.x, io.MousePos.y - area_min.y);
  if (hovered) zoom_view(state, scroll_zoom_factor(io.MouseWheel * kScrollPointsPerNotch), pointer);
  if (dragged) state.pan = add(state.pan, io.MouseDelta);
  // Set after this frame's fit, so the view is fitted in the next one.
  if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) state.refit = true;

  const ImVec2 origin = add(area_min, state.pan);
  const ImVec2 image_max(origin.x + static_cast<float>(image->width) * state.zoom,
                         origin.y + static_cast<float>(image->height) * state.zoom);
  list.AddRectFilled(origin, image_max, colour(42, 44, 51));
  draw_checkerboard(list, origin, image_max, area_min, area_max);
  list.AddImage(image->texture.id, origin, image_max);

  // Tests the rectangle alone, without regard to which item or window has the pointer, unlike
  // `hovered`.
  const bool inside = ImGui::IsMouseHoveringRect(area_min, area_max, false);
  const std::optional<std::size_t> hover =
      inside ? hovered_outline(outlines, origin, state.zoom, 0, io.MousePos) : std::nullopt;
  if (show_outlines) {
    for (const ViewOutline& o : outlines) {
      const ScreenRect r = outline_rect(o, origin, state.zoom, 0);
      // Only what the view shows: a zoomed-in split of thousands of pieces draws a few of them.
      if (r.max.x < area_min.x || r.max.y < area_min.y || r.min.x > area_max.x || r.min.y > area_max.y) continue;
      list.AddRect(r.min, r.max, colour(124, 184, 255, 140), 0, 0, 1);
    }
  }
  // Drawn after the others so that none covers it, and also when `show_outlines` is off.
  if (hover) {
    const ScreenRect r = outline_rect(outlines[*hover], origin, state.zoom, 0);
    list.AddRect(r.min, r.max, colour(138, 180, 255), 0, 0, 2);
  }

  std::optional<std::size_t> strip_hover;
  if (overflow != nullptr) {
    const ImVec2 strip_min(origin.x + static_cast<float>(overflow->offset) * state.zoom, origin.y);
    const ImVec2 strip_max(strip_min.x + static_cast<float>(overflow->width) * state.zoom,
                           strip_min.y + static_cast<float>(overflow->height) * state.zoom);
    // The strip's outlines and labels are drawn even when it has no texture.
    if (overflow->texture) list.AddImage(overflow->texture->id, strip_min, strip_max);
    if (inside) strip_hover = hovered_outline(overflow->outlines, origin, state.zoom, overflow->offset, io.MousePos);
    ImFont* font = app_font(FontFace::Sans, 11);
    // Both run parallel to the strip's outlines, so one index serves all three. The strings are
    // held here because they are measured now and drawn only after the loop.
    std::vector<std::string> labels;
    std::vector<ScreenRect> boxes;
    for (const ViewOutline& o : overflow->outlines) {
      const ScreenRect r = outline_rect(o, origin, state.zoom, overflow->offset);
      list.AddRect(r.min, r.max, colour(255, 90, 90), 0, 0, 2);
      labels.push_back(drawable_text(o.label));
      const ImVec2 size =
          font->CalcTextSizeA(11, FLT_MAX, 0, labels.back().data(), labels.back().data() + labels.back().size());
      // Leaves 2 pixels around the text, matching the shift by 2 where it is drawn.
      boxes.push_back({r.min, ImVec2(r.min.x + size.x + 4, r.min.y + size.y + 4)});
    }
    // Waits until the loop above has ended: the choice needs every box, and the labels then lie
    // over all the strip's outlines.
    for (const std::size_t i : unpiled_labels(boxes, strip_hover)) {
      list.AddRectFilled(boxes[i].min, boxes[i].max, colour(11, 12, 15, 220));
      list.AddText(font, 11, ImVec2(boxes[i].min.x + 2, boxes[i].min.y + 2), colour(255, 90, 90), labels[i].data(),
                   labels[i].data() + labels[i].size());
    }
  }

  const ImVec2 bar_min(area_min.x, area_max.y - 24);
  list.AddRectFilled(bar_min, area_max, colour(11, 12, 15, 200));
  // `strip_hover` is only ever set when `overflow` is not null, so the pointer is not followed
  // otherwise.
  const std::string info =
      drawable_text(view_info_text(state.zoom, image->width, image->height, hover ? &outlines[*hover] : nullptr,
                                   strip_hover ? &overflow->outlines[*strip_hover] : nullptr));
  ImFont* mono = app_font(FontFace::Mono, 12);
  list.AddText(mono, 12, ImVec2(area_min.x + 10, bar_min.y + (24 - 12) / 2.0f), white(170), info.data(),
               info.data() + info.size());
  list.PopClipRect();
}

std::optional<ViewImage> view_image(const std::optional<Texture>& texture, const TexturePort* port, std::uint32_t width,
                                    std::uint32_t height) {
  // A texture is used as it is. Without one, a null port still gives an image with an empty
  // texture, so the view keeps its size, outlines and info bar. With a port but no texture yet
  // there is no image, and the view shows its empty text.
  if (texture) return ViewImage{*texture, width, height};
  if (port == nullptr) return ViewImage{{}, width, height};
  return std::nullopt;
}

}  // namespace vantolin::ui
