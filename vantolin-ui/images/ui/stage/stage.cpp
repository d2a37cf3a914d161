// The Images stage, drawn with the window's draw list over the workspace's view state.
#include "vantolin-ui/images/ui/stage/stage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "vantolin-ui/images/close_image.h"
#include "vantolin-ui/images/lock_colour.h"
#include "vantolin-ui/images/ui/assets/paint.h"
#include "vantolin-ui/widgets/cursor.h"
#include "vantolin-ui/widgets/fonts.h"

namespace vantolin::ui {

namespace {

// Runs the image view for one frame: it claims the remaining area as a single button, turns mouse
// and keyboard input into changes of the workspace's pan, zoom, split and pick mode, and then
// draws the before and after sides from that state. Input is handled ahead of drawing, so a frame
// shows the view it has just changed. The helpers work in screen coordinates on rectangles derived
// from the view, and cut textures and backdrops to the current clip. Flags that must outlast a
// frame, such as how a drag began, live in the window's ImGui storage.
constexpr ImU32 kStageFill = IM_COL32(11, 12, 15, 255);
constexpr ImU32 kAccent = IM_COL32(138, 180, 255, 255);
constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
constexpr float kWheelNotchPoints = 50.0f;

// The part of the rectangle inside the painter's clip; none when nothing of it shows.
std::optional<StageRect> visible_part(const ImDrawList& painter, StageRect rect) {
  const ImVec2 clip_min = painter.GetClipRectMin();
  const ImVec2 clip_max = painter.GetClipRectMax();
  const StageRect v{ImVec2(std::max(rect.min.x, clip_min.x), std::max(rect.min.y, clip_min.y)),
                    ImVec2(std::min(rect.max.x, clip_max.x), std::min(rect.max.y, clip_max.y))};
  // Written as a negated test so that NaN coordinates, for which both comparisons fail, also count
  // as not visible, as do rectangles of zero width or height.
  if (!(v.max.x > v.min.x && v.max.y > v.min.y)) return std::nullopt;
  return v;
}

// The whole texture over the rectangle. Only the visible part is sent, with its share of the
// texture: a deep zoom would otherwise hand the rasteriser quads far larger than the window.
void draw_texture(ImDrawList& painter, const Texture& texture, StageRect rect) {
  const std::optional<StageRect> v = visible_part(painter, rect);
  const float w = rect.max.x - rect.min.x;
  const float h = rect.max.y - rect.min.y;
  if (!v || !(w > 0 && h > 0)) return;
  // Texture coordinates are the visible edges as fractions of the full rectangle: for a rectangle
  // from 0 to 1000 with 250 to 750 visible, u runs from 0.25 to 0.75, so the image keeps its place
  // and scale.
  painter.AddImage(texture.id, v->min, v->max, ImVec2((v->min.x - rect.min.x) / w, (v->min.y - rect.min.y) / h),
                   ImVec2((v->max.x - rect.min.x) / w, (v->max.y - rect.min.y) / h), kWhite);
}

// Replaces pan and zoom together, and reads `stage_size`, which must therefore hold this frame's
// size before the call.
void fit(ImagesWorkspace& images, std::uint32_t width, std::uint32_t height) {
  const StageView view = fit_view(images.stage_size, width, height);
  images.view_zoom = view.zoom;
  images.view_pan = view.pan;
}

// A result that is not an image and an image whose crop is off both give none, so callers need not
// tell them apart.
std::optional<core::CropBox> crop_of(const PreviewOutput& result) {
  const auto* image = std::get_if<ImagePreview>(&result);
  if (!image || image->output.crop.state == core::CropState::Off) return std::nullopt;
  return image->output.crop;
}

// Exact float comparison is enough here, because an uncropped after side is a plain copy of the
// image rectangle.
bool same_rect(StageRect a, StageRect b) {
  return a.min.x == b.min.x && a.min.y == b.min.y && a.max.x == b.max.x && a.max.y == b.max.y;
}

void pixel_grid(ImDrawList& painter, StageRect s, StageRect image, float zoom) {
  const ImU32 line = IM_COL32(255, 255, 255, 31);
  const float y0 = std::max(image.min.y, s.min.y);
  const float y1 = std::min(image.max.y, s.max.y);
  const float x0 = std::max(image.min.x, s.min.x);
  const float x1 = std::min(image.max.x, s.max.x);
  // Dear ImGui puts a line half a point in, onto the middle of the rounded pixel.
  const GridLines columns = grid_lines(image.min.x, image.max.x, s.min.x, s.max.x, zoom);
  for (std::int64_t k = columns.first; k <= columns.last; ++k) {
    const float x = std::round(image.min.x + static_cast<float>(k) * zoom);
    // The ends are pulled back by the half point that Dear ImGui adds, so the line stops at the
    // visible edge of the image.
    painter.AddLine(ImVec2(x, y0 - 0.5f), ImVec2(x, y1 - 0.5f), line, 1.0f);
  }
  const GridLines rows = grid_lines(image.min.y, image.max.y, s.min.y, s.max.y, zoom);
  for (std::int64_t k = rows.first; k <= rows.last; ++k) {
    const float y = std::round(image.min.y + static_cast<float>(k) * zoom);
    painter.AddLine(ImVec2(x0 - 0.5f, y), ImVec2(x1 - 0.5f, y), line, 1.0f);
  }
}

// Darkens the part of `i` outside `a` and outlines `a`. A crop edge that lies on the image's edge
// gives an empty band, which is skipped.
void crop_frame(ImDrawList& painter, StageRect i, StageRect a) {
  const ImU32 shade = premultiplied_colour(5, 6, 10, 153);
  const auto band = [&](float x0, float y0, float x1, float y1) {
    if (x1 - x0 > 0 && y1 - y0 > 0) painter.AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), shade);
  };
  // The upper and lower bands span the full width and the side bands only the height between them.
  // Overlapping corners would be shaded twice and look darker, as the shade is translucent.
  band(i.min.x, i.min.y, i.max.x, a.min.y);
  band(i.min.x, a.max.y, i.max.x, i.max.y);
  band(i.min.x, a.min.y, a.min.x, a.max.y);
  band(a.max.x, a.min.y, i.max.x, a.max.y);
  // Dear ImGui moves a rectangle outline half a point inwards, so growing it by half a point puts
  // the line on the crop's edge.
  painter.AddRect(ImVec2(a.min.x - 0.5f, a.min.y - 0.5f), ImVec2(a.max.x + 0.5f, a.max.y + 0.5f),
                  IM_COL32(255, 77, 77, 255), 0.0f, 0, 1.0f);
}

