// The UV editor's view state, transforms and canvas lookups.
#include "vantolin-ui/uv/view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vantolin-ui/tests/fake_textures.h"
#include "vantolin-ui/tests/fake_uv_store.h"

namespace vantolin::ui {
namespace {

using testing::quads_map;

// Pins the starting values of the UV editor's view state, then checks the functions that turn
// canvas pixels into UVs, vertices and texels, and texels into colours and texture uploads. The
// position lookups go through a transform of centre, zoom in pixels per UV unit, canvas size and
// canvas origin; v runs up while canvas y and texel rows run down. The later tests drive the state
// itself: a change of tool may rewrite the selection, and framing needs a canvas with a real size
// before it moves the camera.
TEST(UvViewState, FreshHoldsTheStartingValues) {
  const UvViewState v;
  EXPECT_EQ(v.centre, (std::array<double, 2>{0.5, 0.5}));
  EXPECT_EQ(v.zoom, 512);
  EXPECT_EQ(v.view_size, (std::array<double, 2>{1, 1}));
  EXPECT_TRUE(v.fit_pending);
  EXPECT_FALSE(v.workspace_texture || v.checker_texture || v.hatch_texture || v.overlay_texture);
  EXPECT_FALSE(v.overlay_image);
  EXPECT_TRUE(v.overlay_shown);
  EXPECT_FLOAT_EQ(v.overlay_opacity, 0.45f);
  EXPECT_FALSE(v.overlay_picker);
  EXPECT_TRUE(v.guides);
  EXPECT_FLOAT_EQ(v.wire_opacity, 0.9f);
  EXPECT_EQ(v.wire_rgb, (std::array<std::uint8_t, 3>{74, 222, 128}));
  EXPECT_EQ(v.slot_index, 0u);
  EXPECT_TRUE(v.selection.empty());
  EXPECT_TRUE(std::holds_alternative<std::monostate>(v.drag));
  EXPECT_FALSE(v.stroke_open);
  EXPECT_EQ(v.stroke_painted, 0u);
  EXPECT_FALSE(v.hovered_texel || v.hover_pos || v.pan_button);
  EXPECT_TRUE(v.status.empty());
  EXPECT_EQ(v.tool, Tool::Vertex);
  EXPECT_EQ(v.snap, core::SnapMode::Corner);
  EXPECT_EQ(v.mirror_tolerance, 4);
  EXPECT_EQ(v.sample_request, SampleRequest::None);
  EXPECT_EQ(v.palette_target, 2);
  EXPECT_EQ(v.match_colour, (std::array<std::uint8_t, 3>{128, 128, 128}));
  EXPECT_EQ(v.background_colour, 0u);
  EXPECT_EQ(v.pencil_colour, 0u);
  EXPECT_EQ(v.export_scale, 4u);
  EXPECT_EQ(v.export_contents, ExportContents::Both);
  EXPECT_FALSE(v.overlay_open || v.export_open);
  EXPECT_TRUE(v.host_requests.empty());
  EXPECT_FALSE(v.seen_subject || v.seen_paint_key);
}

// One UV unit spans 512 pixels, so UV (0.5, 0.5) lands on pixel (256, 256) and pixel distances can
// be read straight off UV differences.
UvViewTransform square_view() { return {{0.5, 0.5}, 512, {512, 512}, {0, 0}}; }

// Compares floats exactly, so callers pass the same float expression they gave quads_map. With no
// match it returns the largest 64-bit value, which cannot pass for an id of these small maps.
std::uint64_t vertex_at(const core::UvMap& map, float u, float v) {
  for (std::uint64_t i = 0; i < map.vertex_count; ++i)
    if (map.vertex_uvs[2 * i] == u && map.vertex_uvs[2 * i + 1] == v) return i;
  return ~0ull;
}

TEST(UvViewLookups, PickVertexReachesElevenPixelsAndTheLaterIdWinsATie) {
  // 10/512 is exact as a float, so the corners sit at x 246 and 266 without rounding, and a cursor
  // at 256 is truly 10 pixels from both. At 255 it is 9 against 11, and distance decides.
  const float d = 10.0f / 512;
  const core::UvMap map = quads_map({{0.5f - d, 0.5f, 0.5f + d, 0.75f}});
  const std::uint64_t left = vertex_at(map, 0.5f - d, 0.5f), right = vertex_at(map, 0.5f + d, 0.5f);
  ASSERT_LT(left, right);
  EXPECT_EQ(pick_vertex(square_view(), map, {256, 256}), right);
  EXPECT_EQ(pick_vertex(square_view(), map, {255, 256}), left);

  const core::UvMap one = quads_map({{0.5f, 0.5f, 0.9f, 0.9f}});
  EXPECT_EQ(pick_vertex(square_view(), one, {256 - 11, 256}), vertex_at(one, 0.5f, 0.5f));
  EXPECT_EQ(pick_vertex(square_view(), one, {256, 256 + 11}), vertex_at(one, 0.5f, 0.5f));
  EXPECT_EQ(pick_vertex(square_view(), one, {256 - 11.01f, 256}), std::nullopt);
}

TEST(UvViewLookups, UvRectTakesCornersEitherWayWithItsEdges) {
  // 0.25 and 0.5 are exact as floats, so the rectangle's double corners coincide with the first
  // quad's vertices and show that edges count as inside.
  const core::UvMap map = quads_map({{0.25f, 0.25f, 0.5f, 0.5f}, {0.6f, 0.6f, 0.9f, 0.9f}});
  const std::set<std::uint64_t> forward = vertices_in_uv_rect(map, {0.25, 0.25}, {0.5, 0.5});
  EXPECT_EQ(forward.size(), 4u);
  EXPECT_EQ(vertices_in_uv_rect(map, {0.5, 0.5}, {0.25, 0.25}), forward);
  EXPECT_EQ(vertices_in_uv_rect(map, {0.5, 0.25}, {0.25, 0.5}), forward);
  EXPECT_EQ(vertices_in_uv_rect(map, {0.3, 0.3}, {0.2, 0.2}), (std::set<std::uint64_t>{vertex_at(map, 0.25f, 0.25f)}));
  EXPECT_TRUE(vertices_in_uv_rect(map, {0.51, 0.51}, {0.59, 0.59}).empty());
}

TEST(UvViewLookups, TransformsRoundTripAndScreenToTexelSaturates) {
  // u 0.25 is a quarter unit left of centre: 10 + 200/2 − 25 = 85. v 0.75 is a quarter unit above
  // it, and y grows downwards: 20 + 100/2 − 25 = 45.
  const UvViewTransform view{{0.5, 0.5}, 100, {200, 100}, {10, 20}};
  const auto p = uv_to_canvas(view, {0.25, 0.75});
  EXPECT_FLOAT_EQ(p[0], 10 + 100 - 25);
  EXPECT_FLOAT_EQ(p[1], 20 + 50 - 25);
  const auto uv = canvas_to_uv(view, p);
  EXPECT_DOUBLE_EQ(uv[0], 0.25);
  EXPECT_DOUBLE_EQ(uv[1], 0.75);

  // A 48 by 48 grid holds a 16 by 16 texture starting at (16, 16). The column is u × 16 + 16 and
  // the row (1 − v) × 16 + 16, so (0.25, 0.75) gives 20 on both axes.
  const core::TexelGrid grid{48, 48, 16, 16, 16, 16};
  EXPECT_EQ(screen_to_texel(view, p, grid), (std::array<std::int64_t, 2>{4 + 16, 4 + 16}));
  // This point is −0.16 of a texel past the tile's edge and must floor to −1, giving 15.
  // Truncating towards zero would give 16, a texel inside.
  EXPECT_EQ(screen_to_texel(view, uv_to_canvas(view, {-0.01, 1.01}), grid), (std::array<std::int64_t, 2>{15, 15}));

  const std::int64_t max = std::numeric_limits<std::int64_t>::max(), min = std::numeric_limits<std::int64_t>::min();
  UvViewTransform far = view;
  far.centre = {1e300, -1e300};
  // Casting an out-of-range double to an integer is undefined, so the texel is held to the 64-bit
  // limits before the offset of 16 is added, again without wrapping: max stays max, min becomes
  // min + 16. NaN counts as texel 0.
  EXPECT_EQ(screen_to_texel(far, {0, 0}, grid), (std::array<std::int64_t, 2>{max, max}));
  far.centre = {-1e300, 1e300};
  EXPECT_EQ(screen_to_texel(far, {0, 0}, grid), (std::array<std::int64_t, 2>{min + 16, min + 16}));
  far.centre = {std::nan(""), std::nan("")};
  EXPECT_EQ(screen_to_texel(far, {0, 0}, grid), (std::array<std::int64_t, 2>{16, 16}));

  // The grid reaches one whole tile beyond the texture on each side, so u and v both run from −1
  // to 2.
  EXPECT_EQ(grid_uv_extent(grid), (std::array<double, 4>{-1, 2, 2, -1}));
}

TEST(UvViewLookups, WireColourAlphas) {
  UvViewState v;
  struct Case {
    float opacity;
    double factor;
    std::array<std::uint8_t, 4> colour;
  };
  // 0.9f is slightly below 0.9, so times 255 in double it falls just short of 229.5. Whole
  // thousandths give 900 and then exactly 229.5, which rounds up to 230. A zero alpha clears the
  // colour bytes too.
  const Case cases[] = {
      {0.9f, 1.0, {74, 222, 128, 230}},  // 0.9 → 229.5 rounds up
      {0.9f, 0.6, {74, 222, 128, 138}},  // 0.54
      {1.0f, 1.0, {74, 222, 128, 255}},  // opaque
      {2.0f, 1.0, {74, 222, 128, 255}},  // opacity clamped to 1
      {0.9f, 0.0, {0, 0, 0, 0}},         // transparent
      {0.0004f, 1.0, {0, 0, 0, 0}},      // rounds to 0 thousandths
      {-1.0f, 1.0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    v.wire_opacity = c.opacity;
    EXPECT_EQ(wire_colour(v, c.factor), c.colour) << c.opacity << " × " << c.factor;
  }
}

TEST(UvViewLookups, GridWindowReadsThroughThePaletteAndGivesClearPastIt) {
  core::PaintGrid grid;
  grid.kind = core::PaintKind::Indices;
  grid.grid = {3, 2, 3, 2, 0, 0};
  // Index 5 has no entry in the two-colour palette. Red packs into the lowest byte, so the palette
  // bytes 10, 20, 30, 255 become 0xFF1E140A.
  grid.indices = {0, 1, 5, 1, 0, 1};
  const std::vector<std::uint8_t> palette{10, 20, 30, 255, 1, 2, 3, 4};
  EXPECT_EQ(grid_window_rgba(grid, palette, 0, 0, 3, 2),
            (std::vector<std::uint32_t>{0xFF1E140A, 0x04030201, 0, 0x04030201, 0xFF1E140A, 0x04030201}));
  // A window reaching past the grid's pixels and before its start is clear there.
  EXPECT_EQ(grid_window_rgba(grid, palette, 2, 1, 2, 2), (std::vector<std::uint32_t>{0x04030201, 0, 0, 0}));
  EXPECT_EQ(grid_window_rgba(grid, palette, -1, 0, 2, 1), (std::vector<std::uint32_t>{0, 0xFF1E140A}));

  core::PaintGrid rgba;
  rgba.grid = {2, 1, 2, 1, 0, 0};
  rgba.rgba = {0x11223344, 0x55667788};
  EXPECT_EQ(grid_window_rgba(rgba, {}, 1, 0, 1, 1), (std::vector<std::uint32_t>{0x55667788}));
}

TEST(UvViewLookups, GridRegionsReachTheTextureClippedToTheGrid) {
  core::PaintGrid grid;
  grid.kind = core::PaintKind::Indices;
  grid.grid = {4, 3, 2, 1, 1, 1};
  grid.indices = {0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 1, 7};
  const std::vector<std::uint8_t> palette{1, 2, 3, 4, 5, 6, 7, 8};
  testing::FakeTexturePort port;
  UvViewState view;
  view.workspace_texture = Texture{testing::FakeTexturePort::id_of(0), 4, 3};
  // The key's last two numbers are the grid size the texture was made for; if they differ from the
  // grid's 4 by 3, the upload is skipped.
  view.workspace_key = {"tex", 1, 4, 3};

  // Columns −2 to 1 clip to 0 and 1, and rows 1 to 9 clip to 1 and 2. The region's indices are
  // therefore 1, 0 and then 0, 0.
  upload_grid_region(&port, view, grid, palette, -2, 1, 4, 9);
  ASSERT_EQ(port.regions.size(), 1u);
  const auto& r = port.regions[0];
  EXPECT_EQ((std::array<std::uint32_t, 4>{r.x, r.y, r.width, r.height}), (std::array<std::uint32_t, 4>{0, 1, 2, 2}));
  EXPECT_EQ(r.rgba, (std::vector<std::uint8_t>{5, 6, 7, 8, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));

  // Empty after clipping, no texture, or a texture of another grid size: nothing.
  upload_grid_region(&port, view, grid, palette, 4, 0, 3, 3);
  upload_grid_region(&port, view, grid, palette, 0, 0, 0, 3);
  // Adding the width to this x would overflow a 64-bit integer.
  upload_grid_region(&port, view, grid, palette, std::numeric_limits<std::int64_t>::max(), 0, 9, 3);
  view.workspace_key.grid_width = 5;
  upload_grid_region(&port, view, grid, palette, 0, 0, 4, 3);
  view.workspace_key.grid_width = 4;
  view.workspace_texture.reset();
  upload_grid_region(&port, view, grid, palette, 0, 0, 4, 3);
  EXPECT_EQ(port.regions.size(), 1u);
}

TEST(UvViewState, IslandToolsWidenTheSelectionAndVertexKeepsIt) {
  const core::UvMap map = quads_map({{0.1f, 0.1f, 0.3f, 0.3f}, {0.5f, 0.5f, 0.7f, 0.7f}});
  const std::uint64_t corner = vertex_at(map, 0.5f, 0.5f);
  std::set<std::uint64_t> island;
  for (std::uint64_t v = 0; v < map.vertex_count; ++v)
    if (map.vertex_island[v] == map.vertex_island[corner]) island.insert(v);
  ASSERT_EQ(island.size(), 4u);

  UvViewState view;
  view.selection = {corner};
  view.set_tool(Tool::Island, &map);
  EXPECT_EQ(view.selection, island);
  view.set_tool(Tool::Vertex, &map);
  EXPECT_EQ(view.selection, island);

  // Without a map, or onto the pencil, the selection stays; the same tool again changes nothing.
  view.selection = {corner};
  view.set_tool(Tool::Pencil, &map);
  view.set_tool(Tool::IslandTexture, nullptr);
  EXPECT_EQ(view.selection, (std::set<std::uint64_t>{corner}));
  // IslandTexture is already the tool, so passing a map now does not widen the selection.
  view.set_tool(Tool::IslandTexture, &map);
  EXPECT_EQ(view.selection, (std::set<std::uint64_t>{corner}));

  // Ids of another map are dropped, not looked up.
  view.tool = Tool::Vertex;
  view.selection = {corner, 99, ~0ull};
  view.set_tool(Tool::Island, &map);
  EXPECT_EQ(view.selection, island);
  view.tool = Tool::Vertex;
  view.selection = {99};
  view.set_tool(Tool::Island, &map);
  EXPECT_TRUE(view.selection.empty());
}

TEST(UvViewState, SelectionWithinDropsIdsPastTheMap) {
  const std::set<std::uint64_t> s{0, 3, 7, 8, 1000, ~0ull};
  EXPECT_EQ(selection_within(s, 8), (std::vector<std::uint64_t>{0, 3, 7}));
  EXPECT_TRUE(selection_within(s, 0).empty());
}

TEST(UvViewState, FramingJoinsTheUnitTileAndKeepsTheZoomInRange) {
  struct Case {
    std::array<double, 2> lo, hi;
    std::array<double, 2> centre;
    double zoom;
  };
  // Each box is first joined with the unit tile. In an 800 by 400 view the first case fits a 1 by
  // 1 area: the smaller of 800/1 and 400/1 is 400, and 0.88 of that is 352. The second is 2 by 1,
  // and 800/2 gives 400 again. The third would come to 0.352 and is held at 8.
  const Case cases[] = {
      {{0.2, 0.3}, {0.6, 0.4}, {0.5, 0.5}, 352},
      {{-1, 0}, {1, 1}, {0, 0.5}, 352},
      {{0, 0}, {1000, 1000}, {500, 500}, 8},
  };
  for (const Case& c : cases) {
    core::UvMap map;
    map.uv_min = c.lo;
    map.uv_max = c.hi;
    UvViewState view;
    view.view_size = {800, 400};
    frame_uvs(view, &map);
    EXPECT_EQ(view.centre, c.centre);
    EXPECT_DOUBLE_EQ(view.zoom, c.zoom);
    EXPECT_FALSE(view.fit_pending);
  }
  UvViewState tile;
  tile.view_size = {800, 400};
  tile.fit_pending = true;
  frame_uvs(tile, nullptr);
  EXPECT_EQ(tile.centre, (std::array<double, 2>{0.5, 0.5}));
  EXPECT_DOUBLE_EQ(tile.zoom, 352);

  // The canvas is still 1 by 1, which counts as no size yet: the camera stays put and the fit is
  // left pending for a later call.
  UvViewState unsized;
  unsized.fit_pending = false;
  unsized.centre = {3, 3};
  frame_uvs(unsized, nullptr);
  EXPECT_TRUE(unsized.fit_pending);
  EXPECT_EQ(unsized.centre, (std::array<double, 2>{3, 3}));
  EXPECT_EQ(unsized.zoom, 512);
}

}  // namespace
}  // namespace vantolin::ui
