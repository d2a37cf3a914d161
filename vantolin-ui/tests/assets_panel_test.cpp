// Tests of the assets panel: its texts and layout figures, the locked-colour edits, and the
// panel itself drawn in a windowless context and clicked.
#include "vantolin-ui/images/ui/assets/assets_panel.h"

#include <algorithm>
#include <string>
#include <variant>

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "vantolin-ui/tests/fake_textures.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"
#include "vantolin-ui/tests/imgui_driver.h"
#include "vantolin-ui/widgets/layout.h"

namespace vantolin::ui {
namespace {

// Parts are added only when they apply: size and bytes first, then the owner, then the paint mark.
// 1258291 bytes divided by 1048576 is 1.20, so the figure shown as MB counts in units of 1024 ×
// 1024.
TEST(AssetsTexts, TheInformationLineNamesTheOwnerAndAPaint) {
  ImageEntry entry;
  entry.size = {512, 512};
  entry.file_bytes = testing::shared(std::vector<std::uint8_t>(1258291));  // 1.2 MiB
  // The text is split after the × sign because a hex escape in C++ takes in all hex digits that
  // follow, and the 5 of 512 would become part of it.
  EXPECT_EQ(image_info_line(entry),
            "512\xC3\x97"
            "512 \xC2\xB7 1.20 MB");
  entry.origin = TextureOrigin{"model:3", "helmet.glb", "baseColor", std::nullopt};
  EXPECT_EQ(image_info_line(entry),
            "512\xC3\x97"
            "512 \xC2\xB7 1.20 MB \xC2\xB7 in helmet.glb");
  // The presence of before_pixels is what marks an image as painted.
  entry.before_pixels = testing::shared({1, 2, 3, 4});
  EXPECT_EQ(image_info_line(entry),
            "512\xC3\x97"
            "512 \xC2\xB7 1.20 MB \xC2\xB7 in helmet.glb \xC2\xB7 painted");
}

// At 20 points a column, 222 points hold 11, and 256 entries then need 24 rows, rounded up from
// 23.3. The last column needs less than its full 20: 38 points already give two. Zero or negative
// widths still give one column, which keeps the row division valid, and no entries give no rows.
TEST(AssetsTexts, PaletteGridColumnsAreTwentyPointsWide) {
  struct Case {
    float width;
    std::size_t entries, columns, rows;
  };
  for (const Case& c :
       {Case{222, 256, 11, 24}, Case{30, 2, 1, 2}, Case{0, 5, 1, 5}, Case{-50, 3, 1, 3}, Case{38, 0, 2, 0}}) {
    const PaletteGrid grid = palette_grid(c.width, c.entries);
    EXPECT_EQ(grid.columns, c.columns) << c.width;
    EXPECT_EQ(grid.rows, c.rows) << c.width;
  }
}

TEST(AssetsTexts, PaletteCaptionCountsTranslucentEntriesBesideTheReservedOne) {
  // Five RGBA entries with alphas 0, 128, 128, 128 and 255. An alpha below 255 counts as
  // translucent, which makes four; naming entry 0 as reserved moves it out of that count, leaving
  // three.
  const std::vector<std::uint8_t> palette{0,  0,   0,  0,  10, 10,  10, 128, 20, 20,
                                          20, 128, 30, 30, 30, 128, 40, 40,  40, 255};
  EXPECT_EQ(palette_caption(palette, 0u), "5 entries \xC2\xB7 3 translucent \xC2\xB7 1 reserved");
  EXPECT_EQ(palette_caption(palette, std::nullopt), "5 entries \xC2\xB7 4 translucent");
  // The last four bytes are the one opaque entry. Parts with a count of zero are left out, and the
  // word "entries" stays plural even for one.
  EXPECT_EQ(palette_caption(std::span(palette).last(4), std::nullopt), "1 entries");
}

// The room for locked colours is the palette size, less one entry in Binary alpha mode: size 2
// leaves room for 1 of the 3. The hint to raise Colours appears only when some do not fit.
TEST(AssetsTexts, LockedSummarySaysHowManyFit) {
  core::Settings s;
  s.palette.lockedColors = {"#ff0000", "#00ff00", "#0000ff"};
  s.palette.size = 2;
  s.alpha.mode = core::AlphaMode::Binary;
  EXPECT_EQ(locked_summary(s, 0), "3 locked \xC2\xB7 only the first 1 fit \xE2\x80\x94 raise Colours");
  s.alpha.mode = core::AlphaMode::Full;
  // 3.9 becomes 3, and Full takes no entry away, so all three fit and only the note about the
  // supplied list remains.
  s.palette.size = 3.9;  // fractions dropped
  EXPECT_EQ(locked_summary(s, 2), "3 locked \xC2\xB7 2 not in the supplied list");
  // NaN counts as a size of 0. It needs its own handling, since converting it to an integer is
  // undefined.
  s.palette.size = std::nan("");
  EXPECT_EQ(locked_summary(s, 0), "3 locked \xC2\xB7 only the first 0 fit \xE2\x80\x94 raise Colours");
  s.palette.size = -4;
  s.alpha.mode = core::AlphaMode::Binary;  // never below 0
  EXPECT_EQ(locked_summary(s, 0), "3 locked \xC2\xB7 only the first 0 fit \xE2\x80\x94 raise Colours");
  // Far beyond what an integer type holds, so the size has to be limited before it is converted.
  // All three then fit and no hint is shown.
  s.palette.size = 1e300;
  EXPECT_EQ(locked_summary(s, 0), "3 locked");
  // Without locked colours there is nothing to sum up, so the text is empty whatever the size.
  s.palette.lockedColors.clear();
  EXPECT_EQ(locked_summary(s, 0), "");
}

// Colours are compared by value: "#FF0000" matches "ff0000" in spite of the case and the missing
// sign. With the source on Auto the supplied list is not consulted, so nothing is marked.
TEST(AssetsTexts, LockedColoursOutsideTheSuppliedListAreMarkedUnlessTheSourceIsAuto) {
  core::Settings s;
  s.palette.lockedColors = {"#FF0000", "#00ff00", "not a colour"};
  s.palette.fixedColors = {"ff0000", "#0000FF"};
  s.palette.source = core::PaletteSource::Auto;
  EXPECT_EQ(locked_not_supplied(s), (std::vector<bool>{false, false, false}));
  s.palette.source = core::PaletteSource::Fixed;
  // Green is absent from the list, and the unreadable text matches neither supplied colour, so
  // both are marked.
  EXPECT_EQ(locked_not_supplied(s), (std::vector<bool>{false, true, true}));
  // A supplied text that is no colour matches a locked one that is none either.
  s.palette.fixedColors.push_back("zz");
  s.palette.source = core::PaletteSource::Imported;
  EXPECT_EQ(locked_not_supplied(s), (std::vector<bool>{false, true, false}));
}

// Draws the panel into a window named "assets" over a workspace whose jobs go to a hand-run
// worker, so a test can count the jobs an edit starts.
class AssetsPanelTest : public ::testing::Test {
 protected:
  void SetUp() override { context = testing::create_headless_imgui(ImVec2(1200, 800)); }
  void TearDown() override { ImGui::DestroyContext(context); }