void divider(ImDrawList& painter, StageRect s, float split_x) {
  const ImU32 stroke = premultiplied_colour(140, 140, 140, 140);
  // The order matters: the disc covers the middle of the line, and the ring and the arrow go on
  // top of the disc.
  painter.AddLine(ImVec2(split_x, s.min.y), ImVec2(split_x, s.max.y), stroke, 1.0f);
  const ImVec2 centre(split_x, (s.min.y + s.max.y) / 2);
  painter.AddCircleFilled(centre, 12.0f, IM_COL32(20, 22, 28, 220));
  painter.AddCircle(centre, 12.0f, stroke, 0, 1.0f);
  paint_text(centre, ImVec2(0.5f, 0.5f), FontFace::Sans, 13, kWhite, "\xE2\x86\x94");
}

// A line and its note below, centred on the stage.
void stage_hint(StageRect s, const char* line, const char* note) {
  const ImVec2 centre((s.min.x + s.max.x) / 2, (s.min.y + s.max.y) / 2);
  paint_text(ImVec2(centre.x, centre.y - 10), ImVec2(0.5f, 0.5f), FontFace::Sans, 15,
             premultiplied_colour(170, 170, 170, 170), line);
  paint_text(ImVec2(centre.x, centre.y + 14), ImVec2(0.5f, 0.5f), FontFace::Sans, 12,
             premultiplied_colour(110, 110, 110, 110), note);
}

// What the read-out and the after side need of the entry's last result.
struct ResultView {
  SharedBytes pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<core::CropBox> crop;
};

