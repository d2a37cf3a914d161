// The UV editor's pointer model, one frame of events at a time.
#include "vantolin-ui/uv/edit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/number_text.h"
#include "vantolin-core/model/qesh/uv_edit.h"
#include "vantolin-core/model/qesh/uv_pixels.h"
#include "vantolin-core/model/qesh/uv_texture.h"

namespace vantolin::ui {

namespace {

using i128 = __int128;
// Both ends of the 64-bit range serve as saturation values, so oversized coordinates stick at a
// limit instead of wrapping.
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();

// Narrows a 128-bit intermediate to 64 bits. paint_texel_line needs it because the distance
// between two extreme 64-bit coordinates, plus one, may not fit in 64 bits.
std::int64_t saturate(i128 x) {
  if (x > i128(kI64Max)) return kI64Max;
  if (x < i128(kI64Min)) return kI64Min;
  return std::int64_t(x);
}

// Floors to an integer with a defined result for every double: NaN becomes 0 and values out of
// range stick at the limits. The upper literal rounds to 2^63 as a double, so the test has to be
// >=, since casting 2^63 itself would be undefined.
std::int64_t floor_i64(double x) {
  if (std::isnan(x)) return 0;
  x = std::floor(x);
  if (x >= 9223372036854775807.0) return kI64Max;
  if (x <= -9223372036854775808.0) return kI64Min;
  return std::int64_t(x);
}

// Window coordinates become canvas coordinates here. hover_pos, pan_last and the view transform
// all work with the result, while on_canvas wants the position before this subtraction.
std::array<float, 2> relative(std::array<float, 2> p, std::array<float, 4> canvas) {
  return {p[0] - canvas[0], p[1] - canvas[1]};
}

bool on_canvas(const UvFrameInput& input, std::array<float, 2> p, std::array<float, 4> canvas) {
  // The edges count as inside on all four sides. Writing the test as a negated "inside" also turns
  // away NaN positions, since every comparison with NaN is false.
  if (!(p[0] >= canvas[0] && p[0] <= canvas[2] && p[1] >= canvas[1] && p[1] <= canvas[3])) return false;
  return !(input.covered && input.covered(p));
}

// Prints 12.0000001 as a whole 12, because it lies within 1e-6 of it, and 12.25 as 12.250. A
// rounded result of negative zero is replaced by plain zero before it is printed.
std::string whole_or_fixed(double x) {
  const double r = core::js_round(x);
  if (std::abs(x - r) <= 1e-6) return core::js_number_to_string(r == 0 ? 0.0 : r);
  return core::js_to_fixed(x, 3);
}

void log_refusal(const core::Result<void>& done, core::MessageLog& log) {
  if (!done) log.push(core::LogLevel::Error, "Edit refused: " + done.error());
}

// Forgets the hover, but leaves the status alone while a box or move drag runs, so the drag's
// readout stays up when the pointer leaves.
void pointer_gone(UvViewState& view) {
  view.hover_pos.reset();
  view.hovered_texel.reset();
  if (std::holds_alternative<std::monostate>(view.drag)) view.status.clear();
}

// True when no stroke, drag or pan is running. pointer_moved uses it to ignore movement outside
// the canvas, which a running gesture must still receive.
bool idle(const UvViewState& view) {
  return !view.stroke_open && std::holds_alternative<std::monostate>(view.drag) && !view.pan_button;
}

// The texels of a footprint's bounding box, as x0, y0, x1, y1; none when it covers nothing.
std::optional<std::array<double, 4>> footprint_box(const core::Footprint& footprint, std::uint64_t width) {
  // Minimum and maximum start crossed over so that the first covered texel sets both. The far
  // corner is exclusive: with width 4, covered indices 5 and 10 are texels (1, 1) and (2, 2) and
  // give the box 1, 1, 3, 3.
  std::uint64_t x0 = ~0ull, y0 = ~0ull, x1 = 0, y1 = 0;
  bool any = false;
  for (std::size_t i = 0; i < footprint.size(); ++i) {
    if (!footprint[i]) continue;
    const std::uint64_t x = i % width, y = i / width;
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
    any = true;
  }
  if (!any) return std::nullopt;
  return std::array<double, 4>{double(x0), double(y0), double(x1), double(y1)};
}

core::TexelBox texel_box(const std::array<double, 4>& b) { return {b[0], b[1], b[2], b[3]}; }

// The offset shifts only the corner of the rectangle; its size comes from the unshifted box.
// Without a palette an empty span is passed on.
void upload_box(TexturePort* port, const UvViewState& view, const core::PaintGrid& grid,
                const UvDescription& description, const std::array<double, 4>& box, double dx, double dy) {
  const std::span<const std::uint8_t> palette =
      description.palette ? std::span<const std::uint8_t>(*description.palette) : std::span<const std::uint8_t>{};
  upload_grid_region(port, view, grid, palette, floor_i64(box[0] + dx), floor_i64(box[1] + dy),
                     floor_i64(box[2] - box[0]), floor_i64(box[3] - box[1]));
}

// The port is optional, but the view's record is cleared either way, so the view never keeps the
// id of a texture that was released here.
void discard_workspace_texture(UvViewState& view, TexturePort* port) {
  if (port && view.workspace_texture) port->release(view.workspace_texture->id);
  view.workspace_texture.reset();
}

// Starts the move once the pointer has travelled 2 pixels: prepares the pixels that go with the
// islands and opens the step.
void start_move(UvViewState& view, MoveDrag& move, UvStore& store, const UvDescription& d) {
  move.started = true;
  const std::string& mesh = *d.mesh_key;
  // Pixels travel only with the IslandTexture tool, on a slot that has a texture and no message.
  // Otherwise move.pixels keeps its initial value and the step covers the UVs alone.
  if (view.tool == Tool::IslandTexture && d.texture_key && !d.slot_message) {
    std::optional<UvSession> session = store.session(mesh, *d.texture_key);
    if (session && session->map && session->grid) {
      const core::UvMap& map = *session->map;
      const core::TexelGrid& grid = session->grid->grid;
      // The footprints are rasterised before move_step writes the first new UV, so they describe
      // where the islands lay when the drag began. They are kept for the whole drag and not
      // rebuilt per frame.
      const std::set<std::uint32_t> islands =
          core::islands_of_vertices(map.vertex_island, selection_set_within(view.selection, map.vertex_island.size()));
      move.moving = core::rasterize_islands(map, islands, grid, 1);
      move.protected_texels = core::other_islands_footprint(map, islands, grid, 1);
      move.others_core = core::other_islands_footprint(map, islands, grid, 0);
      const auto box = footprint_box(move.moving, grid.grid_width);
      // Selected islands may cover no texel at all. That case is kept apart from a plain UV move:
      // the step still includes the texture, but there is no box to copy or upload.
      move.pixels = box ? DragPixels::Box : DragPixels::EmptyFootprint;
      if (box) move.box = *box;
      // Fill colour, texture key and grid are copied into the drag, so later frames and the
      // release work with the values from its start, whatever the view or the description says by
      // then.
      move.fill = view.background_colour;
      move.texture_key = *d.texture_key;
      move.grid = grid;
    }
  }
  // The step names the texture only if pixels move. primary_released ends the step by the same
  // test on move.pixels, so both calls name the same key.
  store.begin_step(mesh,
                   move.pixels != DragPixels::None ? std::optional<std::string_view>(*move.texture_key) : std::nullopt);
}

template <class T>
void move_values(MoveDrag& move, std::span<const T> base, std::vector<T>& pixels, double dx, double dy) {
  const std::uint64_t w = move.grid.grid_width, h = move.grid.grid_height;
  // The three sizes must agree before any rectangle is copied; if they don't, the pixels stay as
  // they are.
  if (base.size() != pixels.size() || base.size() != w * h) return;
  const core::TexelBox box = texel_box(move.box);
  // First undo the previous frame: the box is restored at its old place and, once an offset
  // exists, where the islands were last put. Skipping the second copy would leave a trail of
  // earlier positions. move.offset must therefore still hold the previous offset here.
  copy_texel_rect(base, pixels, w, h, box, 0, 0);
  if (move.has_offset) copy_texel_rect(base, pixels, w, h, box, move.offset[0], move.offset[1]);
  bool moved = false;
  // Only finite whole-texel offsets are handed to the move; anything else falls through to the
  // restore below.
  if (std::isfinite(dx) && std::isfinite(dy) && dx == std::floor(dx) && dy == std::floor(dy)) {
    core::PixelMoveRequest<T> request;
    if (move.pixels == DragPixels::Box) request.box = box;
    else request.box = core::FootprintBox{};
    // The target buffer is moved into the request, so pixels has no dependable contents until the
    // outcome is moved back. If the call fails, the restore below refills it from the base.
    request.target = std::move(pixels);
    request.source = base;
    request.footprint = move.moving;
    request.width = w;
    request.height = h;
    request.protect = std::span<const std::uint8_t>(move.protected_texels);
    request.transform = core::TexelTransform{1, 0, 0, 1, dx, dy};
    request.fill = T(move.fill);
    auto outcome = core::move_texel_values(std::move(request));
    if (outcome) {
      pixels = std::move(outcome->pixels);
      move.dropped = outcome->dropped;
      moved = true;
    }
  }
  // After a failure or an unusable offset the whole image returns to the base and the dropped
  // count to zero, so the release does not warn about texels of an earlier frame.
  if (!moved) {
    pixels.assign(base.begin(), base.end());
    move.dropped = 0;
  }
}

void move_pixels(UvViewState& view, MoveDrag& move, const UvSession& session, const UvDescription& d,
                 std::array<double, 2> o, TexturePort* port) {
  core::PaintGrid& grid = *session.grid;
  const core::TexelValues& base = *session.base;
  const double dx = core::js_round(o[0] * double(move.grid.texture_width));
  // v grows upwards and texel rows grow downwards, hence the sign change: an offset of 0.25 in v
  // on a texture 256 high is -64 rows. Subtracting from 0 avoids the negative zero that negating 0
  // would give.
  const double dy = 0 - core::js_round(o[1] * double(move.grid.texture_height));
  const bool had = move.has_offset;
  // Saved before move.offset is overwritten, because the place the islands have just left must be
  // uploaded as well.
  const std::array<double, 2> previous = move.offset;
  if (base.kind == grid.kind) {
    if (grid.kind == core::PaintKind::Rgba) move_values<std::uint32_t>(move, base.rgba, grid.rgba, dx, dy);
    else move_values<std::uint8_t>(move, base.indices, grid.indices, dx, dy);
  }
  // Recorded only after move_values has used the old offset for its restore. The release reads
  // this pair for its overlap warning.
  move.has_offset = true;
  move.offset = {dx, dy};
  if (move.pixels == DragPixels::Box) {
    // The old place, the previous and the new position; while they overlap (a drag goes a little
    // each frame) one rectangle around them sends fewer texels than three.
    const std::array<double, 2> offsets[3] = {{0, 0}, had ? previous : std::array<double, 2>{0, 0}, {dx, dy}};
    std::array<double, 4> around{move.box[0], move.box[1], move.box[2], move.box[3]};
    for (const auto& o : offsets) {
      around[0] = std::min(around[0], move.box[0] + o[0]), around[1] = std::min(around[1], move.box[1] + o[1]);
      around[2] = std::max(around[2], move.box[2] + o[0]), around[3] = std::max(around[3], move.box[3] + o[1]);
    }
    const double area = (move.box[2] - move.box[0]) * (move.box[3] - move.box[1]);
    // For a 10 by 10 box moved from offset (2, 0) to (3, 0) the rectangle around everything is 13
    // by 10, and 130 is below 3 * 100, so one upload goes out. A jump to (50, 0) gives 60 by 10,
    // and 600 means three separate uploads.
    if ((around[2] - around[0]) * (around[3] - around[1]) <= (had ? 3 : 2) * area) {
      upload_box(port, view, grid, d, around, 0, 0);
    } else {
      upload_box(port, view, grid, d, move.box, 0, 0);
      if (had) upload_box(port, view, grid, d, move.box, previous[0], previous[1]);
      upload_box(port, view, grid, d, move.box, dx, dy);
    }
  } else {
    // With an empty footprint there is no box to send, so the workspace texture is dropped instead
    // of updated in part.
    discard_workspace_texture(view, port);
  }
}

std::string move_status(const MoveDrag& move, const UvDescription& d, std::array<double, 2> o) {
  std::string text;
  if (!d.texture_key) {
    text = "Δu " + core::js_to_fixed(o[0], 4) + "   Δv " + core::js_to_fixed(o[1], 4);
  } else {
    const double tw = double(d.texture_width), th = double(d.texture_height);
    // Shows the offset, then the grabbed vertex's new position in pixels from the top left. On a
    // 256 by 256 texture, anchor (0.5, 0.5) moved by (0.25, 0.25) reads 64, -64 and then 192, 64.
    text = "Δ " + whole_or_fixed(o[0] * tw) + ", " + whole_or_fixed(-o[1] * th) + " px   →   " +
           whole_or_fixed((move.anchor[0] + o[0]) * tw) + ", " + whole_or_fixed((1 - (move.anchor[1] + o[1])) * th);
  }
  if (move.axis == core::DragAxes::UOnly) text += "   ·   U only";
  if (move.axis == core::DragAxes::VOnly) text += "   ·   V only";
  return text;
}

void move_step(UvViewState& view, MoveDrag& move, std::array<double, 2> q, bool ctrl, UvStore& store,
               const UvDescription& d, TexturePort* port) {
  if (!d.mesh_key) return;
  if (!move.started) {
    // The travel is measured in screen pixels, so the threshold feels the same at each zoom. At
    // zoom 512 a UV distance of 0.003 is about 1.5 pixels and still a click, while 0.004 is just
    // over 2 and starts the move. Once started, coming back near the start does not end it.
    if (std::hypot((q[0] - move.start[0]) * view.zoom, (q[1] - move.start[1]) * view.zoom) < 2) return;
    start_move(view, move, store, d);
  }
  const std::array<double, 2> delta{q[0] - move.start[0], q[1] - move.start[1]};
  // The axis is picked on the first frame with Ctrl held and then kept, so the lock does not flip
  // when the pointer wanders. Both doubles as "not picked yet", and letting go of Ctrl returns to
  // it. Equal distances choose U.
  if (!ctrl) move.axis = core::DragAxes::Both;
  else if (move.axis == core::DragAxes::Both)
    move.axis = std::abs(delta[0]) >= std::abs(delta[1]) ? core::DragAxes::UOnly : core::DragAxes::VOnly;
  const bool pixels = move.pixels != DragPixels::None;
  core::DragConstraint constraint;
  if (d.texture_key) constraint.texture_size = std::array<double, 2>{d.texel_width, d.texel_height};
  constraint.bounds = move.snapshot.bounds;
  constraint.anchor = move.anchor;
  constraint.offset = delta;
  constraint.whole_texels = pixels;
  // The view's snap setting applies only to a textured slot with a tool other than IslandTexture.
  // When pixels travel, whole_texels asks for whole steps instead, which move_values depends on.
  constraint.snap_mode = !d.texture_key || view.tool == Tool::IslandTexture ? core::SnapMode::Free : view.snap;
  constraint.axes = move.axis;
  const std::array<double, 2> o = core::constrain_drag_offset(constraint, d.uv_limit);
  move.last_offset = o;
  // Fetched anew for each movement and with the texture key remembered at the start of the move,
  // not the description's current one.
  std::optional<UvSession> session =
      store.session(*d.mesh_key, pixels ? std::optional<std::string_view>(*move.texture_key) : std::nullopt);
  if (session && session->map) {
    core::UvMap& map = *session->map;
    for (std::size_t i = 0; i < move.snapshot.vertex_ids.size(); ++i) {
      const std::uint64_t v = move.snapshot.vertex_ids[i];
      if (v >= map.vertex_count || 2 * i + 1 >= move.snapshot.uvs.size()) continue;
      // Each position is the snapshot plus the total offset, never the current position plus a
      // change. Rounding errors cannot add up, and returning to the start restores the original
      // UVs.
      map.set_vertex_uv(v, double(move.snapshot.uvs[2 * i]) + o[0], double(move.snapshot.uvs[2 * i + 1]) + o[1]);
    }
  }
  if (pixels && session && session->grid && session->base) move_pixels(view, move, *session, d, o, port);
  view.status = move_status(move, d, o);
}

void pointer_moved(UvViewState& view, const UvFrameInput& input, const PointerEvent& e, std::array<float, 4> canvas,
                   UvStore& store, const UvDescription& d, TexturePort* port) {
  const std::array<float, 2> r = relative(e.pos, canvas);
  // Movement outside the canvas counts only during a gesture. The hover is cleared once on
  // leaving, and further outside events then do nothing.
  if (idle(view) && !on_canvas(input, e.pos, canvas)) {
    if (view.hover_pos) pointer_gone(view);
    return;
  }
  if (view.pan_button) {
    // Dividing by the zoom turns pixels into UV units: 50 pixels to the right at zoom 500 lowers
    // the centre's u by 0.1, so the content follows the pointer. The v line adds because screen y
    // runs downwards.
    view.centre[0] -= (double(r[0]) - view.pan_last[0]) / view.zoom;
    view.centre[1] += (double(r[1]) - view.pan_last[1]) / view.zoom;
    view.pan_last = r;
    view.hover_pos = r;
    update_pointer_status(view, r, d);
    return;
  }
  view.hover_pos = r;
  if (view.tool == Tool::Pencil) {
    std::optional<UvSession> session;
    if (d.mesh_key && d.texture_key) session = store.session(*d.mesh_key, *d.texture_key);
    if (session && session->map && session->grid) {
      const std::array<std::int64_t, 2> t = screen_to_texel(view.transform(), r, session->grid->grid);
      view.hovered_texel = t;
      // The texel may lie outside the grid here. paint_texel_line skips such texels but still
      // records the position, so a stroke can leave the grid and come back in.
      if (view.stroke_open) paint_texel_line(view, t[0], t[1], store, d, port);
    } else {
      view.hovered_texel.reset();
    }
    update_pointer_status(view, r, d);
    return;
  }
  if (auto* box = std::get_if<BoxSelect>(&view.drag)) {
    box->current = canvas_to_uv(view.transform(), r);
    update_pointer_status(view, r, d);
  } else if (auto* move = std::get_if<MoveDrag>(&view.drag)) {
    move_step(view, *move, canvas_to_uv(view.transform(), r), input.ctrl || e.ctrl, store, d, port);
  } else {
    update_pointer_status(view, r, d);
  }
}

void primary_pressed(UvViewState& view, const PointerEvent& e, std::array<float, 2> r, UvStore& store,
                     const UvDescription& d, TexturePort* port) {
  // One gesture at a time: a left press during a pan, stroke or drag is ignored, which also
  // prevents a second step from being opened inside the first.
  if (view.pan_button || view.stroke_open || !std::holds_alternative<std::monostate>(view.drag)) return;
  if (!d.mesh_key || !d.has_map) return;
  const std::string& mesh = *d.mesh_key;
  // A pending request samples with any tool, Alt only with the pencil. A press that finds no texel
  // leaves the request pending, since it is cleared only after a value was read.
  const bool sample = view.sample_request != SampleRequest::None || (e.alt && view.tool == Tool::Pencil);
  if (sample || view.tool == Tool::Pencil) {
    if (!d.texture_key) return;
    std::optional<UvSession> session = store.session(mesh, *d.texture_key);
    if (!session || !session->grid) return;
    const core::PaintGrid& grid = *session->grid;
    const std::array<std::int64_t, 2> t = screen_to_texel(view.transform(), r, grid.grid);
    // The signs are tested before the casts, because a negative coordinate would turn into a huge
    // unsigned one.
    const bool inside = t[0] >= 0 && t[1] >= 0 && std::uint64_t(t[0]) < grid.grid.grid_width &&
                        std::uint64_t(t[1]) < grid.grid.grid_height;
    if (!inside) return;
    if (sample) {
      const std::uint64_t i = std::uint64_t(t[1]) * grid.grid.grid_width + std::uint64_t(t[0]);
      std::optional<std::uint32_t> value;
      if (grid.kind == core::PaintKind::Rgba && i < grid.rgba.size()) value = grid.rgba[i];
      if (grid.kind == core::PaintKind::Indices && i < grid.indices.size()) value = grid.indices[i];
      if (!value) return;
      // Only an explicit background request changes the background colour; an Alt press sets the
      // pencil colour.
      if (view.sample_request == SampleRequest::Background) view.background_colour = *value;
      else view.pencil_colour = *value;
      view.sample_request = SampleRequest::None;
      return;
    }
    // The step must be open before the first texel changes. With stroke_last set to the pressed
    // texel, the first segment is that single texel, so a click without movement paints too.
    store.begin_step(mesh, *d.texture_key);
    view.stroke_open = true;
    view.stroke_last = t;
    view.stroke_painted = 0;
    paint_texel_line(view, t[0], t[1], store, d, port);
    return;
  }
  std::optional<UvSession> session = store.session(mesh, std::nullopt);
  if (!session || !session->map) return;
  const core::UvMap& map = *session->map;
  const std::optional<std::uint64_t> hit = pick_vertex(view.transform(), map, r);
  const std::array<double, 2> at = canvas_to_uv(view.transform(), r);
  if (!hit) {
    // A press on empty canvas leaves the selection alone until the release, where the box replaces
    // or extends it. Shift is remembered from the press.
    view.drag = BoxSelect{at, at, e.shift};
    return;
  }
  const std::set<std::uint64_t> hits =
      view.tool == Tool::Vertex ? std::set<std::uint64_t>{*hit} : core::island_vertices(map, *hit);
  // Shift only adds and never deselects. Without it, pressing a vertex that is already selected
  // keeps the whole selection, so several vertices or islands can be dragged by any one of them.
  if (e.shift) view.selection.insert(hits.begin(), hits.end());
  else if (!view.selection.contains(*hit)) view.selection = hits;
  MoveDrag move;
  // Holds the original UVs of the selection. No step is opened yet; move_step does that after 2
  // pixels of travel, so a plain click only selects.
  move.snapshot = core::selection_snapshot(map.vertex_uvs, selection_set_within(view.selection, map.vertex_count));
  move.anchor = {double(map.vertex_uvs[2 * *hit]), double(map.vertex_uvs[2 * *hit + 1])};
  move.start = at;
  view.drag = std::move(move);
}

void primary_released(UvViewState& view, UvStore& store, const UvDescription& d, core::MessageLog& log) {
  // Without a mesh key there is nothing to name in end_step, so the gesture is just forgotten.
  if (!d.mesh_key) {
    view.drag = std::monostate{};
    view.stroke_open = false;
    return;
  }
  const std::string& mesh = *d.mesh_key;
  if (view.stroke_open) {
    // Cleared before the step is ended, so a refused edit cannot leave the view painting on. The
    // painted count is reported only if the step was accepted.
    view.stroke_open = false;
    const core::Result<void> done =
        store.end_step(mesh, d.texture_key ? std::optional<std::string_view>(*d.texture_key) : std::nullopt);
    if (done && view.stroke_painted > 0)
      log.push(core::LogLevel::Info, "Painted " + std::to_string(view.stroke_painted) + " texel(s)");
    log_refusal(done, log);
    return;
  }
  // Taking the drag out first leaves the view idle on every return path below.
  DragState drag = std::exchange(view.drag, std::monostate{});
  if (auto* move = std::get_if<MoveDrag>(&drag)) {
    // A press that never travelled far enough opened no step, so there is none to end.
    if (!move->started) return;
    const bool pixels = move->pixels != DragPixels::None;
    if (pixels && move->has_offset && (move->offset[0] != 0 || move->offset[1] != 0)) {
      if (move->dropped > 0)
        log.push(core::LogLevel::Warning,
                 std::to_string(move->dropped) + " texel(s) moved off the edge of the workspace and were lost");
      // Counts moved texels that landed on the cores of other islands. Both footprints date from
      // the start of the drag, so only the final offset is needed.
      const std::uint64_t overlap =
          core::shifted_overlap(move->moving, move->others_core, move->offset[0], move->offset[1],
                                move->grid.grid_width, move->grid.grid_height);
      if (overlap > 0)
        log.push(core::LogLevel::Warning,
                 std::to_string(overlap) + " texel(s) were written over another island's pixels");
    }
    log_refusal(store.end_step(mesh, pixels ? std::optional<std::string_view>(*move->texture_key) : std::nullopt), log);
  } else if (auto* box = std::get_if<BoxSelect>(&drag)) {
    std::optional<UvSession> session = store.session(mesh, std::nullopt);
    if (!session || !session->map) return;
    const core::UvMap& map = *session->map;
    std::set<std::uint64_t> hits = vertices_in_uv_rect(map, box->start, box->current);
    if (view.tool == Tool::Island || view.tool == Tool::IslandTexture) {
      std::set<std::uint32_t> islands;
      // For the island tools one vertex in the box is enough: its island's number is collected,
      // and the loop below selects every vertex that carries it.
      for (std::uint64_t v : hits)
        if (v < map.vertex_island.size()) islands.insert(map.vertex_island[v]);
      hits.clear();
      const std::uint64_t count = std::min<std::uint64_t>(map.vertex_count, map.vertex_island.size());
      for (std::uint64_t v = 0; v < count; ++v)
        if (islands.contains(map.vertex_island[v])) hits.insert(v);
    }
    // Without Shift the box's result replaces the selection, so a box that catches nothing clears
    // it.
    if (box->add) view.selection.insert(hits.begin(), hits.end());
    else view.selection = std::move(hits);
  }
}

}  // namespace

// Walks the segment with Bresenham's integer steps, so a fast pointer leaves no gaps. From (0, 0)
// to (3, 1), dx is 3, dy is 1 and err starts at 2, which visits (0, 0), (1, 0), (2, 1) and (3, 1).
void paint_texel_line(UvViewState& view, std::int64_t x, std::int64_t y, UvStore& store, const UvDescription& d,
                      TexturePort* port) {
  if (!view.stroke_open || !d.mesh_key || !d.texture_key) return;
  std::optional<UvSession> session = store.session(*d.mesh_key, *d.texture_key);
  if (!session || !session->grid) return;
  core::PaintGrid& grid = *session->grid;
  const std::uint64_t gw = grid.grid.grid_width, gh = grid.grid.grid_height;
  const std::int64_t xs = view.stroke_last[0], ys = view.stroke_last[1];
  // Differences are taken in 128 bits because subtracting two far-apart 64-bit coordinates could
  // overflow.
  const i128 dx = x > xs ? i128(x) - xs : i128(xs) - x;
  const i128 dy = y > ys ? i128(y) - ys : i128(ys) - y;
  const std::int64_t sx = xs < x ? 1 : -1, sy = ys < y ? 1 : -1;
  i128 err = dx - dy;
  std::int64_t cx = xs, cy = ys;
  std::uint64_t changed = 0;
  // Bounds the work for one segment when the pointer is far outside: a 64 by 64 grid allows 130
  // visits. A segment with both ends in the grid needs no more than its longer side.
  const std::uint64_t limit = gw + gh + 2;
  const bool rgba = grid.kind == core::PaintKind::Rgba;
  for (std::uint64_t visited = 0; visited < limit; ++visited) {
    if (cx >= 0 && cy >= 0 && std::uint64_t(cx) < gw && std::uint64_t(cy) < gh) {
      const std::uint64_t i = std::uint64_t(cy) * gw + std::uint64_t(cx);
      // Texels that already have the colour are skipped, so the count covers real changes only and
      // the texel shared by two segments is not counted twice.
      if (rgba && i < grid.rgba.size() && grid.rgba[i] != view.pencil_colour) {
        grid.rgba[i] = view.pencil_colour;
        ++changed;
      } else if (!rgba && i < grid.indices.size() && grid.indices[i] != std::uint8_t(view.pencil_colour)) {
        grid.indices[i] = std::uint8_t(view.pencil_colour);
        ++changed;
      }
    }
    if (cx == x && cy == y) break;
    const i128 e2 = 2 * err;
    if (e2 >= -dy) err -= dy, cx += sx;
    if (e2 <= dx) err += dx, cy += sy;
  }
  // Updated even if nothing changed; otherwise the next segment would start from an outdated
  // texel.
  view.stroke_last = {x, y};
  view.stroke_painted += changed;
  if (changed == 0) return;
  const std::span<const std::uint8_t> palette =
      d.palette ? std::span<const std::uint8_t>(*d.palette) : std::span<const std::uint8_t>{};
  // Uploads the segment's bounding rectangle. Both ends are included, hence the + 1: (0, 0) to (3,
  // 1) sends 4 by 2 texels.
  upload_grid_region(port, view, grid, palette, std::min(xs, x), std::min(ys, y), saturate(dx + 1), saturate(dy + 1));
}

void update_pointer_status(UvViewState& view, std::optional<std::array<float, 2>> pos, const UvDescription& d) {
  if (!pos) {
    view.status.clear();
    return;
  }
  const auto [u, v] = canvas_to_uv(view.transform(), *pos);
  view.status = "u " + core::js_to_fixed(u, 4) + "   v " + core::js_to_fixed(v, 4);
  if (!d.texture_key) return;
  // Counts texture pixels from the top left: on a 64 by 64 texture, u 0.5 and v 0.25 give 32, 48.
  // The position is not clamped, so it can be negative or past the edge, which is what the suffix
  // marks.
  const std::int64_t x = floor_i64(u * double(d.texture_width));
  const std::int64_t y = floor_i64((1 - v) * double(d.texture_height));
  const bool outside = x < 0 || y < 0 || std::uint64_t(x) >= d.texture_width || std::uint64_t(y) >= d.texture_height;
  view.status += "   px " + std::to_string(x) + ", " + std::to_string(y) + (outside ? "  (scratch)" : "");
}

void apply_uv_edits(UvViewState& view, const UvFrameInput& input, std::array<float, 4> canvas, UvStore& store,
                    const UvDescription& d, core::MessageLog& log, TexturePort* port) {
  // Events are replayed in order, so a press, some movement and a release within one frame still
  // make a complete gesture.
  for (const PointerEvent& e : input.events) {
    switch (e.kind) {
      case PointerEventKind::Moved: pointer_moved(view, input, e, canvas, store, d, port); break;
      case PointerEventKind::Gone: pointer_gone(view); break;
      case PointerEventKind::Button: {
        const std::array<float, 2> r = relative(e.pos, canvas);
        if (e.pressed) {
          // A press must hit the canvas, but the release branch has no such test, so a gesture
          // that began inside also ends when the button comes up elsewhere.
          if (!on_canvas(input, e.pos, canvas)) break;
          view.hover_pos = r;
          if (e.button == ImGuiMouseButton_Right || e.button == ImGuiMouseButton_Middle) {
            view.pan_button = e.button;
            view.pan_last = r;
          } else if (e.button == ImGuiMouseButton_Left) {
            primary_pressed(view, e, r, store, d, port);
          }
          break;
        }
        // The pan ends only with the button that started it. Other releases count only for the
        // left button.
        if (view.pan_button && e.button == *view.pan_button) view.pan_button.reset();
        else if (e.button != ImGuiMouseButton_Left) break;
        else primary_released(view, store, d, log);
        if (on_canvas(input, e.pos, canvas)) {
          view.hover_pos = r;
          update_pointer_status(view, r, d);
        }
        break;
      }
    }
  }
  if (input.wheel != 0 && view.hover_pos && input.pointer && on_canvas(input, *input.pointer, canvas)) {
    // The exponential makes equal turns multiply the zoom equally, so one notch in and one out
    // cancel unless a limit is reached.
    const double zoom = std::clamp(view.zoom * std::exp(double(input.wheel) * 2 * 0.0012), kUvMinZoom, kUvMaxZoom);
    const std::array<float, 2> r = *view.hover_pos;
    const double w = view.view_size[0], h = view.view_size[1];
    // Keeps the UV point under the pointer in place. In a view 800 wide with the pointer at 600,
    // going from zoom 400 to 500 shifts the centre by 200/400 - 200/500 = 0.1. Old and new zoom
    // are both needed, so view.zoom is assigned afterwards.
    view.centre[0] += (r[0] - w / 2) / view.zoom - (r[0] - w / 2) / zoom;
    view.centre[1] += (h / 2 - r[1]) / view.zoom - (h / 2 - r[1]) / zoom;
    view.zoom = zoom;
    update_pointer_status(view, r, d);
  }
}

}  // namespace vantolin::ui