  // Gives back the id and not a pointer, because adding another image may move the entries. The
  // settings are copied from the "images" group even when the image is put in a different one.
  std::uint64_t add_image(std::string name, std::string group = "images") {
    ImageEntry entry;
    entry.id = images.next_image_id++;
    entry.name = std::move(name);
    entry.size = {8, 4};
    entry.group = group;
    entry.source_pixels = testing::shared(testing::gradient(8, 4));
    entry.file_bytes = testing::shared(std::vector<std::uint8_t>(300));
    entry.settings = images.groups.at("images").settings;
    images.entries.push_back(std::move(entry));
    return images.entries.back().id;
  }
  // Submits the panel without starting or ending a frame, so that both draw and the click driver
  // can use it. The text log is closed before the panel ends, while its window is still the
  // current one.
  void body(std::string* text) {
    // The window is 16 points wider than width to make up for the padding of 8 on either side,
    // which leaves the content exactly width points.
    begin_panel("assets", PanelRect{ImVec2(0, 0), ImVec2(width + 16, 800)}, ImVec2(8, 8));
    {
      testing::TextLog log_text(text);
      assets_panel(images, &textures);
    }
    end_panel();
  }
  void draw(std::string* text = nullptr) {
    ImGui::NewFrame();
    body(text);
    ImGui::Render();
  }
  // Collects the second of two frames, so that sizes measured and textures made during the first
  // are already in place.
  std::string text() {
    draw();
    std::string out;
    draw(&out);
    return out;
  }
  // An item of the image's row: "##row" or "##remove".
  ImGuiID row_item(std::uint64_t id, const char* item) const {
    const ImGuiWindow* window = ImGui::FindWindowByName("assets");
    const int lo = static_cast<int>(id);
    const int hi = static_cast<int>(id >> 32);
    const ImGuiID outer = ImHashData(&lo, sizeof lo, window->ID);
    return ImHashStr(item, 0, ImHashData(&hi, sizeof hi, outer));
  }
  // Counts only the run jobs among those taken from the worker; each match adds 1 to the sum.
  std::uint64_t runs() {
    std::uint64_t n = 0;
    for (const ImageJob& job : worker.take_jobs()) n += std::holds_alternative<RunJob>(job);
    return n;
  }

