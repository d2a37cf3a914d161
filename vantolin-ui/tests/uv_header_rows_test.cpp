// The UV editor's header rows driven in a windowless context over a fake store: Fit, the PNG
// export popup, the tools row's clicks, the paint row and the palette popup.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <map>
#include <vector>

#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-ui/tests/fake_uv_store.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/imgui_driver.h"
#include "vantolin-ui/uv/header.h"
#include "vantolin-ui/uv/paint.h"
#include "vantolin-ui/uv/tools.h"

namespace vantolin::ui {
namespace {

namespace t = core::testing;
using testing::described;
using testing::FakeUvStore;
using testing::id_in_window;
using testing::quads_map;

// The name given to Begin and the one used for the item ids have to be the same, since ImGui
// derives an item's id from its window.
constexpr const char* kHost = "Host";

enum class Row { Header, Tools, Paint, Palette };

// The store, view, description and log are members that the driver's callback reads anew on each
// frame. A test can therefore change one between frames and see the row react, without building
// another driver.
class UvHeaderRows : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = testing::create_headless_imgui(ImVec2(1200, 500));
    store.map = quads_map({{0.2f, 0.3f, 0.6f, 0.4f}, {0.7f, 0.7f, 0.8f, 0.8f}});
    description = described(store.map, true, 16, 16);
    store.grid = core::PaintGrid{};
    store.grid->grid = core::texture_grid(16, 16);
    // One colour everywhere, with blue, the third byte, at 0x33; the export test looks for that
    // value. The 256 cells are 16 × 16, so this grid has no margin.
    store.grid->rgba.assign(256, 0xFF336699u);
  }
  void TearDown() override { ImGui::DestroyContext(context_); }

  testing::UiDriver driver(Row row) {
    return testing::UiDriver([this, row] {
      // Placed at the origin so that a position inside the window is also the position on screen,
      // which the pointer sweeps below depend on.
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(window_size);
      ImGui::Begin(kHost, nullptr, ImGuiWindowFlags_NoDecoration);
      switch (row) {
        case Row::Header: uv_header_bar(1180, description, view, store); break;
        case Row::Tools: uv_tools_row(view, store, description, log, description.mesh_key.value_or("")); break;
        case Row::Paint:
          uv_paint_row(view, description, rgba, palette, store, log);
          // Drawn in the same frame as the row, so a click on a swatch and the popup it opens are
          // tried together as they are used. While the target is kPaletteClosed the popup is not
          // called at all.
          if (view.palette_target != kPaletteClosed) uv_palette_popup(view.palette_target, view, rgba, palette);
          break;
        case Row::Palette: uv_palette_popup(view.palette_target, view, rgba, palette); break;
      }
      ImGui::End();
    });
  }

  ImGuiContext* context_ = nullptr;
  ImVec2 window_size{1200, 400};
  FakeUvStore store;
  UvDescription description;
  UvViewState view;
  core::MessageLog log;
  // Says how colours are read: packed RGBA values when true, indices into the palette below when
  // false.
  bool rgba = true;
  std::vector<std::uint8_t> palette;
};

TEST_F(UvHeaderRows, FitFramesTheUnitTileOnTheCanvas) {
  // These bounds lie inside the unit tile, so Fit frames the whole tile and not the small map: the
  // centre is (0.5, 0.5) and the zoom 0.88 × 400 = 352, from the shorter side of the view.
  store.map.uv_min = {0.2, 0.3};
  store.map.uv_max = {0.6, 0.4};
  view.view_size = {800, 400};
  view.fit_pending = true;
  testing::UiDriver ui = driver(Row::Header);
  ui.frame();
  ASSERT_TRUE(ui.click(kHost, id_in_window(kHost, {"uv-header", "Fit"})));
  EXPECT_EQ(view.centre, (std::array<double, 2>{0.5, 0.5}));
  EXPECT_DOUBLE_EQ(view.zoom, 352);
  EXPECT_FALSE(view.fit_pending);

  // Without a mesh key "Fit" is inert.
  description.mesh_key.reset();
  // A zoom that Fit would not produce, so an unchanged 100 shows the click did nothing. The
  // click's own result is left unchecked because the button is disabled.
  view.zoom = 100;
  ui.click(kHost, id_in_window(kHost, {"uv-header", "Fit"}));
  EXPECT_EQ(view.zoom, 100);
}

