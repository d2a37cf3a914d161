// The UV editor's main area: header rows, canvas drawing, the canvas textures and the status strip.
#include "vantolin-ui/uv/canvas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "vantolin-ui/input/pointer_events.h"
#include "vantolin-ui/uv/header.h"
#include "vantolin-ui/uv/paint.h"
#include "vantolin-ui/uv/tools.h"
#include "vantolin-ui/widgets/cursor.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/imgui_internals.h"

namespace vantolin::ui {

namespace {

ImU32 colour_of(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) { return IM_COL32(r, g, b, a); }
ImU32 colour_of(std::array<std::uint8_t, 4> c) { return IM_COL32(c[0], c[1], c[2], c[3]); }

ImVec2 vec(std::array<float, 2> p) { return {p[0], p[1]}; }

// Rounds half away from zero, as the pixel positions of lines are given.
double round_away(double x) { return std::round(x); }

// A rectangle in screen pixels, with y growing downward. It may be empty or inverted, so code that
// draws with one tests positive() first.
struct Box {
  ImVec2 min, max;
  bool positive() const { return max.x > min.x && max.y > min.y; }
  // Rectangles that don't meet give an inverted box instead of an error: x 0 to 10 clipped to 20
  // to 30 gives min 20, max 10, for which positive() is false.
  Box clipped(const Box& to) const {
    return {ImVec2(std::max(min.x, to.min.x), std::max(min.y, to.min.y)),
            ImVec2(std::min(max.x, to.max.x), std::min(max.y, to.max.y))};
  }
};

// Texture coordinates count periods from origin, not from the box, so the pattern stays fixed to
// origin however the box is cut. With origin 8, period 16 and box.min.x 40, u starts at 2. Such
// values pass 1, so the texture needs repeat sampling, which ensure_pattern sets.
void draw_repeating(ImDrawList& draw, const Texture& texture, Box box, ImVec2 origin, float period) {
  if (!box.positive()) return;
  draw.AddImage(texture.id, box.min, box.max, ImVec2((box.min.x - origin.x) / period, (box.min.y - origin.y) / period),
                ImVec2((box.max.x - origin.x) / period, (box.max.y - origin.y) / period));
}

// A closed dashed rectangle through the corners, dashes and gaps in pixels along each side.
void dashed_rect(ImDrawList& draw, ImVec2 a, ImVec2 b, float dash, float gap, ImU32 colour) {
  // The first corner is repeated at the end so that the fourth side can read corners[side + 1] and
  // close the outline.
  const ImVec2 corners[5] = {a, ImVec2(b.x, a.y), b, ImVec2(a.x, b.y), a};
  for (int side = 0; side < 4; ++side) {
    const ImVec2 p = corners[side], q = corners[side + 1];
    const float length = std::hypot(q.x - p.x, q.y - p.y);
    // Written as a negated test so that a NaN length is skipped along with zero; the division
    // below needs a positive, finite length.
    if (!(length > 0) || !std::isfinite(length)) continue;
    const ImVec2 dir((q.x - p.x) / length, (q.y - p.y) / length);
    // Long sides far off the canvas are bounded by the clip rectangle, not by the dash count.
    const float limit = std::min(length, 65536.0f);
    for (float t = 0; t < limit; t += dash + gap) {
      // The last dash is cut at the corner. A side of 12 with dash 5 and gap 4 gets dashes 0 to 5
      // and 9 to 12.
      const float e = std::min(t + dash, length);
      draw.AddLine(ImVec2(p.x + dir.x * t, p.y + dir.y * t), ImVec2(p.x + dir.x * e, p.y + dir.y * e), colour, 1);
    }
  }
}

// Writes one line as two triangles straight into the draw list, without AddLine's path and
// anti-aliasing work, because a wireframe can need very many. The vertices sample the font atlas's
// white pixel, so the atlas must be the draw list's current texture.
void quad_segment(ImDrawList& draw, ImVec2 a, ImVec2 b, float width, ImU32 colour) {
  float dx = b.x - a.x, dy = b.y - a.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  const float half = width / 2;
  // Scales the direction to half the width, so that n, its perpendicular, reaches from the centre
  // line to either long side. For (0,0) to (10,0) at width 2, n is (0,1) and the quad spans y -1
  // to 1.
  if (length > 0) dx = dx / length * half, dy = dy / length * half;
  else dx = half, dy = 0;  // a collapsed edge: a square spot
  const ImVec2 n(-dy, dx);
  // For a collapsed edge, this moves the two ends half a width apart on either side of the point;
  // otherwise the quad would have no area.
  const ImVec2 along = length > 0 ? ImVec2(0, 0) : ImVec2(-half, 0);
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  draw.PrimReserve(6, 4);
  // Read after PrimReserve, which can begin a new vertex offset and reset this index to 0 when
  // 16-bit indices would run out. Writing vertices advances it, so the six indices are written
  // from the saved copy.
  const ImDrawIdx i = ImDrawIdx(draw._VtxCurrentIdx);
  draw.PrimWriteIdx(i), draw.PrimWriteIdx(ImDrawIdx(i + 1)), draw.PrimWriteIdx(ImDrawIdx(i + 2));
  draw.PrimWriteIdx(i), draw.PrimWriteIdx(ImDrawIdx(i + 2)), draw.PrimWriteIdx(ImDrawIdx(i + 3));
  const ImVec2 a0(a.x + along.x, a.y), b0(b.x - along.x, b.y);
  draw.PrimWriteVtx(ImVec2(a0.x + n.x, a0.y + n.y), uv, colour);
  draw.PrimWriteVtx(ImVec2(b0.x + n.x, b0.y + n.y), uv, colour);
  draw.PrimWriteVtx(ImVec2(b0.x - n.x, b0.y - n.y), uv, colour);
  draw.PrimWriteVtx(ImVec2(a0.x - n.x, a0.y - n.y), uv, colour);
}

// The span refers to the description's own palette bytes and must not be kept longer than they
// live. An empty span stands for no palette.
std::span<const std::uint8_t> palette_of(const UvDescription& d) {
  return d.palette ? std::span<const std::uint8_t>(*d.palette) : std::span<const std::uint8_t>{};
}

// Splits each value lowest byte first, whatever the machine's byte order: 0xFF804020 becomes 20 40
// 80 FF, so red sits in the low byte.
std::vector<std::uint8_t> bytes_of(const std::vector<std::uint32_t>& values) {
  std::vector<std::uint8_t> rgba(values.size() * 4);
  for (std::size_t i = 0; i < values.size(); ++i)
    for (int c = 0; c < 4; ++c) rgba[i * 4 + c] = std::uint8_t(values[i] >> (8 * c));
  return rgba;
}

// Fills the slot once and leaves it alone afterwards; a slot that is still empty is tried again on
// the next call, so callers test it before drawing. Repeat sampling is what lets draw_repeating
// use coordinates beyond 0 to 1.
void ensure_pattern(std::optional<Texture>& slot, TexturePort* port, const char* name, std::uint32_t side,
                    const std::vector<std::uint8_t>& rgba) {
  if (slot) return;
  TextureSampling sampling;
  sampling.linear = false;
  sampling.repeat = true;
  slot = load_texture(port, name, side, side, rgba, sampling);
}

// The geometry shared by the drawing helpers for one frame. The tile is the unit UV square on
// screen, with v = 1 at its top edge. It is rebuilt each frame after input has been applied.
struct CanvasFrame {
  UvViewTransform view;
  Box canvas;
  Box tile;
  ImDrawList* draw = nullptr;
};

// Shades the part of the paint grid outside the unit tile. The top and bottom bands take the full
// width and the side bands only the tile's height, so none overlap; the fill is translucent and an
// overlap would show darker.
void draw_margin(const CanvasFrame& f, UvViewState& view, const core::PaintGrid& grid, Box rect) {
  ImDrawList& draw = *f.draw;
  const Box bands[4] = {
      {rect.min, ImVec2(rect.max.x, f.tile.min.y)},
      {ImVec2(rect.min.x, f.tile.max.y), rect.max},
      {ImVec2(rect.min.x, f.tile.min.y), ImVec2(f.tile.min.x, f.tile.max.y)},
      {ImVec2(f.tile.max.x, f.tile.min.y), ImVec2(rect.max.x, f.tile.max.y)},
  };
  for (const Box& band : bands) {
    if (!band.positive()) continue;
    draw.AddRectFilled(band.min, band.max, colour_of(10, 12, 16, 97));
    // Anchoring the hatch at the canvas corner keeps the stripes still on screen while the view
    // pans, and clipping first limits the quad to what can be seen.
    if (view.hatch_texture) draw_repeating(draw, *view.hatch_texture, band.clipped(f.canvas), f.canvas.min, 10);
  }
  // The extent is ordered left u, right u, top v, bottom v. A grid that stays within 0 to 1 on
  // both axes has no margin, so it gets neither outline nor label.
  const std::array<double, 4> e = grid_uv_extent(grid.grid);
  if (!(e[0] < 0 || e[1] > 1 || e[2] > 1 || e[3] < 0)) return;
  dashed_rect(draw, ImVec2(rect.min.x + 0.5f, rect.min.y + 0.5f), ImVec2(rect.max.x + 0.5f, rect.max.y + 0.5f), 5, 4,
              colour_of(216, 162, 74, 115));
  // The label hangs above the grid's top edge, so it is dropped when the grid is 120 pixels wide
  // or less, or when that edge is well outside the canvas.
  const float top = rect.min.y - f.canvas.min.y;
  if (rect.max.x - rect.min.x > 120 && top > -40 && top < f.canvas.max.y - f.canvas.min.y) {
    FontScope mono(FontFace::Mono, 11.0f);
    const std::string label = drawable_text("scratch — not saved");
    const float height = ImGui::GetFontSize();
    draw.AddText(ImVec2(rect.min.x + 6, rect.min.y - 4 - height), colour_of(216, 162, 74, 217), label.c_str());
  }
}

// Snaps to a whole pixel within the canvas, then adds a half so that a one-pixel line fills one
// column instead of blurring over two. With width 800, centre 0.5 and zoom 400, u = 0.25 gives
// 300.5 plus the origin.
double line_x(const UvViewTransform& v, double u) {
  return round_away(v.view_size[0] / 2 + (u - v.centre[0]) * v.zoom) + 0.5 + v.origin[0];
}
// The offset is subtracted here because v grows upward while screen y grows downward.
double line_y(const UvViewTransform& v, double vv) {
  return round_away(v.view_size[1] / 2 - (vv - v.centre[1]) * v.zoom) + 0.5 + v.origin[1];
}

// Draws the lines between texels once a texel covers at least 7 pixels on both axes; below that
// they would merge into a haze. Only lines inside both the grid and the view are visited, so the
// cost follows the canvas size, not the texture size.
void draw_texel_lines(const CanvasFrame& f, const UvDescription& d, const core::PaintGrid& grid, Box rect) {
  const UvViewTransform& v = f.view;
  const double tw = d.texel_width, th = d.texel_height;
  if (!(v.zoom / tw >= 7 && v.zoom / th >= 7)) return;
  const std::array<double, 4> e = grid_uv_extent(grid.grid);
  const double w = v.view_size[0], h = v.view_size[1];
  const double vis_left = v.centre[0] - w / (2 * v.zoom), vis_right = v.centre[0] + w / (2 * v.zoom);
  const double vis_bottom = v.centre[1] - h / (2 * v.zoom), vis_top = v.centre[1] + h / (2 * v.zoom);
  const Box shown = rect.clipped(f.canvas);
  if (!shown.positive()) return;
  const ImU32 colour = colour_of(255, 255, 255, 23);
  // Line numbers count texels from u = 0 and are negative in a left margin. With 64 texels, a grid
  // from -0.25 to 1.25 and a view from 0.1 to 0.3, k runs from floor(6.4) = 6 to min(80,
  // ceil(19.2)) = 20.
  const double k0 = std::floor(std::max(e[0], vis_left) * tw), k1 = std::min(e[1] * tw, std::ceil(vis_right * tw));
  for (double k = k0; k <= k1; ++k) {
    const float x = float(line_x(v, k / tw));
    f.draw->AddLine(ImVec2(x, shown.min.y), ImVec2(x, shown.max.y), colour, 1);
  }
  const double j0 = std::floor(std::max(e[3], vis_bottom) * th), j1 = std::min(e[2] * th, std::ceil(vis_top * th));
  for (double k = j0; k <= j1; ++k) {
    const float y = float(line_y(v, k / th));
    f.draw->AddLine(ImVec2(shown.min.x, y), ImVec2(shown.max.x, y), colour, 1);
  }
}

// Zoom is in pixels per UV unit, so below 48 the quarter lines would be less than 12 pixels apart
// and are left out. The middle line is drawn stronger.
void draw_guides(const CanvasFrame& f, const UvViewState& view) {
  if (!(view.zoom >= 48 && view.guides)) return;
  for (double at : {0.25, 0.5, 0.75}) {
    const ImU32 colour = colour_of(122, 175, 255, at == 0.5 ? 87 : 51);
    const float x = float(line_x(f.view, at)), y = float(line_y(f.view, at));
    f.draw->AddLine(ImVec2(x, f.tile.min.y), ImVec2(x, f.tile.max.y), colour, 1);
    f.draw->AddLine(ImVec2(f.tile.min.x, y), ImVec2(f.tile.max.x, y), colour, 1);
  }
}

// Draws the edges in passes from faint to strong: other materials, then edges shared by several
// faces, then outline edges with one face, then selected edges. Each earlier pass leaves out
// selected edges, so translucent colours don't build up and the selection ends on top.
void draw_wireframe(const CanvasFrame& f, const UvViewState& view, const core::UvMap& map, const UvDescription& d) {
  std::vector<bool> selected(map.vertex_count, false);
  for (std::uint64_t v : view.selection) {
    // Stopping at the first index past the map relies on the selection being in ascending order;
    // with another order, valid vertices after it would be missed. The test also keeps a selection
    // larger than the map from writing out of range.
    if (v >= map.vertex_count) break;
    selected[v] = true;
  }
  // An edge counts as selected only when both of its ends are.
  const auto is_selected = [&](std::uint64_t e) {
    const std::uint32_t a = map.edges[2 * e], b = map.edges[2 * e + 1];
    return a < selected.size() && b < selected.size() && selected[a] && selected[b];
  };
  const auto material = [&](std::uint64_t e) -> std::uint64_t {
    return e < map.edge_material.size() ? map.edge_material[e] : 0;
  };
  const auto faces = [&](std::uint64_t e) { return e < map.edge_faces.size() ? map.edge_faces[e] : 0; };
  // The edge test looks at centre lines only, so the bounds are widened by 4 pixels. That is more
  // than half the widest stroke, so an edge just outside the canvas still shows its inner side.
  const std::array<float, 4> clip{f.canvas.min.x - 4, f.canvas.min.y - 4, f.canvas.max.x + 4, f.canvas.max.y + 4};
  ImDrawList& draw = *f.draw;
  draw_uv_edges(draw, map, f.view, clip, 1.0f, wire_colour(view, 0.18),
                [&](std::uint64_t e) { return material(e) != d.slot && !is_selected(e); });
  draw_uv_edges(draw, map, f.view, clip, 1.0f, wire_colour(view, 0.6),
                [&](std::uint64_t e) { return material(e) == d.slot && faces(e) > 1 && !is_selected(e); });
  draw_uv_edges(draw, map, f.view, clip, 1.6f, wire_colour(view, 1.0),
                [&](std::uint64_t e) { return material(e) == d.slot && faces(e) == 1 && !is_selected(e); });
  draw_uv_edges(draw, map, f.view, clip, 1.8f, {255, 157, 60, 242}, is_selected);
  // Above this limit no vertex squares are drawn, not even selected ones; selected edges still
  // show.
  if (map.vertex_count > kUvMaxDrawnVertices) return;
  const std::array<float, 4> canvas{f.canvas.min.x, f.canvas.min.y, f.canvas.max.x, f.canvas.max.y};
  const auto uv_of = [&](std::uint64_t v) {
    return std::array<double, 2>{map.vertex_uvs[2 * v], map.vertex_uvs[2 * v + 1]};
  };
  const std::uint64_t count = std::min<std::uint64_t>(map.vertex_count, map.vertex_uvs.size() / 2);
  // Unselected vertices appear only at close zoom, while selected ones are drawn at any zoom,
  // larger and last so that they stay on top.
  if (view.zoom >= 120)
    for (std::uint64_t v = 0; v < count; ++v)
      if (!selected[v]) draw_uv_vertex(draw, f.view, canvas, uv_of(v), 1.5f, wire_colour(view, 0.85));
  for (std::uint64_t v : view.selection) {
    if (v >= count) break;
    draw_uv_vertex(draw, f.view, canvas, uv_of(v), 2.5f, {255, 157, 60, 255});
  }
}

// Hiding the overlay keeps its texture for the next time it is shown; removing the image drops it.
void draw_overlay(const CanvasFrame& f, UvViewState& view, TexturePort* port) {
  if (!view.overlay_image) view.drop_texture(view.overlay_texture);
  if (!view.overlay_image || !view.overlay_shown || !(view.overlay_opacity > 0)) return;
  // An existing texture is never compared with the image, so code that replaces overlay_image must
  // also drop overlay_texture for the new pixels to appear.
  if (!view.overlay_texture) {
    TextureSampling sampling;
    view.overlay_texture = load_texture(port, "uv-overlay", view.overlay_image->width, view.overlay_image->height,
                                        view.overlay_image->rgba, sampling);
  }
  if (!view.overlay_texture) return;
  // Capped at 1 before scaling so that the cast to a byte can't wrap. An opacity of 0.5 gives 128.
  const int alpha = int(std::lround(std::min(double(view.overlay_opacity), 1.0) * 255));
  f.draw->AddImage(view.overlay_texture->id, f.tile.min, f.tile.max, ImVec2(0, 0), ImVec2(1, 1),
                   colour_of(255, 255, 255, std::uint8_t(alpha)));
}

// Paints back to front, so the order of the calls decides what covers what. The clip rectangle
// pushed here is popped at the end, so an early return in between would leave the draw list's clip
// stack unbalanced.
void draw_canvas(const CanvasFrame& f, UvViewState& view, UvStore& store, const UvDescription& d, TexturePort* port) {
  ImDrawList& draw = *f.draw;
  draw.PushClipRect(f.canvas.min, f.canvas.max, true);
  draw.AddRectFilled(f.canvas.min, f.canvas.max, colour_of(20, 22, 27));
  std::optional<UvSession> session;
  if (d.mesh_key) session = store.session(*d.mesh_key, d.texture_key);
  const core::UvMap* map = session ? session->map : nullptr;
  // Painting layers need a texture key, a mesh map and a grid together. Without them the tile gets
  // a plain fill, and the outline, overlay, guides and wireframe can still be drawn.
  const core::PaintGrid* grid = d.texture_key && map && session->grid ? session->grid : nullptr;
  if (!grid) {
    draw.AddRectFilled(f.tile.min, f.tile.max, colour_of(27, 30, 37));
  } else {
    const std::array<double, 4> e = grid_uv_extent(grid->grid);
    // Pairs left with top and right with bottom, so min is the upper left corner on screen.
    const Box rect{vec(uv_to_canvas(f.view, {e[0], e[2]})), vec(uv_to_canvas(f.view, {e[1], e[3]}))};
    ensure_pattern(view.checker_texture, port, "uv-checker", 16, uv_checker_rgba());
    // The hatch has to be ready before draw_margin, which only reads the slot.
    ensure_pattern(view.hatch_texture, port, "uv-hatch", 10, uv_hatch_rgba());
    if (view.checker_texture) draw_repeating(draw, *view.checker_texture, rect.clipped(f.canvas), f.canvas.min, 16);
    // Runs before the texture is added to the draw list, because it may release the old one and
    // put another id in its place.
    sync_workspace_texture(view, port, *grid, d, store.revision());
    if (view.workspace_texture) draw.AddImage(view.workspace_texture->id, rect.min, rect.max);
    draw_margin(f, view, *grid, rect);
  }
  draw.PathRect(ImVec2(f.tile.min.x + 0.5f, f.tile.min.y + 0.5f), ImVec2(f.tile.max.x + 0.5f, f.tile.max.y + 0.5f));
  draw.PathStroke(colour_of(108, 118, 134), ImDrawFlags_Closed, 1);
  draw_overlay(f, view, port);
  // Drawn after the overlay so that the texel lines stay visible over it.
  if (grid) {
    const std::array<double, 4> e = grid_uv_extent(grid->grid);
    draw_texel_lines(f, d, *grid,
                     Box{vec(uv_to_canvas(f.view, {e[0], e[2]})), vec(uv_to_canvas(f.view, {e[1], e[3]}))});
  }
  draw_guides(f, view);
  if (map) draw_wireframe(f, view, *map, d);
  // The drag's ends are kept in UV space and converted each frame, so the box follows a pan or
  // zoom. They are sorted because a drag can go in any direction.
  if (const auto* box = std::get_if<BoxSelect>(&view.drag)) {
    const std::array<float, 2> a = uv_to_canvas(f.view, box->start), b = uv_to_canvas(f.view, box->current);
    const ImVec2 lo(std::min(a[0], b[0]), std::min(a[1], b[1])), hi(std::max(a[0], b[0]), std::max(a[1], b[1]));
    draw.AddRectFilled(lo, hi, colour_of(74, 134, 216, 31));
    dashed_rect(draw, ImVec2(lo.x + 0.5f, lo.y + 0.5f), ImVec2(hi.x + 0.5f, hi.y + 0.5f), 4, 3,
                colour_of(122, 175, 255, 242));
  }
  // Outlines the texel under the pencil. The hovered texel counts from the grid's corner, and the
  // grid's origin is where the texture begins inside it.
  if (grid && view.tool == Tool::Pencil && view.hovered_texel && d.texture_width && d.texture_height) {
    const double tw = double(d.texture_width), th = double(d.texture_height);
    // Subtracting as doubles lets a texel in the left margin come out negative. With origin 32 and
    // width 64, texel 48 gives u = 0.25 and texel 16 gives -0.25.
    const double u = (double((*view.hovered_texel)[0]) - double(grid->grid.origin_x)) / tw;
    // Texel rows run downward while v runs upward, hence the 1 minus; the result is the texel's
    // top edge.
    const double v = 1 - (double((*view.hovered_texel)[1]) - double(grid->grid.origin_y)) / th;
    const ImVec2 at(float(line_x(f.view, u)), float(line_y(f.view, v)));
    // At least 3 pixels a side, so the marker can still be seen when texels are smaller than that.
    const float w = float(std::max(view.zoom / tw, 3.0)), h = float(std::max(view.zoom / th, 3.0));
    draw.AddRect(ImVec2(at.x - 0.5f, at.y - 0.5f), ImVec2(at.x + w + 0.5f, at.y + h + 0.5f),
                 colour_of(255, 255, 255, 230), 0, 0, 1);
  }
  if (d.message && !d.message->empty()) {
    FontScope sans(FontFace::Sans, 13.0f);
    const std::string text = drawable_text(*d.message);
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    const ImVec2 centre((f.canvas.min.x + f.canvas.max.x) / 2, (f.canvas.min.y + f.canvas.max.y) / 2);
    // Rounded to whole pixels so that the glyphs stay sharp.
    draw.AddText(ImVec2(std::round(centre.x - size.x / 2), std::round(centre.y - size.y / 2)), colour_of(154, 160, 171),
                 text.c_str());
  }
  draw.PopClipRect();
}

// The status text has priority: the hint on the right is left out unless more than 24 pixels
// remain between them, as in a narrow panel.
void draw_status_strip(ImDrawList& draw, Box strip, const std::string& status) {
  draw.AddRectFilled(strip.min, strip.max, ImGui::GetColorU32(ImGuiCol_WindowBg));
  const float middle = strip.max.y - 11;
  float status_right = strip.min.x + 8;
  {
    // The text is measured while its own font is active, since CalcTextSize uses the current one.
    // The inner block ends this font before the hint's begins.
    FontScope mono(FontFace::Mono, 11.0f);
    const std::string text = drawable_text(status);
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    draw.AddText(ImVec2(strip.min.x + 8, std::round(middle - size.y / 2)), colour_of(154, 160, 171), text.c_str());
    status_right += size.x;
  }
  FontScope sans(FontFace::Sans, 11.0f);
  const std::string hint = drawable_text(kUvCanvasHint);
  const ImVec2 size = ImGui::CalcTextSize(hint.c_str());
  const float left = strip.max.x - 8 - size.x;
  if (left > status_right + 24)
    draw.AddText(ImVec2(left, std::round(middle - size.y / 2)), colour_of(86, 93, 107), hint.c_str());
}

UvFrameInput frame_input() {
  const ImGuiIO& io = ImGui::GetIO();
  UvFrameInput input;
  input.events = frame_pointer_events();
  // The Super key counts as Ctrl, so Command works on macOS.
  input.shift = io.KeyShift, input.ctrl = io.KeyCtrl || io.KeySuper, input.alt = io.KeyAlt;
  input.wheel = io.MouseWheel;
  // The pointer stays empty when ImGui has no valid mouse position, rather than passing on its
  // placeholder coordinates.
  if (ImGui::IsMousePosValid(&io.MousePos)) input.pointer = std::array<float, 2>{io.MousePos.x, io.MousePos.y};
  input.covered = [](std::array<float, 2> p) { return imgui_internals::other_window_above(ImVec2(p[0], p[1])); };
  return input;
}

}  // namespace

std::vector<std::uint8_t> uv_checker_rgba() {
  std::vector<std::uint8_t> rgba(16 * 16 * 4);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Cells of 8 pixels are dark where x and y fall in the same half: (0,0) is dark, (8,0)
      // light, (8,8) dark.
      const bool dark = (x < 8) == (y < 8);
      const std::uint8_t c[4] = {std::uint8_t(dark ? 34 : 43), std::uint8_t(dark ? 37 : 47),
                                 std::uint8_t(dark ? 44 : 56), 255};
      std::copy(c, c + 4, rgba.begin() + (y * 16 + x) * 4);
    }
  return rgba;
}