  ImGuiContext* context = nullptr;
  // Declared before images, which is built from it, because members are initialised in the order
  // of their declaration.
  testing::HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
  testing::FakeTexturePort textures;
  // The content width, to which body adds the padding. A test may change it before drawing.
  float width = 222;
  // Gets body and not draw, since a frame started inside another one would break ImGui's pairing
  // of NewFrame and Render.
  testing::UiDriver ui{[this] { body(nullptr); }};
};

// With no selection the panel falls back to the settings of the "images" group. Its locked colours
// are shown only while colour reduction is on, so the heading appears once enabled is set.
TEST_F(AssetsPanelTest, AnEmptyWorkspaceShowsItsHeadingsAndTheImagesGroupsLocks) {
  std::string t = text();
  EXPECT_NE(t.find("Images"), std::string::npos) << t;
  EXPECT_NE(t.find("No images"), std::string::npos) << t;
  EXPECT_NE(t.find("Palette"), std::string::npos) << t;
  EXPECT_NE(t.find("No palette \xE2\x80\x94 colour reduction is off."), std::string::npos) << t;
  EXPECT_EQ(t.find("Locked colours"), std::string::npos) << t;  // colour reduction is off

  images.groups.at("images").settings.palette.enabled = true;
  images.groups.at("images").settings.palette.lockedColors = {"#FF0000"};
  t = text();
  EXPECT_NE(t.find("Locked colours"), std::string::npos) << t;
  EXPECT_NE(t.find("1 locked"), std::string::npos) << t;
  // "Pick from image" is there but does nothing without a selection.
  const ImGuiWindow* window = ImGui::FindWindowByName("assets");
  ASSERT_NE(window, nullptr);
  // ImGui restarts the hash at "###", so this id matches the button whatever label stands before
  // the marks. The click must leave pick mode off because there is no image to pick from.
  ui.click("assets", ImHashStr("###pick", 0, window->ID));
  EXPECT_FALSE(images.picking_colour);
  EXPECT_NE(t.find("Pick from image"), std::string::npos) << t;
}

// Rows are numbered from 1 in the order of the entries. Text collection draws two frames, yet only
// three textures are loaded for three images, so a thumbnail is made once and then kept.
TEST_F(AssetsPanelTest, RowsAreNumberedAndAClickSelectsOne) {
  add_image("a.png");
  add_image("b.png");
  const std::uint64_t c = add_image("c.png");
  const std::string t = text();
  EXPECT_NE(t.find("3. c.png"), std::string::npos) << t;
  EXPECT_NE(t.find("8\xC3\x97"
                   "4 \xC2\xB7 300 B"),
            std::string::npos)
      << t;
  // Thumbnails come from the before textures, made here.
  EXPECT_EQ(textures.loaded.size(), 3u);
  // The row id can be worked out here because the text collection above has already drawn the
  // window.
  ASSERT_TRUE(ui.click("assets", row_item(c, "##row")));
  ASSERT_TRUE(images.selection);
  EXPECT_EQ(*images.selection, c);
}

// The rectangle the texture covered in the last frame's draw data.
PanelRect drawn_rect(ImTextureID texture) {
  // Starts inside out, so the first vertex found sets both corners. If the texture was not drawn,
  // the rectangle stays inverted and the size checks fail.
  PanelRect rect{ImVec2(1e9f, 1e9f), ImVec2(-1e9f, -1e9f)};
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.TextureId != texture) continue;
      // A command covers a run of the index buffer, and its indices count from the command's own
      // vertex offset. Leaving out either offset would read the vertices of another command.
      for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i) {
        const ImVec2 p = list->VtxBuffer[static_cast<int>(cmd.VtxOffset + list->IdxBuffer[static_cast<int>(i)])].pos;
        rect.min = ImVec2(std::min(rect.min.x, p.x), std::min(rect.min.y, p.y));
        rect.max = ImVec2(std::max(rect.max.x, p.x), std::max(rect.max.y, p.y));
      }
    }
  }
  return rect;
}