TEST_F(UvHeaderRows, SavePngLeavesOneSaveLayoutThatPngcheckPasses) {
  ASSERT_TRUE(t::have_tool("pngcheck")) << "pngcheck comes from scripts/install-deps.sh";
  testing::UiDriver ui = driver(Row::Header);
  ui.frame();
  ASSERT_TRUE(ui.click(kHost, id_in_window(kHost, {"uv-header", "PNG..."})));
  EXPECT_TRUE(view.export_open);
  // Layout sets the scale back to 4 after Texture set it to 1.
  ASSERT_TRUE(ui.click("##uv-export-popup", id_in_window("##uv-export-popup", "Texture")));
  EXPECT_EQ(view.export_contents, ExportContents::Texture);
  EXPECT_EQ(view.export_scale, 1u);
  // Both returns the scale to 4, which is what makes the saved picture 16 × 4 = 64 pixels on a
  // side further down.
  ASSERT_TRUE(ui.click("##uv-export-popup", id_in_window("##uv-export-popup", "Both")));
  EXPECT_EQ(view.export_scale, 4u);
  ASSERT_TRUE(ui.click("##uv-export-popup", id_in_window("##uv-export-popup", "Save PNG...")));
  EXPECT_FALSE(view.export_open);
  ASSERT_EQ(view.host_requests.size(), 1u);
  const auto* save = std::get_if<SaveLayout>(&view.host_requests[0]);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->file_name, "7_uv-over-texture.png");
  const auto dir = t::scratch_dir("uv-header-save");
  t::write_file(dir / "layout.png", save->png);
  EXPECT_EQ(t::run("pngcheck -q '" + (dir / "layout.png").string() + "' >/dev/null"), 0);
  const core::Result<core::PngImage> decoded = core::decode_png(save->png);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->width, 64u);
  EXPECT_EQ(decoded->height, 64u);
  // Pixel (32, 32) is at about the middle of the tile, and neither quad has an edge near it: the
  // closest, at v = 0.4, is some six pixels away, while a border line reaches 2.2.
  EXPECT_EQ(decoded->rgba[(32 * 64 + 32) * 4 + 2], 0x33);  // the texture shows where no line runs
}

TEST_F(UvHeaderRows, PngButtonClosesItsPopupWithoutExporting) {
  testing::UiDriver ui = driver(Row::Header);
  ui.frame();
  ASSERT_TRUE(ui.click(kHost, id_in_window(kHost, {"uv-header", "PNG..."})));
  ASSERT_TRUE(view.export_open);
  // A second click on the same button must leave the popup closed. If the popup closed itself on
  // the outside click and the button then opened it again, the flag would end up true.
  ASSERT_TRUE(ui.click(kHost, id_in_window(kHost, {"uv-header", "PNG..."})));
  EXPECT_FALSE(view.export_open);
  EXPECT_TRUE(view.host_requests.empty());

  // No map: the button is inert and the popup hidden, though it keeps its flag.
  view.export_open = true;
  description.has_map = false;
  ui.frame();
  ui.frame();
  // ImGui keeps a window's record after the window stops being drawn, so it is still found by
  // name; Active tells whether it was drawn in the latest frame. The record exists because the
  // popup was opened above.
  EXPECT_EQ(ImGui::FindWindowByName("##uv-export-popup")->Active, false);
  EXPECT_TRUE(view.export_open);
}

TEST_F(UvHeaderRows, ExportWithoutASessionOrMeshOnlyClosesThePopup) {
  store.has_session = false;
  view.export_open = true;
  // Called directly, without the popup. The flag is cleared even when there is nothing to export,
  // so a failed try does not leave the popup hanging open.
  export_uv_layout(view, store, description);
  EXPECT_FALSE(view.export_open);
  description.mesh_key.reset();
  view.export_open = true;
  export_uv_layout(view, store, description);
  EXPECT_FALSE(view.export_open);
  EXPECT_TRUE(view.host_requests.empty());
}