std::vector<std::uint8_t> uv_hatch_rgba() {
  // Straight alpha for the renderer: the amber at the premultiplied alpha the bands give.
  std::vector<std::uint8_t> rgba(10 * 10 * 4, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      // Pixels on one diagonal share the sum s, so |s - 6| and |s - 14| divided by the square root
      // of 2 are distances to two slanted lines. Pixel (2,3) has s = 6 and gets full coverage,
      // alpha 26; (3,3) is 0.71 away and gets alpha 21; (0,0) is too far and stays transparent.
      const float s = (float(x) + 0.5f) + (float(y) + 0.5f);
      const float d = std::min(std::abs(s - 6), std::abs(s - 14)) / 1.4142135f;
      const float coverage = std::clamp(1.5f - d, 0.0f, 1.0f);
      const int alpha = int(std::clamp(coverage * 26 + 0.5f, 0.0f, 255.0f));
      if (alpha == 0) continue;
      std::uint8_t* p = &rgba[(y * 10 + x) * 4];
      p[0] = 216, p[1] = 162, p[2] = 74, p[3] = std::uint8_t(alpha);
    }
  return rgba;
}

std::uint64_t draw_uv_edges(ImDrawList& draw, const core::UvMap& map, const UvViewTransform& view,
                            std::array<float, 4> clip, float width, std::array<std::uint8_t, 4> colour,
                            const std::function<bool(std::uint64_t)>& filter) {
  if (colour[3] == 0) return 0;
  const ImU32 c = colour_of(colour);
  // Counts are limited by what the arrays really hold, so a map whose stated counts exceed its
  // data isn't read past the end.
  const std::uint64_t count = std::min<std::uint64_t>(map.edge_count, map.edges.size() / 2);
  const std::uint64_t vertices = std::min<std::uint64_t>(map.vertex_count, map.vertex_uvs.size() / 2);
  std::uint64_t drawn = 0;
  for (std::uint64_t e = 0; e < count; ++e) {
    const std::uint32_t a = map.edges[2 * e], b = map.edges[2 * e + 1];
    // The index test comes first, so the filter runs only for edges with two valid ends, and the
    // coordinate reads below stay in range.
    if (a >= vertices || b >= vertices || !filter(e)) continue;
    const std::array<float, 2> p = uv_to_canvas(view, {map.vertex_uvs[2 * a], map.vertex_uvs[2 * a + 1]});
    const std::array<float, 2> q = uv_to_canvas(view, {map.vertex_uvs[2 * b], map.vertex_uvs[2 * b + 1]});
    // Rejects an edge only when its bounding box lies wholly to one side of the clip. A slanted
    // edge passing outside a corner may be kept and counted, and the draw list's clip rectangle
    // then hides it.
    if (std::max(p[0], q[0]) < clip[0] || std::min(p[0], q[0]) > clip[2] || std::max(p[1], q[1]) < clip[1] ||
        std::min(p[1], q[1]) > clip[3])
      continue;
    quad_segment(draw, vec(p), vec(q), width, c);
    ++drawn;
  }
  return drawn;
}