// The longer side is fitted to 40 points and the proportions are kept: 1000×250 shrinks to 40×10,
// while a single pixel is enlarged to 40×40.
TEST_F(AssetsPanelTest, ThumbnailsAreScaledWholeIntoTheirCell) {
  const std::uint64_t dot = add_image("dot.png");
  const std::uint64_t wide = add_image("wide.png");
  find_image(images, dot)->size = {1, 1};
  find_image(images, wide)->size = {1000, 250};
  // Given directly, with an id of its own for each image, so that drawn_rect can find the two
  // thumbnails apart in the draw data.
  find_image(images, dot)->before_texture = Texture{testing::FakeTexturePort::id_of(50), 1, 1};
  find_image(images, wide)->before_texture = Texture{testing::FakeTexturePort::id_of(51), 1000, 250};
  draw();
  draw();
  const PanelRect a = drawn_rect(testing::FakeTexturePort::id_of(50));
  const PanelRect b = drawn_rect(testing::FakeTexturePort::id_of(51));
  EXPECT_FLOAT_EQ(a.width(), 40);
  EXPECT_FLOAT_EQ(a.height(), 40);
  EXPECT_FLOAT_EQ(b.width(), 40);
  EXPECT_FLOAT_EQ(b.height(), 10);
  // Both thumbnails fill the cell's width, so their left edges agree; only the flat one is moved
  // down to sit in the middle.
  EXPECT_FLOAT_EQ(b.min.x, a.min.x);
  // One row further down, then centred: (40 − 10) / 2.
  EXPECT_FLOAT_EQ(b.min.y - a.min.y, 48 + ImGui::GetStyle().ItemSpacing.y + 15);
}

// The middle of three rows is removed while selected. The selection goes to the first entry, a,
// and not to the neighbour c that moves into its place.
TEST_F(AssetsPanelTest, RemovingTheSelectedRowSelectsTheFirstRemaining) {
  const std::uint64_t a = add_image("a.png");
  const std::uint64_t b = add_image("b.png");
  add_image("c.png");
  images.selection = b;
  draw();
  ASSERT_TRUE(ui.click("assets", row_item(b, "##remove")));
  EXPECT_EQ(images.entries.size(), 2u);
  EXPECT_EQ(find_image(images, b), nullptr);
  ASSERT_TRUE(images.selection);
  EXPECT_EQ(*images.selection, a);
}