TEST_F(UvHeaderRows, DisabledButtonsStillExplainThemselves) {
  description.has_map = false;
  testing::UiDriver ui = driver(Row::Header);
  ui.frame();
  ui.frame();
  const ImGuiWindow* host = ImGui::FindWindowByName(kHost);
  ASSERT_NE(host, nullptr);
  // Sweep the first line until a tooltip shows over a disabled item ("PNG...").
  bool explained = false;
  for (float x = 2; x < 1180 && !explained; x += 4) {
    ui.move_to(ImVec2(x, 12));
    // Two frames for each position, giving the item under the pointer time to be found and its
    // tooltip time to be drawn.
    ui.frame();
    ui.frame();
    // The name ImGui itself gives its first tooltip window. The check on HoveredIdDisabled keeps a
    // tooltip over an enabled button from ending the sweep.
    const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    explained = tip != nullptr && tip->Active && GImGui->HoveredIdDisabled;
  }
  EXPECT_TRUE(explained);
}

TEST_F(UvHeaderRows, CaptionsAndPickerWidths) {
  // All three values fit six tenths of the room given, with a cap of 260: 150 gives 90, 100 gives
  // 60, and 2000 would give 1200 but stops at the cap.
  EXPECT_EQ(slot_picker_width(150), 90);
  EXPECT_EQ(slot_picker_width(2000), 260);
  EXPECT_EQ(slot_picker_width(100), 60);
  UvDescription d;
  d.island_count = 1, d.vertex_count = 1, d.corner_count = 1;
  EXPECT_EQ(uv_counts_caption(d), "1 island · 1 UV vert · 1 loops");
  d.island_count = 2, d.vertex_count = 8, d.corner_count = 8;
  EXPECT_EQ(uv_counts_caption(d), "2 islands · 8 UV verts · 8 loops");
  d.slots = {{"Paint", "wood.png"}, {"Trim", "(no texture)"}};
  EXPECT_EQ(slot_entry_text(d, 1), "1: Trim — (no texture)");
  // There are two slots, so index 2 is one past the end and gives an empty text.
  EXPECT_EQ(slot_entry_text(d, 2), "");
}

TEST_F(UvHeaderRows, ToolsRowClicksActInTheirFrame) {
  view.selection = {0};
  testing::UiDriver ui = driver(Row::Tools);
  ui.frame();
  ASSERT_TRUE(ui.click(kHost, id_in_window(kHost, {"uv-tools", "Island"})));
  EXPECT_EQ(view.tool, Tool::Island);
  // Changing to Island widens the single selected vertex to the four of its quad; the second quad
  // is a separate island and stays out.
  EXPECT_EQ(view.selection.size(), 4u);

  ASSERT_TRUE(ui.click(kHost, id_in_window(kHost, {"uv-tools", "Snap Selected"})));
  ASSERT_FALSE(store.calls.empty());
  EXPECT_EQ(store.calls.back().name, "snap");
  EXPECT_EQ(log.entries().back().text, "Every selected vertex was already on the grid");

  ASSERT_TRUE(ui.click(kHost, id_in_window(kHost, {"uv-tools", "Undo"})));
  EXPECT_EQ(store.calls.back().name, "undo");
  // With nothing to undo the button is disabled, so the click must not reach the store. The
  // click's result is not checked, only the number of calls.
  store.undo_ok = false;
  const std::size_t before = store.calls.size();
  ui.click(kHost, id_in_window(kHost, {"uv-tools", "Undo"}));
  EXPECT_EQ(store.calls.size(), before);
}

// The first point of the host window, row by row, at which each item is under the pointer.
std::map<ImGuiID, ImVec2> item_points(testing::UiDriver& ui, const std::vector<ImGuiID>& ids, ImVec2 size) {
  // The pointer is swept over the window and ImGui is asked what lies under it, because item
  // positions are not kept anywhere the test could read. An item never met is missing from the
  // result, so callers compare the sizes.
  std::map<ImGuiID, ImVec2> found;
  ui.frame();
  ui.frame();
  for (float y = 1; y < size.y && found.size() < ids.size(); y += 3) {
    for (float x = 2; x < size.x; x += 4) {
      ui.move_to(ImVec2(x, y));
      ui.frame();
      const ImGuiID hovered = GImGui->HoveredId;
      // emplace leaves an existing entry alone, so an item keeps the first point that hit it: the
      // topmost row of the sweep and the leftmost step in that row.
      if (std::find(ids.begin(), ids.end(), hovered) != ids.end()) found.emplace(hovered, ImVec2(x, y));
    }
  }
  return found;
}