// Writes one left-to-right run of texts along the bottom. It stops early where data is missing, so
// the source colour can stand without a result colour; the usage hint appears when no source pixel
// can be read.
void info_bar(ImDrawList& painter, StageRect s, const ImagesWorkspace& images, bool inside, ImVec2 pointer,
              StageRect image, StageRect after, const ImageEntry& entry, const SharedBytes& pick_pixels,
              const std::optional<ResultView>& result) {
  painter.AddRectFilled(ImVec2(s.min.x, s.max.y - 24), s.max, IM_COL32(11, 12, 15, 200));
  const ImU32 grey = premultiplied_colour(150, 150, 150, 150);
  ImVec2 cursor(s.min.x + 10, s.max.y - 12);
  const auto text = [&](ImU32 colour, std::string_view t) {
    // paint_text's return value becomes the start of the next text, with a gap of 10, so calls
    // must be made in reading order.
    cursor.x = paint_text(cursor, ImVec2(0, 0.5f), FontFace::Mono, 12, colour, t) + 10;
  };
  const auto colour_run = [&](const std::uint8_t* rgba) {
    paint_colour_chip(painter, cursor, rgba_word(rgba));
    text(kWhite, pixel_colour_text(std::span<const std::uint8_t, 4>(rgba, 4)));
  };
  text(kAccent, zoom_text(images.view_zoom));
  const std::uint32_t w = entry.size.width;
  const std::uint32_t h = entry.size.height;
  const std::optional<PixelAt> pixel = inside ? pixel_at(pointer, image, images.view_zoom, w, h) : std::nullopt;
  // Byte offset of the pixel in tightly packed RGBA. For width 100, row 2, column 5 it is (2 * 100
  // + 5) * 4 = 820. The row is widened first so the product does not overflow 32 bits.
  const std::size_t pick_at = pixel ? (static_cast<std::size_t>(pixel->row) * w + pixel->column) * 4 : 0;
  // The buffer may be absent or shorter than the entry's size implies, so the end of the four
  // bytes is checked before they are read.
  if (pixel && pick_pixels && pick_at + 4 <= pick_pixels->size()) {
    text(grey, std::to_string(pixel->column) + ", " + std::to_string(pixel->row));
    colour_run(pick_pixels->data() + pick_at);
    if (!result) return;
    // The result can have another size and a crop, so the source pixel's row and column cannot
    // index it; the position is mapped through the after rectangle.
    const std::optional<PixelAt> shown =
        result_pixel_at(*pixel, image, images.view_zoom, after, result->width, result->height);
    if (!shown || !result->pixels) return;
    const std::size_t at = (static_cast<std::size_t>(shown->row) * result->width + shown->column) * 4;
    if (at + 4 > result->pixels->size()) return;
    text(grey, "\xE2\x86\x92");
    colour_run(result->pixels->data() + at);
    return;
  }
  text(grey, images.picking_colour ? "click a pixel to keep its colour \xC2\xB7 Esc to stop"
                                   : "drag to pan \xC2\xB7 wheel to zoom \xC2\xB7 double-click to fit");
}

}  // namespace

std::vector<std::uint8_t> checker_tile_rgba() {
  std::vector<std::uint8_t> rgba(16 * 16 * 4);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // Light where both coordinates fall in the same half: (0,0) and (8,8) are light, (8,0) and
      // (0,8) dark. The tile therefore repeats without a visible seam.
      const bool light = (x < 8) == (y < 8);
      const std::array<std::uint8_t, 3> colour =
          light ? std::array<std::uint8_t, 3>{58, 61, 71} : std::array<std::uint8_t, 3>{42, 45, 54};
      std::uint8_t* px = &rgba[static_cast<std::size_t>(y * 16 + x) * 4];
      px[0] = colour[0];
      px[1] = colour[1];
      px[2] = colour[2];
      px[3] = 255;
    }
  }
  return rgba;
}

// `origin` anchors the checker pattern. The stage passes its own corner, so the pattern stays
// still while the image is panned and lines up across the divider.
void paint_backdrop(ImDrawList& painter, StageRect rect, Backdrop backdrop, const std::optional<Texture>& checker,
                    ImVec2 origin) {
  const std::optional<StageRect> visible = visible_part(painter, rect);
  if (!visible) return;
  rect = *visible;  // the pattern depends on the position only
  switch (backdrop) {
    case Backdrop::Checker:
      // One tile covers 16 points, so a left edge 40 points from the origin starts at u = 2.5.
      // Coordinates beyond 1 rely on the texture being loaded with repeat. Without a checker
      // texture nothing is painted.
      if (checker)
        painter.AddImage(checker->id, rect.min, rect.max,
                         ImVec2((rect.min.x - origin.x) / 16, (rect.min.y - origin.y) / 16),
                         ImVec2((rect.max.x - origin.x) / 16, (rect.max.y - origin.y) / 16), kWhite);
      return;
    case Backdrop::Black: painter.AddRectFilled(rect.min, rect.max, IM_COL32(0, 0, 0, 255)); return;
    case Backdrop::White: painter.AddRectFilled(rect.min, rect.max, IM_COL32(255, 255, 255, 255)); return;
    case Backdrop::Magenta: painter.AddRectFilled(rect.min, rect.max, IM_COL32(255, 0, 255, 255)); return;
  }
}