// The three entries have alphas 0, 128 and 255. Entry 0 is the reserved one, so a single
// translucent entry is left to count. The palette comes from the selected image's result, so both
// the selection and the result have to be set.
TEST_F(AssetsPanelTest, TheResultPaletteIsShownWithItsCaption) {
  const std::uint64_t id = add_image("a.png");
  images.selection = id;
  ImagePreview preview;
  preview.output.palette = core::StagePalette{{0, 0, 0, 0, 255, 0, 0, 128, 0, 255, 0, 255}, true, 0};
  find_image(images, id)->result = PreviewOutput{preview};
  const std::string t = text();
  EXPECT_NE(t.find("3 entries \xC2\xB7 1 translucent \xC2\xB7 1 reserved"), std::string::npos) << t;
  EXPECT_EQ(t.find("No palette"), std::string::npos) << t;
}

// Unlocking removes each entry with exactly the given text: both copies of "#ff0000" go, while
// "#FF0000" stays although it is the same colour.
TEST_F(AssetsPanelTest, UnlockingComparesTextsExactlyAndRerunsTheGroup) {
  const std::uint64_t a = add_image("a.png");
  const std::uint64_t other = add_image("o.png", "model:1");
  images.groups.emplace("model:1", SettingsGroup{images.groups.at("images").settings, false});
  const std::vector<std::string> locked{"#FF0000", "#ff0000", "#00ff00", "#ff0000"};
  images.groups.at("images").settings.palette.lockedColors = locked;
  // The group and its images keep separate copies of the settings, so the starting list is put in
  // each and the edit has to reach both.
  find_image(images, a)->settings.palette.lockedColors = locked;
  find_image(images, other)->settings.palette.lockedColors = locked;
  images.selection = a;
  unlock_colour(images, "#ff0000");
  EXPECT_EQ(images.groups.at("images").settings.palette.lockedColors, (std::vector<std::string>{"#FF0000", "#00ff00"}));
  EXPECT_EQ(find_image(images, a)->settings.palette.lockedColors, (std::vector<std::string>{"#FF0000", "#00ff00"}));
  EXPECT_EQ(find_image(images, other)->settings.palette.lockedColors, locked);  // another group
  EXPECT_TRUE(images.groups.at("images").changed);
  // One job, for the only image in the edited group; the image in "model:1" is not run again.
  EXPECT_EQ(runs(), 1u);

  // Clearing follows the same path as a single unlock: the group and its images are emptied, and
  // the other group keeps its list.
  clear_locked_colours(images);
  EXPECT_TRUE(images.groups.at("images").settings.palette.lockedColors.empty());
  EXPECT_TRUE(find_image(images, a)->settings.palette.lockedColors.empty());
  EXPECT_EQ(find_image(images, other)->settings.palette.lockedColors, locked);

  // A selection that is gone edits the "images" group.
  images.selection = 999;
  EXPECT_EQ(current_group_key(images), "images");
  // An existing selection leads to its own group, so the same edits would now act on "model:1".
  images.selection = other;
  EXPECT_EQ(current_group_key(images), "model:1");
}

// The button is a toggle, and its text tells the state: while picking, it explains how to stop.
TEST_F(AssetsPanelTest, PickFromImageTogglesPickModeWhileAnImageIsSelected) {
  const std::uint64_t a = add_image("a.png");
  images.selection = a;
  // Set on the image alone and not on its group, because with a selection the panel reads the
  // settings of the selected image.
  find_image(images, a)->settings.palette.enabled = true;
  draw();
  const ImGuiWindow* window = ImGui::FindWindowByName("assets");
  ASSERT_TRUE(ui.click("assets", ImHashStr("###pick", 0, window->ID)));
  EXPECT_TRUE(images.picking_colour);
  std::string t = text();
  EXPECT_NE(t.find("Click a pixel \xC2\xB7 Esc or right-click to stop"), std::string::npos) << t;
  // The label has changed since the first click, but the id after "###" has not, so the same click
  // now ends the mode.
  ASSERT_TRUE(ui.click("assets", ImHashStr("###pick", 0, window->ID)));
  EXPECT_FALSE(images.picking_colour);
}

}  // namespace
}  // namespace vantolin::ui