TEST_F(UvHeaderRows, ToolsRowWrapsWholeGroups) {
  view.selection = {0};
  window_size = ImVec2(1200, 90);
  testing::UiDriver ui = driver(Row::Tools);
  ui.frame();
  const auto id = [](const char* label) { return id_in_window(kHost, {"uv-tools", label}); };
  const ImGuiID first_flip = id("##Flipped left to right:"), last_flip = id("##Flipped top to bottom:");
  const ImGuiID first_mirror = id("##Mirror the left half onto the right");
  const ImGuiID last_mirror = id("##Mirror the top half onto the bottom");
  const ImGuiID tolerance = id("##tolerance");
  const std::vector<ImGuiID> ids{first_flip, last_flip, first_mirror, last_mirror, tolerance};
  // The layout with room to spare, kept as the reference: it supplies the widths for the cuts
  // below and the positions each group has to move away from.
  const std::map<ImGuiID, ImVec2> wide = item_points(ui, ids, window_size);
  ASSERT_EQ(wide.size(), ids.size());
  for (ImGuiID item : ids) ASSERT_EQ(wide.at(item).y, wide.at(first_flip).y) << "one line when there is room";

  // A row whose right edge falls inside a group moves the whole group onto the next line.
  struct Cut {
    const char* inside;
    ImGuiID item;
    std::vector<ImGuiID> group;
  };
  const Cut cuts[] = {
      {"the tolerance field", tolerance, {first_mirror, last_mirror, tolerance}},
      {"the last mirror arrow", last_mirror, {first_mirror, last_mirror, tolerance}},
      {"the last flip", last_flip, {first_flip, last_flip}},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.inside);
    // Puts the window's right edge four pixels past the first point that hit the item, so the item
    // begins inside the window but cannot fit. The height grows to 150 to leave room for the extra
    // line.
    window_size = ImVec2(wide.at(cut.item).x + 4, 150);
    const std::map<ImGuiID, ImVec2> cut_points = item_points(ui, cut.group, window_size);
    ASSERT_EQ(cut_points.size(), cut.group.size());
    const ImVec2 lead = cut_points.at(cut.group.front());
    EXPECT_GT(lead.y, wide.at(cut.group.front()).y) << "the group starts the next line";
    EXPECT_LT(lead.x, wide.at(cut.group.front()).x);
    // The items all share the leader's line, so the group moved as one. When only the tolerance
    // field lacks room, the mirror arrows before it have to come along.
    for (ImGuiID item : cut.group) EXPECT_EQ(cut_points.at(item).y, lead.y);
  }
}

TEST_F(UvHeaderRows, PaintRowSwatchesSwitchThePopupAndFillRuns) {
  testing::UiDriver ui = driver(Row::Paint);
  ui.frame();
  ASSERT_TRUE(ui.click(kHost, id_in_window(kHost, {"uv-paint", "##swatchBackground"})));
  EXPECT_EQ(view.palette_target, 0);
  // With the popup already open for the background, clicking the other swatch switches it over in
  // one click. Only clicking the swatch it is open for closes it.
  ASSERT_TRUE(ui.click(kHost, id_in_window(kHost, {"uv-paint", "##swatchPencil"})));
  EXPECT_EQ(view.palette_target, 1);
  ASSERT_TRUE(ui.click(kHost, id_in_window(kHost, {"uv-paint", "##swatchPencil"})));
  EXPECT_EQ(view.palette_target, kPaletteClosed);

  ASSERT_TRUE(ui.click(kHost, id_in_window(kHost, {"uv-paint", "Fill Unused"})));
  EXPECT_EQ(store.calls.back().name, "fill_unused");
  EXPECT_EQ(log.entries().back().text, "Nothing outside an island needed repainting");
}