void draw_uv_vertex(ImDrawList& draw, const UvViewTransform& view, std::array<float, 4> canvas,
                    std::array<double, 2> uv, float h, std::array<std::uint8_t, 4> colour) {
  const std::array<float, 2> p = uv_to_canvas(view, uv);
  if (p[0] < canvas[0] - h || p[0] > canvas[2] + h || p[1] < canvas[1] - h || p[1] > canvas[3] + h) return;
  draw.AddRectFilled(ImVec2(p[0] - h, p[1] - h), ImVec2(p[0] + h, p[1] + h), colour_of(colour));
}

void sync_workspace_texture(UvViewState& view, TexturePort* port, const core::PaintGrid& grid, const UvDescription& d,
                            std::uint64_t revision) {
  // Everything that decides the uploaded pixels' freshness: which texture, the store's revision
  // and the grid's size. An edit that doesn't change the revision won't reach the screen.
  const WorkspaceTextureKey key{d.texture_key.value_or(""), revision, grid.grid.grid_width, grid.grid.grid_height};
  const bool same = view.workspace_texture && view.workspace_key.texture_key == key.texture_key &&
                    view.workspace_key.revision == key.revision && view.workspace_key.grid_width == key.grid_width &&
                    view.workspace_key.grid_height == key.grid_height;
  if (same || port == nullptr) return;
  // Texture sizes are 32-bit and must not be zero. In these cases the previous texture and key
  // stay as they were.
  if (key.grid_width == 0 || key.grid_height == 0 || key.grid_width > 0xFFFFFFFFu || key.grid_height > 0xFFFFFFFFu)
    return;
  const std::vector<std::uint8_t> rgba =
      bytes_of(grid_window_rgba(grid, palette_of(d), 0, 0, key.grid_width, key.grid_height));
  const auto w = std::uint32_t(key.grid_width), h = std::uint32_t(key.grid_height);
  // With an unchanged size the pixels are replaced in the existing texture, as after a paint
  // stroke. If the size differs or the port refuses, the old texture is released and a new one
  // loaded.
  const bool in_place = view.workspace_texture && view.workspace_texture->width == w &&
                        view.workspace_texture->height == h && view.workspace_key.grid_width == w &&
                        view.workspace_key.grid_height == h;
  if (!(in_place && port->replace_region(view.workspace_texture->id, 0, 0, w, h, rgba))) {
    if (view.workspace_texture) port->release(view.workspace_texture->id);
    TextureSampling sampling;
    sampling.linear = false;
    view.workspace_texture = load_texture(port, "uv-workspace", w, h, rgba, sampling);
  }
  // Stored even if loading gave no texture; the check at the top also asks for a texture, so the
  // next call tries again.
  view.workspace_key = key;
}

