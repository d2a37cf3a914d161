// The UV editor's pointer model over the Models store: selection, boxes, moves with and without
// pixels, pencil strokes, samples, panning, wheel zoom and the status texts.
#include "vantolin-ui/uv/edit.h"

#include <gtest/gtest.h>

#include <limits>

#include "vantolin-ui/tests/fake_textures.h"
#include "vantolin-ui/tests/fake_uv_store.h"
#include "vantolin-ui/tests/uv_store_rig.h"

namespace vantolin::ui {
namespace {

constexpr std::array<float, 4> kCanvas{100, 50, 900, 650};

struct EditRig : testing::UvRig {
  EditRig() {
    open("islands.glb", testing::islands_glb());
    view.view_size = {800, 600};
    view.centre = {0.5, 0.5};
    view.zoom = 512;
    describe();
  }
  void describe() { d = store.describe(0); }
  std::array<float, 2> at(std::array<double, 2> uv) const {
    return uv_to_canvas(view.transform({kCanvas[0], kCanvas[1]}), uv);
  }
  std::array<float, 2> vertex(std::uint64_t v) { return at({map().vertex_uvs[2 * v], map().vertex_uvs[2 * v + 1]}); }
  std::array<double, 2> uv_of(std::uint64_t v) { return {map().vertex_uvs[2 * v], map().vertex_uvs[2 * v + 1]}; }
  void run(std::vector<PointerEvent> events, float wheel = 0, std::optional<std::array<float, 2>> pointer = {}) {
    UvFrameInput input;
    input.events = std::move(events);
    input.wheel = wheel;
    input.pointer = pointer;
    input.covered = covered;
    apply_uv_edits(view, input, kCanvas, store, d, log, &port);
  }
  UvViewState view;
  UvDescription d;
  testing::FakeTexturePort port;
  std::function<bool(std::array<float, 2>)> covered;
};

PointerEvent moved(std::array<float, 2> p, bool ctrl = false) {
  return {PointerEventKind::Moved, p, ImGuiMouseButton_Left, false, false, ctrl, false};
}
PointerEvent pressed(std::array<float, 2> p, ImGuiMouseButton b = ImGuiMouseButton_Left, bool shift = false,
                     bool alt = false) {
  return {PointerEventKind::Button, p, b, true, shift, false, alt};
}
PointerEvent released(std::array<float, 2> p, ImGuiMouseButton b = ImGuiMouseButton_Left) {
  return {PointerEventKind::Button, p, b, false};
}
std::array<float, 2> plus(std::array<float, 2> p, float dx, float dy) { return {p[0] + dx, p[1] + dy}; }

// The vertex of island 0 nearest its top-left corner on screen, and the island's four vertices.
std::uint64_t first_of_island(const core::UvMap& map, std::uint32_t island) {
  for (std::uint64_t v = 0; v < map.vertex_count; ++v)
    if (map.vertex_island[v] == island) return v;
  return ~0ull;
}

TEST(UvEdits, ClicksSelectAndOnlyStartedMovesMakeSteps) {
  EditRig rig;
  const std::uint64_t a = first_of_island(rig.map(), 0);
  const std::set<std::uint64_t> island_a = core::island_vertices(rig.map(), a);
  const std::uint64_t b = *std::next(island_a.begin());
  const std::vector<float> before = rig.map().vertex_uvs;

  // Within 2 pixels: selection only, no step.
  rig.run({pressed(rig.vertex(a)), moved(plus(rig.vertex(a), 1.2f, 1.2f)), released(plus(rig.vertex(a), 1.2f, 1.2f))});
  EXPECT_EQ(rig.view.selection, std::set<std::uint64_t>{a});
  EXPECT_FALSE(rig.store.can_undo());
  EXPECT_EQ(rig.map().vertex_uvs, before);

  // Shift adds; pressing a selected vertex keeps the multi-selection.
  rig.run({pressed(rig.vertex(b), ImGuiMouseButton_Left, true), released(rig.vertex(b))});
  EXPECT_EQ(rig.view.selection, (std::set<std::uint64_t>{a, b}));
  rig.run({pressed(rig.vertex(a)), released(rig.vertex(a))});
  EXPECT_EQ(rig.view.selection, (std::set<std::uint64_t>{a, b}));

  // A started move is one step, however many frames it lasts; undo puts the UVs back.
  const std::array<float, 2> from = rig.vertex(a);
  rig.run({pressed(from), moved(plus(from, 10, 0))});
  rig.run({moved(plus(from, 30, 0))});
  rig.run({moved(plus(from, 64, 0)), released(plus(from, 64, 0))});
  EXPECT_TRUE(std::holds_alternative<std::monostate>(rig.view.drag));
  EXPECT_NE(rig.map().vertex_uvs, before);
  EXPECT_NEAR(rig.uv_of(a)[0] - before[2 * a], 0.125, 1e-6);  // 64 px at 512 per UV
  EXPECT_NEAR(rig.uv_of(b)[0] - before[2 * b], 0.125, 1e-6);
  ASSERT_TRUE(rig.store.can_undo());
  rig.store.undo();
  EXPECT_EQ(rig.map().vertex_uvs, before);
  EXPECT_FALSE(rig.store.can_undo());
}

TEST(UvEdits, MoveStatusAndTheAxisLock) {
  EditRig rig;
  ASSERT_TRUE(rig.d.texture_key);
  const std::uint64_t a = first_of_island(rig.map(), 0);
  const std::array<double, 2> anchor = rig.uv_of(a);
  const std::array<float, 2> from = rig.vertex(a);
  const auto px = [](double x) { return std::to_string(static_cast<long long>(std::llround(x))); };

  // 2 texels right (64 px at 512 per UV on a 16-texel texture): whole numbers in the status.
  rig.run({pressed(from), moved(plus(from, 64, 0))});
  EXPECT_EQ(rig.view.status, "Δ 2, 0 px   →   " + px(anchor[0] * 16 + 2) + ", " + px((1 - anchor[1]) * 16));
  // Ctrl decides the axis by the first move and keeps it; a tie locks u.
  rig.run({moved(plus(from, 40, 40), true)});
  EXPECT_TRUE(rig.view.status.ends_with("   ·   U only")) << rig.view.status;
  EXPECT_NEAR(rig.uv_of(a)[1], anchor[1], 1e-6);
  rig.run({moved(plus(from, 10, 90), true)});
  EXPECT_TRUE(rig.view.status.ends_with("   ·   U only")) << rig.view.status;
  // Released and pressed anew, the axis is decided again.
  rig.run({moved(plus(from, 10, 90)), moved(plus(from, 10, 96), true)});
  EXPECT_TRUE(rig.view.status.ends_with("   ·   V only")) << rig.view.status;
  EXPECT_NEAR(rig.uv_of(a)[0], anchor[0], 1e-6);
  rig.run({released(plus(from, 10, 96))});
  EXPECT_TRUE(rig.store.can_undo());
}

TEST(UvEdits, BoxesReplaceAddAndWidenToIslands) {
  EditRig rig;
  const std::uint64_t a = first_of_island(rig.map(), 0);
  const std::set<std::uint64_t> island_a = core::island_vertices(rig.map(), a);
  const std::array<float, 2> empty = rig.at({0.02, 0.98});
  const std::array<float, 2> empty2 = rig.at({0.08, 0.92});

  rig.view.selection = {a};
  // An adding box over empty space changes nothing; a replacing one clears.
  rig.run({pressed(empty, ImGuiMouseButton_Left, true), moved(empty2), released(empty2)});
  EXPECT_EQ(rig.view.selection, std::set<std::uint64_t>{a});
  rig.run({pressed(empty), moved(empty2), released(empty2)});
  EXPECT_TRUE(rig.view.selection.empty());
  EXPECT_FALSE(rig.store.can_undo());

  // A box around one vertex takes that vertex with the Vertex tool, its island with Island.
  const std::array<float, 2> corner = rig.vertex(a);
  const std::array<float, 2> v1 = plus(corner, 3, 3);
  for (Tool tool : {Tool::Vertex, Tool::Island}) {
    rig.view.tool = tool;
    rig.view.selection.clear();
    // Outside 11 px of every vertex, so the press opens a box.
    const std::array<float, 2> start = plus(corner, -14, -14);
    rig.run({pressed(start), moved(v1), released(v1)});
    const std::set<std::uint64_t> want = tool == Tool::Vertex ? std::set<std::uint64_t>{a} : island_a;
    EXPECT_EQ(rig.view.selection, want) << int(tool);
  }
  EXPECT_FALSE(rig.store.can_undo());
}

TEST(UvEdits, IslandAndTextureMovesPixelsInWholeTexels) {
  EditRig rig;
  rig.view.tool = Tool::IslandTexture;
  const std::uint64_t a = first_of_island(rig.map(), 0);
  const std::vector<float> uvs = rig.map().vertex_uvs;
  const std::vector<std::uint32_t> pixels = rig.grid().rgba;
  const std::array<float, 2> from = rig.vertex(a);
  // 1.4 texels right moves both UVs and pixels by one whole texel.
  rig.run({pressed(from), moved(plus(from, 1.4f * 32, 0))});
  EXPECT_TRUE(rig.view.status.starts_with("Δ 1, 0 px")) << rig.view.status;
  EXPECT_NEAR(rig.uv_of(a)[0] - uvs[2 * a], 1.0 / 16, 1e-6);
  EXPECT_NE(rig.grid().rgba, pixels);
  const auto& move = std::get<MoveDrag>(rig.view.drag);
  EXPECT_EQ(move.pixels, DragPixels::Box);
  EXPECT_EQ(move.offset, (std::array<double, 2>{1, 0}));
  // Back to where it started: the pixels are the base again.
  rig.run({moved(from)});
  EXPECT_EQ(rig.grid().rgba, pixels);
  rig.run({moved(plus(from, 2 * 32, 0)), released(plus(from, 2 * 32, 0))});
  EXPECT_NE(rig.grid().rgba, pixels);
  ASSERT_TRUE(rig.store.can_undo());
  rig.store.undo();
  EXPECT_EQ(rig.grid().rgba, pixels);
  EXPECT_EQ(rig.map().vertex_uvs, uvs);
}

TEST(UvEdits, PencilStrokesAndSamples) {
  EditRig rig;
  rig.view.tool = Tool::Pencil;
  rig.view.pencil_colour = 0xFF0000FFu;
  const core::TexelGrid g = rig.grid().grid;
  // The centre of texel (tx, ty) of the texture.
  const auto texel = [&](double tx, double ty) { return rig.at({(tx + 0.5) / 16, 1 - (ty + 0.5) / 16}); };
  const auto value = [&](std::uint64_t tx, std::uint64_t ty) {
    return rig.grid().rgba[(ty + g.origin_y) * g.grid_width + tx + g.origin_x];
  };
  rig.run({pressed(texel(2, 3)), moved(texel(6, 3)), moved(texel(6, 5)), released(texel(6, 5))});
  for (int x = 2; x <= 6; ++x) EXPECT_EQ(value(x, 3), 0xFF0000FFu) << x;
  EXPECT_EQ(value(6, 4), 0xFF0000FFu);
  ASSERT_FALSE(rig.log.empty());
  EXPECT_EQ(rig.log.entries().back().text, "Painted 7 texel(s)");
  EXPECT_TRUE(rig.store.can_undo());
  rig.store.undo();
  EXPECT_NE(value(4, 3), 0xFF0000FFu);
  EXPECT_FALSE(rig.store.can_undo());

  // Alt-click with the pencil samples into the pencil colour, no request needed; an armed
  // background request fills the background colour; neither opens a step.
  const std::uint32_t there = value(9, 9);
  rig.view.pencil_colour = 1;
  rig.run({pressed(texel(9, 9), ImGuiMouseButton_Left, false, true), released(texel(9, 9))});
  EXPECT_EQ(rig.view.pencil_colour, there);
  rig.view.tool = Tool::Vertex;
  rig.view.sample_request = SampleRequest::Background;
  rig.run({pressed(texel(9, 9)), released(texel(9, 9))});
  EXPECT_EQ(rig.view.background_colour, there);
  EXPECT_EQ(rig.view.sample_request, SampleRequest::None);
  EXPECT_FALSE(rig.store.can_undo());

  // Outside the grid a press starts no stroke and a sample stays armed.
  rig.view.tool = Tool::Pencil;
  const std::array<float, 2> far = rig.at({-5, -5});
  rig.run({pressed(far), released(far)});
  EXPECT_FALSE(rig.view.stroke_open);
  EXPECT_FALSE(rig.store.can_undo());
  rig.view.sample_request = SampleRequest::Pencil;
  rig.run({pressed(far), released(far)});
  EXPECT_EQ(rig.view.sample_request, SampleRequest::Pencil);
}

TEST(UvEdits, TheCanvasTextureFollowsAMoveThroughItsRegions) {
  EditRig rig;
  rig.view.tool = Tool::IslandTexture;
  const core::PaintGrid& grid = rig.grid();
  const std::uint64_t gw = grid.grid.grid_width;
  rig.view.workspace_texture =
      Texture{testing::FakeTexturePort::id_of(0), std::uint32_t(gw), std::uint32_t(grid.grid.grid_height)};
  rig.view.workspace_key = {*rig.d.texture_key, 1, gw, grid.grid.grid_height};
  // What the texture holds: the grid as it was, with every region sent since written over it.
  std::vector<std::uint32_t> shown = grid.rgba;
  std::size_t applied = 0;
  const auto follow = [&] {
    for (; applied < rig.port.regions.size(); ++applied) {
      const auto& r = rig.port.regions[applied];
      for (std::uint32_t y = 0; y < r.height; ++y)
        for (std::uint32_t x = 0; x < r.width; ++x) {
          const std::uint8_t* p = &r.rgba[(std::size_t(y) * r.width + x) * 4];
          shown[(r.y + y) * gw + r.x + x] = p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
        }
    }
    return shown == rig.grid().rgba;
  };
  const std::array<float, 2> from = rig.vertex(first_of_island(rig.map(), 0));
  rig.run({pressed(from)});
  // Texel by texel (32 pixels a texel here), then in jumps far enough that the places part.
  for (float dx : {32.f, 64.f, 96.f, 96.f + 12 * 32.f, 32.f, -64.f}) {
    rig.run({moved(plus(from, dx, dx / 2))});
    EXPECT_TRUE(follow()) << dx;
  }
  rig.run({released(plus(from, -64, -32))});
}

TEST(UvEdits, AMoveWarnsOfTexelsLostAndWrittenOver) {
  struct Case {
    float dx, dy;  // pixels, 512 a UV unit
    const char* ending;
  };
  // Onto the other textured island; then far off the grid's left edge.
  const Case cases[] = {{256, 192, " texel(s) were written over another island's pixels"},
                        {-1024, 0, " texel(s) moved off the edge of the workspace and were lost"}};
  for (const Case& c : cases) {
    EditRig rig;
    rig.view.tool = Tool::IslandTexture;
    const std::size_t before = rig.log.size();
    const std::array<float, 2> from = rig.vertex(first_of_island(rig.map(), 0));
    rig.run({pressed(from), moved(plus(from, c.dx / 2, c.dy / 2)), moved(plus(from, c.dx, c.dy)),
             released(plus(from, c.dx, c.dy))});
    ASSERT_EQ(rig.log.size(), before + 1) << c.ending;
    const core::LogEntry& entry = rig.log.entries().back();
    EXPECT_EQ(entry.level, core::LogLevel::Warning);
    EXPECT_TRUE(entry.text.ends_with(c.ending)) << entry.text;
    EXPECT_GT(std::stoull(entry.text), 0u) << entry.text;
    EXPECT_TRUE(rig.store.can_undo());
  }
}

// A fake store with an 8 × 8 grid and no margin, for the pencil line itself.
struct LineRig {
  LineRig() {
    store.map = testing::quads_map({{0, 0, 1, 1}});
    store.grid =
        core::PaintGrid{core::PaintKind::Rgba, {}, std::vector<std::uint32_t>(64, 0), core::texture_grid(8, 8)};
    d = testing::described(store.map, true, 8, 8);
    view.workspace_texture = Texture{testing::FakeTexturePort::id_of(0), 8, 8};
    view.workspace_key = {"tex", 1, 8, 8};
    view.stroke_open = true;
    view.pencil_colour = 7;
  }
  testing::FakeUvStore store;
  UvDescription d;
  UvViewState view;
  testing::FakeTexturePort port;
};

TEST(UvEdits, APencilLineVisitsEveryTexelAndUploadsOnce) {
  LineRig rig;
  rig.view.stroke_last = {-5, 3};
  paint_texel_line(rig.view, 5, 3, rig.store, rig.d, &rig.port);
  EXPECT_EQ(rig.view.stroke_painted, 6u);
  EXPECT_EQ(rig.view.stroke_last, (std::array<std::int64_t, 2>{5, 3}));
  for (int x = 0; x < 8; ++x) EXPECT_EQ(rig.store.grid->rgba[3 * 8 + x], x <= 5 ? 7u : 0u) << x;
  ASSERT_EQ(rig.port.regions.size(), 1u);
  EXPECT_EQ(rig.port.regions[0].x, 0u);
  EXPECT_EQ(rig.port.regions[0].y, 3u);
  EXPECT_EQ(rig.port.regions[0].width, 6u);
  EXPECT_EQ(rig.port.regions[0].height, 1u);

  // Painting over the same texels changes nothing and uploads nothing.
  rig.view.stroke_last = {0, 3};
  paint_texel_line(rig.view, 5, 3, rig.store, rig.d, &rig.port);
  EXPECT_EQ(rig.view.stroke_painted, 6u);
  EXPECT_EQ(rig.port.regions.size(), 1u);

  // A diagonal in every octant reaches its end; extreme texels saturate instead of overflowing.
  const std::array<std::array<std::int64_t, 4>, 4> lines{{{0, 0, 7, 2}, {7, 7, 1, 0}, {2, 7, 0, 0}, {0, 5, 7, 6}}};
  for (const auto& l : lines) {
    rig.view.stroke_last = {l[0], l[1]};
    rig.view.pencil_colour = 9;
    paint_texel_line(rig.view, l[2], l[3], rig.store, rig.d, &rig.port);
    EXPECT_EQ(rig.store.grid->rgba[l[3] * 8 + l[2]], 9u);
    EXPECT_EQ(rig.store.grid->rgba[l[1] * 8 + l[0]], 9u);
  }
  const std::int64_t lo = std::numeric_limits<std::int64_t>::min(), hi = std::numeric_limits<std::int64_t>::max();
  rig.view.stroke_last = {lo, lo};
  paint_texel_line(rig.view, hi, hi, rig.store, rig.d, &rig.port);
  EXPECT_EQ(rig.view.stroke_last, (std::array<std::int64_t, 2>{hi, hi}));
}

TEST(UvEdits, ARefusedStrokeIsLoggedAndClosed) {
  LineRig rig;
  rig.view.stroke_open = false;
  rig.view.tool = Tool::Pencil;
  rig.view.view_size = {800, 800};
  rig.view.zoom = 800;
  rig.store.end_result = core::fail("the texture is locked");
  core::MessageLog log;
  UvFrameInput input;
  const std::array<float, 2> at = uv_to_canvas(rig.view.transform(), {0.3, 0.3});
  input.events = {pressed(at), moved(plus(at, 40, 0)), released(plus(at, 40, 0))};
  apply_uv_edits(rig.view, input, {0, 0, 800, 800}, rig.store, rig.d, log, &rig.port);
  EXPECT_FALSE(rig.view.stroke_open);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log.entries()[0].level, core::LogLevel::Error);
  EXPECT_EQ(log.entries()[0].text, "Edit refused: the texture is locked");
}

TEST(UvEdits, PanZoomAndTheWindowAbove) {
  EditRig rig;
  const std::array<float, 2> p = rig.at({0.3, 0.7});
  // A right-button pan moves the view by the pointer's travel.
  rig.run({pressed(p, ImGuiMouseButton_Right), moved(plus(p, 51.2f, -25.6f)), released(plus(p, 51.2f, -25.6f), 1)});
  EXPECT_NEAR(rig.view.centre[0], 0.5 - 0.1, 1e-6);
  EXPECT_NEAR(rig.view.centre[1], 0.5 - 0.05, 1e-6);
  EXPECT_FALSE(rig.view.pan_button);

  // The wheel zooms about the pointer; not over another window.
  const std::array<float, 2> q = rig.at({0.25, 0.25});
  rig.covered = [](std::array<float, 2>) { return true; };
  rig.run({moved(q)}, 100, q);
  EXPECT_EQ(rig.view.zoom, 512);
  rig.covered = nullptr;
  rig.run({moved(q)}, 100, q);
  EXPECT_NEAR(rig.view.zoom, 512 * std::exp(0.24), 1e-9);
  const std::array<float, 2> still = rig.at({0.25, 0.25});
  EXPECT_NEAR(still[0], q[0], 1e-3);
  EXPECT_NEAR(still[1], q[1], 1e-3);
  rig.run({}, 1e6f, q);
  EXPECT_EQ(rig.view.zoom, kUvMaxZoom);
  rig.run({}, -1e6f, q);
  EXPECT_EQ(rig.view.zoom, kUvMinZoom);
  EXPECT_FALSE(rig.store.can_undo());
}

TEST(UvEdits, PointerStatusTexts) {
  UvViewState view;
  view.view_size = {800, 600};
  view.zoom = 400;
  UvDescription d;
  update_pointer_status(view, std::array<float, 2>{400, 300}, d);
  EXPECT_EQ(view.status, "u 0.5000   v 0.5000");
  d.texture_key = "1";
  d.texture_width = 64;
  d.texture_height = 32;
  update_pointer_status(view, std::array<float, 2>{400, 300}, d);
  EXPECT_EQ(view.status, "u 0.5000   v 0.5000   px 32, 16");
  update_pointer_status(view, std::array<float, 2>{100, 300}, d);
  EXPECT_EQ(view.status, "u -0.2500   v 0.5000   px -16, 16  (scratch)");
  update_pointer_status(view, std::nullopt, d);
  EXPECT_EQ(view.status, "");

  // Off the canvas the pointer is gone: the status empties when nothing is dragged.
  EditRig rig;
  rig.run({moved(rig.at({0.5, 0.5}))});
  EXPECT_TRUE(rig.view.hover_pos);
  EXPECT_FALSE(rig.view.status.empty());
  rig.run({moved({5, 5})});
  EXPECT_FALSE(rig.view.hover_pos);
  EXPECT_EQ(rig.view.status, "");
}

TEST(UvEdits, ForeignSelectionIdsMoveNothingAndCrashNothing) {
  EditRig rig;
  const std::uint64_t n = rig.map().vertex_count;
  const std::uint64_t a = first_of_island(rig.map(), 1);
  rig.view.selection = {a, n, n + 3, ~0ull};
  rig.view.tool = Tool::IslandTexture;
  const std::vector<float> uvs = rig.map().vertex_uvs;
  const std::array<float, 2> from = rig.vertex(a);
  rig.run({pressed(from), moved(plus(from, 64, 0)), released(plus(from, 64, 0))});
  // The press keeps the selection (its vertex is in it): only that one valid id moves.
  for (std::uint64_t v = 0; v < n; ++v) EXPECT_EQ(rig.map().vertex_uvs[2 * v] != uvs[2 * v], v == a) << v;
  EXPECT_TRUE(rig.store.can_undo());
}

}  // namespace
}  // namespace vantolin::ui