TEST_F(UvHeaderRows, PaletteGridPicksAnEntryAndCloses) {
  rgba = false;
  for (int i = 0; i < 20; ++i) palette.insert(palette.end(), {std::uint8_t(i * 10), 0, 0, 255});
  view.palette_target = 1;
  testing::UiDriver ui = driver(Row::Palette);
  ui.frame();
  const ImGuiWindow* grid = nullptr;
  // The grid is a child window, and ImGui builds such a window's full name from its parent's name
  // and an id, so it is looked for by the part that is known.
  for (ImGuiWindow* w : GImGui->Windows)
    if (std::string(w->Name).find("##palette-grid") != std::string::npos) grid = w;
  ASSERT_NE(grid, nullptr);
  const std::string name = grid->Name;
  // The entries share the label "##entry" and are told apart by their index, so the row number is
  // part of the id.
  const ImGuiID id = testing::id_in_window_row(name.c_str(), 17, "##entry");
  ASSERT_TRUE(ui.click(name, id));
  EXPECT_EQ(view.pencil_colour, 17u);
  EXPECT_EQ(view.palette_target, kPaletteClosed);
}

TEST(UvPaint, PaletteRowsMatchAndTexts) {
  std::vector<std::uint8_t> palette;
  for (int i = 0; i < 20; ++i) palette.insert(palette.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 255});
  // Sixteen entries to a row: 20 entries make a full row and one of 4.
  EXPECT_EQ(palette_row_sizes(palette), (std::vector<std::uint64_t>{16, 4}));
  palette.push_back(1);  // a trailing partial entry is ignored
  EXPECT_EQ(palette_row_sizes(palette), (std::vector<std::uint64_t>{16, 4}));
  EXPECT_TRUE(palette_row_sizes({}).empty());

  // Match skips clear entries and the lowest index wins a tie.
  const std::vector<std::uint8_t> entries{200, 200, 200, 0,  // clear: never matches
                                          10,  10,  10,  255, 250, 250, 250, 255, 250, 250, 250, 128};
  // Entry 0 is an exact match but clear, so it is passed over. Entries 2 and 3 are both 50 away
  // per channel, against 190 for entry 1, and the lower index is taken. Entry 3 with alpha 128
  // still takes part; only alpha 0 rules an entry out.
  EXPECT_EQ(nearest_palette_entry(entries, {200, 200, 200}), 2u);
  EXPECT_EQ(nearest_palette_entry(entries, {0, 0, 0}), 1u);
  EXPECT_EQ(nearest_palette_entry(std::vector<std::uint8_t>{1, 2, 3, 0}, {1, 2, 3}), std::nullopt);

  // Red is the lowest byte and alpha the highest: 01, 20, FF and 80 read as 1, 32, 255 and 128.
  EXPECT_EQ(paint_swatch_hover(0x80FF2001u, true), "RGBA 1, 32, 255, 128 — click to pick another");
  EXPECT_EQ(paint_swatch_hover(300, false), "Palette index 300 — click to pick another");
  // There are four entries, so index 5 has no colour and the result is empty. The hover text above
  // still names an index without looking it up.
  EXPECT_EQ(paint_value_colour(5, false, entries), std::nullopt);
  EXPECT_EQ(paint_value_colour(1, false, entries), 0xFF0A0A0Au);
  // Alpha is shown as a fraction with three decimals: 128 / 255 = 0.50196, written 0.502.
  EXPECT_EQ(palette_entry_hover(entries, 3), "3: rgba(250, 250, 250, 0.502)");

  UvViewState view;
  EXPECT_EQ(std::string(paint_hint(view)),
            "One texel of padding travels with each island · park islands in the scratch area around the texture "
            "while you repack");
  view.tool = Tool::Pencil;
  EXPECT_EQ(std::string(paint_hint(view)), "Drag to paint one texel at a time · alt-click picks up a colour");
  // The tool is still Pencil, so a waiting sample request takes the hint over from the tool.
  view.sample_request = SampleRequest::Background;
  EXPECT_EQ(std::string(paint_hint(view)), "Click the texture to sample a colour");
}

}  // namespace
}  // namespace vantolin::ui
