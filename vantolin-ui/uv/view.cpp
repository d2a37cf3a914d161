// The UV editor's view state, transforms and canvas lookups.
#include "vantolin-ui/uv/view.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantolin::ui {

namespace {

// Links three spaces, UV, canvas pixels and grid texels, and keeps the view, the selection and the
// workspace texture in step with them. frame_uvs sets the centre and zoom; a UvViewTransform
// carries these with the canvas size and origin into uv_to_canvas and its inverse, canvas_to_uv.
// Vertex picking compares in pixels, while texel lookup goes back through UV. The selection may
// hold ids the current map lacks, so set_tool cuts it to the map before indexing. Texture updates
// are clipped in upload_grid_region, read through grid_window_rgba and handed to the port as
// bytes.
std::int64_t saturate_i64(double x) {
  if (std::isnan(x)) return 0;
  // The literal rounds to 2^63 as a double, one past the largest int64, so >= is needed: casting
  // 2^63 itself would be undefined.
  if (x >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (x <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

// Only the upper end needs a guard, since b is never negative. Comparing a with max - sb tests for
// overflow without performing the overflowing addition.
std::int64_t add_saturating(std::int64_t a, std::uint64_t b) {
  const std::int64_t max = std::numeric_limits<std::int64_t>::max();
  if (b > static_cast<std::uint64_t>(max)) return max;
  const auto sb = static_cast<std::int64_t>(b);
  return a > max - sb ? max : a + sb;
}

}  // namespace

void UvViewState::set_tool(Tool next, const core::UvMap* map) {
  if (next == tool) return;
  // The tool is stored before the early return, so it changes even when there is no map or
  // selection to widen.
  tool = next;
  if ((next != Tool::Island && next != Tool::IslandTexture) || map == nullptr || selection.empty()) return;
  // Ids past the island table are dropped first; the widened set then replaces the old selection,
  // so ids foreign to this map do not survive.
  const std::set<std::uint64_t> valid = selection_set_within(selection, map->vertex_island.size());
  const std::set<std::uint32_t> islands = core::islands_of_vertices(map->vertex_island, valid);
  std::set<std::uint64_t> widened;
  const std::uint64_t count = std::min<std::uint64_t>(map->vertex_count, map->vertex_island.size());
  for (std::uint64_t v = 0; v < count; ++v)
    if (islands.contains(map->vertex_island[v])) widened.insert(v);
  selection = std::move(widened);
}

// V grows upward and canvas y downward, hence the minus on the second axis. With centre (0.5,
// 0.5), zoom 512, an 800 x 600 canvas and origin 0, UV (1, 1) lands at x = 400 + 256 = 656, y =
// 300 - 256 = 44.
std::array<float, 2> uv_to_canvas(const UvViewTransform& view, std::array<double, 2> uv) {
  const double x = view.origin[0] + view.view_size[0] / 2 + (uv[0] - view.centre[0]) * view.zoom;
  const double y = view.origin[1] + view.view_size[1] / 2 - (uv[1] - view.centre[1]) * view.zoom;
  return {static_cast<float>(x), static_cast<float>(y)};
}

// Exact reverse of uv_to_canvas, so a change to one must be mirrored in the other. Zoom is a
// divisor and must not be 0; frame_uvs keeps it at 8 or more.
std::array<double, 2> canvas_to_uv(const UvViewTransform& view, std::array<float, 2> point) {
  const double u = view.centre[0] + (double(point[0]) - view.origin[0] - view.view_size[0] / 2) / view.zoom;
  const double v = view.centre[1] + (view.view_size[1] / 2 - (double(point[1]) - view.origin[1])) / view.zoom;
  return {u, v};
}

std::array<std::int64_t, 2> screen_to_texel(const UvViewTransform& view, std::array<float, 2> point,
                                            const core::TexelGrid& grid) {
  const auto [u, v] = canvas_to_uv(view, point);
  // Floor, not truncation, keeps points left of the texture outside it: -0.256 becomes -1, where a
  // bare cast would give 0.
  const std::int64_t x = saturate_i64(std::floor(u * double(grid.texture_width)));
  const std::int64_t y = saturate_i64(std::floor((1 - v) * double(grid.texture_height)));
  // The origin is where the texture starts inside the grid. For a 256 x 256 texture at origin (16,
  // 8), UV (0.25, 0.75) gives 64 + 16 = 80 and 64 + 8 = 72.
  return {add_saturating(x, grid.origin_x), add_saturating(y, grid.origin_y)};
}

std::array<double, 4> grid_uv_extent(const core::TexelGrid& grid) {
  const double tw = double(grid.texture_width);
  const double th = double(grid.texture_height);
  const double ox = double(grid.origin_x);
  const double oy = double(grid.origin_y);
  // Undoes screen_to_texel at the grid's edges. A 320-wide grid with a 256-wide texture at origin
  // 32 runs from -32/256 = -0.125 to 288/256 = 1.125.
  return {-ox / tw, (double(grid.grid_width) - ox) / tw, 1 + oy / th, 1 - (double(grid.grid_height) - oy) / th};
}

std::optional<std::uint64_t> pick_vertex(const UvViewTransform& view, const core::UvMap& map,
                                         std::array<float, 2> point) {
  std::optional<std::uint64_t> best;
  // 11 squared, compared with squared distances in pixels, so the reach on screen is the same at
  // any zoom.
  double best_d2 = 121;
  const std::uint64_t count = std::min<std::uint64_t>(map.vertex_count, map.vertex_uvs.size() / 2);
  for (std::uint64_t v = 0; v < count; ++v) {
    const auto at = uv_to_canvas(view, {map.vertex_uvs[2 * v], map.vertex_uvs[2 * v + 1]});
    const double dx = double(at[0]) - double(point[0]);
    const double dy = double(at[1]) - double(point[1]);
    const double d2 = dx * dx + dy * dy;
    // The <= admits a vertex at exactly 11 pixels and lets a later one replace an equal. A NaN
    // coordinate fails the test and is never picked.
    if (d2 <= best_d2) {
      best_d2 = d2;
      best = v;
    }
  }
  return best;
}

std::set<std::uint64_t> vertices_in_uv_rect(const core::UvMap& map, std::array<double, 2> a, std::array<double, 2> b) {
  // The corners may come in any order, as a box can be dragged in any direction. Edges count as
  // inside.
  const double u0 = std::min(a[0], b[0]), u1 = std::max(a[0], b[0]);
  const double v0 = std::min(a[1], b[1]), v1 = std::max(a[1], b[1]);
  std::set<std::uint64_t> inside;
  const std::uint64_t count = std::min<std::uint64_t>(map.vertex_count, map.vertex_uvs.size() / 2);
  for (std::uint64_t v = 0; v < count; ++v) {
    const double u = map.vertex_uvs[2 * v], w = map.vertex_uvs[2 * v + 1];
    // Ids arrive in ascending order, so the end hint makes each insertion cheap.
    if (u >= u0 && u <= u1 && w >= v0 && w <= v1) inside.insert(inside.end(), v);
  }
  return inside;
}

std::vector<std::uint32_t> grid_window_rgba(const core::PaintGrid& grid, std::span<const std::uint8_t> palette,
                                            std::int64_t x, std::int64_t y, std::uint64_t width, std::uint64_t height) {
  std::vector<std::uint32_t> out(width * height, 0);
  const std::uint64_t gw = grid.grid.grid_width;
  const bool rgba = grid.kind == core::PaintKind::Rgba;
  const std::uint64_t size = rgba ? grid.rgba.size() : grid.indices.size();
  for (std::uint64_t row = 0; row < height; ++row) {
    for (std::uint64_t col = 0; col < width; ++col) {
      const std::int64_t gy = y + std::int64_t(row);
      const std::int64_t gx = x + std::int64_t(col);
      // Must precede the unsigned casts, which would turn a negative coordinate into a huge index.
      // Skipped texels keep the 0 the vector was filled with.
      if (gx < 0 || gy < 0) continue;
      const std::uint64_t index = std::uint64_t(gx) + gw * std::uint64_t(gy);
      if (index >= size) continue;
      std::uint32_t& into = out[row * width + col];
      if (rgba) {
        into = grid.rgba[index];
      } else {
        // A palette entry is four bytes: index 3 reads bytes 12 to 15 and so needs a palette of at
        // least 16 bytes.
        const std::uint64_t entry = std::uint64_t(grid.indices[index]) * 4;
        if (entry + 4 > palette.size()) continue;
        into = std::uint32_t(palette[entry]) | std::uint32_t(palette[entry + 1]) << 8 |
               std::uint32_t(palette[entry + 2]) << 16 | std::uint32_t(palette[entry + 3]) << 24;
      }
    }
  }
  return out;
}

void upload_grid_region(TexturePort* port, const UvViewState& view, const core::PaintGrid& grid,
                        std::span<const std::uint8_t> palette, std::int64_t x, std::int64_t y, std::int64_t width,
                        std::int64_t height) {
  if (port == nullptr || !view.workspace_texture) return;
  const std::uint64_t gw = grid.grid.grid_width, gh = grid.grid.grid_height;
  if (view.workspace_key.grid_width != gw || view.workspace_key.grid_height != gh) return;
  // A grid larger than the renderer takes is drawn shrunk; its regions do not map onto it.
  if (view.workspace_texture->width != gw || view.workspace_texture->height != gh) return;
  // Also guards the sums below: with a negative width, max - width would itself overflow.
  if (width <= 0 || height <= 0) return;
  const std::int64_t x1 =
      x > std::numeric_limits<std::int64_t>::max() - width ? std::numeric_limits<std::int64_t>::max() : x + width;
  const std::int64_t y1 =
      y > std::numeric_limits<std::int64_t>::max() - height ? std::numeric_limits<std::int64_t>::max() : y + height;
  // Clips to the grid: x = -3 with width 10 gives x1 = 7, so columns 0 to 6 are uploaded.
  const std::uint64_t cx0 = std::uint64_t(std::max<std::int64_t>(x, 0));
  const std::uint64_t cy0 = std::uint64_t(std::max<std::int64_t>(y, 0));
  const std::uint64_t cx1 = std::min<std::uint64_t>(gw, std::uint64_t(std::max<std::int64_t>(x1, 0)));
  const std::uint64_t cy1 = std::min<std::uint64_t>(gh, std::uint64_t(std::max<std::int64_t>(y1, 0)));
  // The port takes 32-bit coordinates, so a region that reaches further is not sent instead of
  // being cut short by the casts.
  if (cx0 >= cx1 || cy0 >= cy1 || cx1 > 0xFFFFFFFFu || cy1 > 0xFFFFFFFFu) return;
  const std::vector<std::uint32_t> values =
      grid_window_rgba(grid, palette, std::int64_t(cx0), std::int64_t(cy0), cx1 - cx0, cy1 - cy0);
  std::vector<std::uint8_t> rgba(values.size() * 4);
  // Shifting puts red first whatever the machine's byte order; copying the words directly would
  // depend on it.
  for (std::size_t i = 0; i < values.size(); ++i)
    for (int c = 0; c < 4; ++c) rgba[i * 4 + c] = std::uint8_t(values[i] >> (8 * c));
  port->replace_region(view.workspace_texture->id, std::uint32_t(cx0), std::uint32_t(cy0), std::uint32_t(cx1 - cx0),
                       std::uint32_t(cy1 - cy0), rgba);
}

std::array<std::uint8_t, 4> wire_colour(const UvViewState& view, double factor) {
  const double opacity = std::clamp(double(view.wire_opacity), 0.0, 1.0);
  // Rounding to thousandths removes float error. The default 0.9f is held as about 0.89999998; at
  // factor 1 it becomes 0.9, and 229.5 rounds to alpha 230 instead of 229.
  const double r = std::floor(opacity * factor * 1000 + 0.5) / 1000;
  const double alpha = std::round(255 * r);
  // Written as a negation so that NaN, like zero or a negative factor, gives a fully clear colour.
  if (!(alpha > 0)) return {0, 0, 0, 0};
  const auto a = static_cast<std::uint8_t>(std::min(alpha, 255.0));
  return {view.wire_rgb[0], view.wire_rgb[1], view.wire_rgb[2], a};
}

// lower_bound finds the first id not below the count, so {2, 5, 9} with a count of 5 keeps only 2.
std::vector<std::uint64_t> selection_within(const std::set<std::uint64_t>& selection, std::uint64_t vertex_count) {
  return {selection.begin(), selection.lower_bound(vertex_count)};
}

std::set<std::uint64_t> selection_set_within(const std::set<std::uint64_t>& selection, std::uint64_t vertex_count) {
  return {selection.begin(), selection.lower_bound(vertex_count)};
}

void frame_uvs(UvViewState& view, const core::UvMap* map) {
  std::array<double, 2> low{0, 0};
  std::array<double, 2> high{1, 1};
  if (map != nullptr) {
    // Joining with the unit tile makes each finite extent at least 1, so the divisions below
    // cannot be by zero even when all UVs coincide.
    low = {std::min(map->uv_min[0], 0.0), std::min(map->uv_min[1], 0.0)};
    high = {std::max(map->uv_max[0], 1.0), std::max(map->uv_max[1], 1.0)};
  }
  // Leaves centre and zoom untouched; a view size starts at 1 until the canvas has been measured.
  if (view.view_size[0] <= 1) {
    view.fit_pending = true;
    return;
  }
  view.centre = {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2};
  // The smaller zoom wins so both axes fit: the unit tile on 800 x 600 gives 600 * 0.88 = 528. An
  // axis with a NaN extent is ignored.
  double zoom = std::numeric_limits<double>::infinity();
  const double zu = view.view_size[0] / (high[0] - low[0]);
  const double zv = view.view_size[1] / (high[1] - low[1]);
  if (!std::isnan(zu)) zoom = std::min(zoom, zu);
  if (!std::isnan(zv)) zoom = std::min(zoom, zv);
  view.zoom = std::clamp(zoom * 0.88, kUvMinZoom, kUvMaxZoom);
  view.fit_pending = false;
}

}  // namespace vantolin::ui