void images_stage(ImagesWorkspace& images, TexturePort* textures, core::MessageLog& log) {
  ImGuiIO& io = ImGui::GetIO();
  // 1. The whole remaining area is one widget.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const float width = std::max(avail.x, 0.0f);
  const float height = std::max(avail.y, 0.0f);
  const StageRect s{origin, ImVec2(origin.x + width, origin.y + height)};
  const ImGuiID id = ImGui::GetID("##stage");
  // InvisibleButton asserts on a zero size, which a collapsed window could produce, hence the
  // minimum of 1. The stage rectangle itself keeps the true size.
  const bool clicked = ImGui::InvisibleButton("##stage", ImVec2(std::max(width, 1.0f), std::max(height, 1.0f)));
  const bool hovered = ImGui::IsItemHovered();
  const bool active = ImGui::IsItemActive();
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  // Every return from here on has to pop this clip rectangle first, or later widgets of the window
  // would be clipped to the stage.
  painter.PushClipRect(s.min, s.max, true);
  painter.AddRectFilled(s.min, s.max, kStageFill);

  // 2. Nothing selected: the invitation to drop files, or where to pick one of those open.
  if (!images.selection) {
    if (images.entries.empty()) stage_hint(s, kStageDropHint, "Several at once is fine.");
    else stage_hint(s, kStageNoSelection, kStagePickHint);
    painter.PopClipRect();
    return;
  }
  // 3. Textures, each made once.
  const std::uint64_t selected = *images.selection;
  ensure_image_textures(images, textures, selected);
  if (!images.checker_texture) {
    const std::vector<std::uint8_t> tile = checker_tile_rgba();
    // Repeat is needed because `paint_backdrop` uses coordinates beyond 1; nearest sampling keeps
    // the squares' edges hard.
    images.checker_texture = load_texture(textures, "stage-checker", 16, 16, tile,
                                          TextureSampling{.linear = false, .mipmaps = false, .repeat = true});
  }
  // 4. The entry and its group.
  const ImageEntry* entry = find_image(images, selected);
  if (!entry) {
    painter.PopClipRect();
    return;
  }
  const auto group = images.groups.find(entry->group);
  const bool changed = group != images.groups.end() && group->second.changed;
  // The read-out and the pick share this buffer and index it with the entry's width, so both
  // report the same colour for a pixel.
  const SharedBytes pick_pixels = entry->before_pixels ? entry->before_pixels : entry->source_pixels;
  const std::uint32_t w = entry->size.width;
  const std::uint32_t h = entry->size.height;

  // 5. A newly shown size is fitted as soon as the stage has a usable size.
  images.stage_size = ImVec2(width, height);
  // The size is compared, not the image, so switching between two images of 800×600 keeps pan and
  // zoom. The size is recorded at once, and `fit_pending` carries the request over frames in which
  // the stage is too small.
  if (!images.fitted_size || images.fitted_size->width != w || images.fitted_size->height != h) {
    images.fitted_size = PixelSize{w, h};
    images.fit_pending = true;
  }
  if (height > 1 && width > 1 && images.fit_pending) {
    fit(images, w, h);
    images.fit_pending = false;
  }

  // 6. The frame's input.
  const int h_key = 'H';  // the window's key codes are GLFW's, ASCII for letters
  const int space = ImGui::GetKeyIndex(ImGuiKey_Space);
  // The key index for Space can be −1 when the backend has not mapped it, so it is checked before
  // it indexes the array.
  const bool keys_held = io.KeysDown[h_key] || (space >= 0 && space < IM_ARRAYSIZE(io.KeysDown) && io.KeysDown[space]);
  // Typing an H or a space into a text field must not flip the view.
  const bool show_before = keys_held && !io.WantTextInput;
  const ImVec2 pointer = io.MousePos;
  // A purely geometric test: unlike `hovered` it stays true when something else covers the stage.
  // The validity check rejects the position Dear ImGui reports when there is no mouse.
  const bool inside = ImGui::IsMousePosValid(&pointer) && pointer.x >= s.min.x && pointer.x <= s.max.x &&
                      pointer.y >= s.min.y && pointer.y <= s.max.y;
  if (images.picking_colour && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
    images.picking_colour = false;
  const bool alt = io.KeyAlt;

  // 7. Zoom about the pointer; a wheel notch is 50 points of scroll, Ctrl turns it into the gesture.
  if (hovered) {
    const float notches = io.MouseWheel;
    const float scroll = io.KeyCtrl ? 0.0f : notches * kWheelNotchPoints;
    const float gesture = io.KeyCtrl ? zoom_factor(notches * kWheelNotchPoints, 1.0f) : 1.0f;
    const float factor = zoom_factor(scroll, gesture);
    if (inside && factor != 1.0f) {
      // The zoom works in stage coordinates, so the pointer is given relative to the stage's
      // corner, as the pan is.
      const StageView zoomed = zoom_about(StageView{images.view_pan, images.view_zoom}, factor,
                                          ImVec2(pointer.x - s.min.x, pointer.y - s.min.y));
      images.view_pan = zoomed.pan;
      images.view_zoom = zoomed.zoom;
    }
  }

  // The double-click, dragging and divider flags have to survive between frames. They are keyed by
  // small offsets from the button's id.
  ImGuiStorage& storage = *ImGui::GetStateStorage();
  const ImGuiID double_key = id + 1;
  const ImGuiID dragging_key = id + 2;
  const ImGuiID near_key = id + 3;
  // The second press of a double click is remembered until its release completes the click.
  if (hovered && io.MouseDoubleClicked[0]) storage.SetBool(double_key, true);
  // Compares squares because Dear ImGui stores the squared distance. It is the greatest distance
  // since the press, so a drag that returns to its start still counts as a drag.
  const bool dragged_far = io.MouseDragMaxDistanceSqr[0] > io.MouseDragThreshold * io.MouseDragThreshold;
  const bool mouse_release = io.MouseReleased[0];
  // The button also reports a click when a drag is released over it; that must not pick or fit.
  // Keyboard activation comes without a mouse release and passes.
  const bool primary_click = clicked && !(mouse_release && dragged_far);
  const bool pointer_known = clicked && mouse_release;  // else the keyboard's activation
  // 8. Double click: fit.
  if (primary_click && storage.GetBool(double_key)) fit(images, w, h);
  // Clearing must follow the fit above: on the release frame the button is already up, and
  // clearing first would lose the double click.
  if (!io.MouseDown[0]) storage.SetBool(double_key, false);

  // 9. Divider reach.
  const float split_x = s.min.x + width * images.split;
  bool near_divider = false;
  if (!images.toggle_compare) {
    std::optional<float> x;
    // During a press the place where it began is measured, so the divider stays grabbed when the
    // pointer gets ahead of it or leaves the stage.
    if (ImGui::IsAnyMouseDown()) x = io.MouseClickedPos[0].x;
    else if (inside) x = pointer.x;
    near_divider = x && std::fabs(*x - split_x) <= kDividerReach;
  }

  // 10. Drags: the divider when the drag started near it, else the view pans.
  const bool dragging = active && ImGui::IsMouseDragging(0);
  // What a drag moves is settled on its first frame, when the stored flag is still false; this
  // must run before the next line updates the flag. Passing over the divider later does not turn a
  // pan into a split.
  if (dragging && !storage.GetBool(dragging_key)) storage.SetBool(near_key, near_divider);
  storage.SetBool(dragging_key, dragging);
  if (dragging && !images.picking_colour) {
    if (storage.GetBool(near_key) && ImGui::IsMousePosValid(&pointer)) {
      // The split is kept as a fraction so it survives resizing: a pointer at 300 on a stage
      // starting at 100 and 800 wide gives 0.25. A stage without width leaves it as it is.
      images.split = width > 0 ? std::clamp((pointer.x - s.min.x) / width, 0.0f, 1.0f) : images.split;
    } else {
      images.view_pan.x += io.MouseDelta.x;
      images.view_pan.y += io.MouseDelta.y;
    }
  }

  // 11. A secondary click ends pick mode.
  if (hovered && ImGui::IsMouseClicked(1)) images.picking_colour = false;

  // 12. A pick: the colour under the click is locked; a click that cannot be placed ends pick mode.
  const StageRect image = image_rect(s.min, StageView{images.view_pan, images.view_zoom}, w, h);
  // An Alt click picks without pick mode. A keyboard activation has no position to read, so it
  // takes the branch that ends the mode.
  if (primary_click && (images.picking_colour || alt)) {
    const std::optional<PixelAt> pixel =
        pointer_known ? pixel_at(pointer, image, images.view_zoom, w, h) : std::nullopt;
    const std::size_t at = pixel ? (static_cast<std::size_t>(pixel->row) * w + pixel->column) * 4 : 0;
    if (pixel && pick_pixels && at + 4 <= pick_pixels->size()) {
      const std::uint8_t* px = pick_pixels->data() + at;
      lock_palette_colour(images, {px[0], px[1], px[2], px[3]}, log);
    } else {
      images.picking_colour = false;
    }
  }

  // 13. Cursor.
  if (images.picking_colour || alt) {
    request_crosshair_cursor();
  } else if (near_divider) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  }

  // 14. Drawing. The entry may have moved if the lock queued runs; look it up again.
  entry = find_image(images, selected);
  if (!entry) {
    painter.PopClipRect();
    return;
  }
  std::optional<ResultView> result;
  if (entry->result) {
    const PreviewFacts facts = preview_facts(*entry->result);
    result = ResultView{facts.pixels, facts.width, facts.height, crop_of(*entry->result)};
  }
  const bool show_result = entry->after_texture && changed && result;
  // Falls back from the processed result to the painted texture, then to the before texture, so
  // the after side shows an image while a result is still on its way.
  const Texture* after_texture = show_result              ? &*entry->after_texture
                                 : entry->painted_texture ? &*entry->painted_texture
                                 : entry->before_texture  ? &*entry->before_texture
                                                          : nullptr;
  // The read-out places the result through the crop even before its texture arrives.
  const StageRect result_after = changed && result ? after_rect(image, result->crop) : image;
  const StageRect after = show_result ? result_after : image;

  const bool after_shown = !(images.toggle_compare && show_before);
  const ImVec2 clip_min = painter.GetClipRectMin();
  const ImVec2 clip_max = painter.GetClipRectMax();
  // The after side's backdrop is opaque, so the part of the before side it covers is left undrawn.
  const float before_right = !after_shown            ? clip_max.x
                             : images.toggle_compare ? clip_min.x
                                                     : std::clamp(split_x, clip_min.x, clip_max.x);
  if (before_right > clip_min.x) {
    // Passing false replaces the current clip and does not intersect with it, which is why the
    // bounds are built from the stage's clip and clamped to it.
    painter.PushClipRect(clip_min, ImVec2(before_right, clip_max.y), false);
    paint_backdrop(painter, image, images.backdrop, images.checker_texture, s.min);
    if (entry->before_texture) draw_texture(painter, *entry->before_texture, image);
    painter.PopClipRect();
  }
  if (after_shown) {
    const float left = images.toggle_compare ? clip_min.x : std::max(clip_min.x, split_x);
    painter.PushClipRect(ImVec2(left, clip_min.y), clip_max, false);
    paint_backdrop(painter, image, images.backdrop, images.checker_texture, s.min);
    if (after_texture) draw_texture(painter, *after_texture, after);
    painter.PopClipRect();
  }
  if (images.view_zoom >= kGridFromZoom) pixel_grid(painter, s, image, images.view_zoom);
  // Drawn over both sides, so the area the crop removes is also shaded on the before image.
  if (changed && !same_rect(after, image)) crop_frame(painter, image, after);
  if (!images.toggle_compare) divider(painter, s, split_x);
  const ImU32 caption = premultiplied_colour(170, 170, 170, 170);
  paint_text(ImVec2(s.min.x + 10, s.min.y + 8), ImVec2(0, 0), FontFace::Sans, 12, caption, "Before");
  paint_text(ImVec2(s.max.x - 10, s.min.y + 8), ImVec2(1, 0), FontFace::Sans, 12, caption,
             images.toggle_compare ? "Hold H for before" : "After");
  // An unchanged group gets no result colour, so the bar then shows the source pixel alone.
  const std::optional<ResultView> readout_result =
      changed && result && group != images.groups.end() ? result : std::nullopt;
  info_bar(painter, s, images, inside, pointer, image, result_after, *entry, pick_pixels, readout_result);
  painter.PopClipRect();
}

}  // namespace vantolin::ui