void uv_header_rows(UvViewState& view, UvStore& store, const UvDescription& d, core::MessageLog& log) {
  uv_header_bar(ImGui::GetContentRegionAvail().x, d, view, store);
  uv_tools_row(view, store, d, log, d.mesh_key.value_or(""));
  if (!d.texture_key) return;
  const bool rgba = !d.palette || d.palette->empty();
  // Taken before the paint row moves the cursor, because the palette popup is placed at the row's
  // left edge.
  const ImVec2 row_left = ImGui::GetCursorScreenPos();
  uv_paint_row(view, d, rgba, palette_of(d), store, log);
  if (view.palette_target == kPaletteClosed) return;
  // Refers to the last item submitted, so it must be read before anything else is added after the
  // paint row.
  const float row_bottom = ImGui::GetItemRectMax().y;
  ImGui::SetNextWindowPos(ImVec2(row_left.x + 8, row_bottom + 2));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoFocusOnAppearing;
  if (ImGui::Begin("##uv-palette-popup", nullptr, flags)) {
    imgui_internals::keep_current_window_above_panels();
    uv_palette_popup(view.palette_target, view, rgba, palette_of(d));
  }
  // ImGui needs End after every Begin, even one that returned false.
  ImGui::End();
}

// The order within a frame matters: release old textures, lay out the header to learn where the
// canvas starts, record the canvas size, apply input, and only then compute the transform and
// draw, so the picture shows this frame's edits.
void uv_editor_frame(std::array<float, 4> area, UvViewState& view, UvStore& store, const UvDescription& d,
                     core::MessageLog& log, TexturePort* port) {
  // Released before anything is drawn, so this frame's draw list can't refer to these ids. Without
  // a port the list is just emptied.
  if (port)
    for (ImTextureID id : view.stale_textures) port->release(id);
  view.stale_textures.clear();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const Box whole{ImVec2(area[0], area[1]), ImVec2(area[2], area[3])};
  draw->AddRectFilled(whole.min, whole.max, ImGui::GetColorU32(ImGuiCol_WindowBg));

  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 4));
  ImGui::SetCursorScreenPos(ImVec2(area[0] + 8, area[1] + 4));
  // The group turns all header rows into one item, so the item rectangle read after EndGroup gives
  // the bottom of the whole header, however many rows it has.
  ImGui::BeginGroup();
  ImGui::PushItemWidth(std::max(area[2] - area[0] - 16, 1.0f));
  uv_header_rows(view, store, d, log);
  ImGui::PopItemWidth();
  ImGui::EndGroup();
  ImGui::PopStyleVar();
  const float header_bottom = ImGui::GetItemRectMax().y + 4;

  const float bottom = area[3] - kUvStatusHeight;
  // If the header reaches into the status strip, the canvas height becomes 0 rather than negative,
  // and the canvas is skipped.
  const float top = std::min(header_bottom, bottom);
  const Box canvas{ImVec2(area[0], top), ImVec2(area[2], bottom)};
  const float w = canvas.max.x - canvas.min.x, h = canvas.max.y - canvas.min.y;
  if (w > 0 && h > 0) {
    view.canvas_rect = {canvas.min.x, canvas.min.y, canvas.max.x, canvas.max.y};
    view.view_size = {w, h};
    ImGui::SetCursorScreenPos(canvas.min);
    // Claims the mouse over the canvas, so that dragging there doesn't move the window. ImGui
    // doesn't accept a zero size here, which the surrounding test rules out.
    ImGui::InvisibleButton(
        "##uv-canvas", ImVec2(w, h),
        ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight | ImGuiButtonFlags_MouseButtonMiddle);
    // Fitting comes after view_size is set, since it must use this frame's canvas. Only the map is
    // needed, so the session is asked for without a texture.
    if (view.fit_pending) {
      std::optional<UvSession> session;
      if (d.mesh_key) session = store.session(*d.mesh_key, std::nullopt);
      frame_uvs(view, session ? session->map : nullptr);
    }
  }
  // Called even when the canvas has no area, so input is still handled in a panel too small to
  // draw.
  apply_uv_edits(view, frame_input(), {canvas.min.x, canvas.min.y, canvas.max.x, canvas.max.y}, store, d, log, port);

  const ImGuiIO& io = ImGui::GetIO();
  const bool over = ImGui::IsMousePosValid(&io.MousePos) && io.MousePos.x >= canvas.min.x &&
                    io.MousePos.x <= canvas.max.x && io.MousePos.y >= canvas.min.y && io.MousePos.y <= canvas.max.y &&
                    !imgui_internals::other_window_above(io.MousePos);
  // The crosshair needs the pointer over an uncovered canvas, while the panning hand also stays
  // when a drag leaves it.
  if (view.sample_request != SampleRequest::None && over) request_crosshair_cursor();
  else if (view.pan_button) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);

  CanvasFrame frame;
  // Computed after apply_uv_edits, which takes the view state by reference and may change it; an
  // earlier transform could lag a frame behind.
  frame.view = view.transform({canvas.min.x, canvas.min.y});
  frame.canvas = canvas;
  frame.tile = {vec(uv_to_canvas(frame.view, {0, 1})), vec(uv_to_canvas(frame.view, {1, 0}))};
  frame.draw = draw;
  if (w > 0 && h > 0) draw_canvas(frame, view, store, d, port);
  draw_status_strip(*draw, Box{ImVec2(area[0], bottom), ImVec2(area[2], area[3])}, view.status);
}

}  // namespace vantolin::ui
