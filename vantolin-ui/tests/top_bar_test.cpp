// Tests of the top bar: the save buttons' states, the busy and count labels, and the tabs.
#include "vantolin-ui/top_bar/top_bar.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/images/export_images.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/panel_window.h"
#include "vantolin-ui/widgets/row_flow.h"

namespace vantolin::ui {
namespace {

using core::OutputFormat;
using testing::FakeHost;
using testing::PanelWindow;

// Checks the top bar at two levels: the functions that work out labels and button states from
// app.images, and the whole bar drawn in a panel window whose texts, clicks and tooltips are read
// back. The tests fill app.images by hand with entry() and encoded(), so no file is decoded. The
// selection holds an image's id, not its index, and counts only while an entry has that id. Drawn
// tests run a frame before they look for a button, and buttons are found by their labels, so the
// entries decide which ids exist.
ImageEntry entry(std::uint64_t id, OutputFormat format, core::ImageFormat source = core::ImageFormat::Png) {
  ImageEntry e;
  e.id = id;
  e.name = "image" + std::to_string(id) + ".png";
  e.size = {256, 128};
  e.settings.output.format = format;
  e.source_info.format = source;
  return e;
}

EncodedSummary encoded(std::string note, std::vector<std::string> problems = {}) {
  EncodedSummary summary;
  summary.note = std::move(note);
  summary.problems = std::move(problems);
  // Read from the member, because the parameter has been moved from by now. One problem is enough
  // to make the output refused.
  summary.refused = !summary.problems.empty();
  return summary;
}

struct TopBarTest : ::testing::Test {
  // Started without workers, so that an entry's encoded output is what the test puts there.
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  FakeHost host;

  void select(std::uint64_t id) { app.images.selection = id; }
};

TEST_F(TopBarTest, WithNoImageSaveIsDisabledAndThereIsNoSaveAll) {
  const SaveButtonState save = save_button_state(app.images);
  EXPECT_EQ(save.label, "Save as…");
  EXPECT_FALSE(save.enabled);
  EXPECT_EQ(save.hover, "");
  EXPECT_FALSE(save_all_button_state(app.images));
  EXPECT_FALSE(busy_label(app.images));
  EXPECT_EQ(images_count_label(app.images), "No images");

  // A selection whose image is gone counts as none.
  select(9);
  EXPECT_EQ(save_button_state(app.images).label, "Save as…");
  EXPECT_FALSE(save_button_state(app.images).enabled);
}

TEST_F(TopBarTest, SaveButtonNamesTheFormatAndShowsTheDescriptionOrTheProblems) {
  app.images.entries.push_back(entry(1, OutputFormat::Jpeg));
  select(1);
  // The output not encoded yet: enabled, with nothing to say on hover.
  SaveButtonState save = save_button_state(app.images);
  EXPECT_EQ(save.label, "Save as JPEG…");
  EXPECT_TRUE(save.enabled);
  EXPECT_EQ(save.hover, "");

  app.images.entries[0].encoded = encoded("JPEG quality 85, 4:2:0");
  save = save_button_state(app.images);
  EXPECT_TRUE(save.enabled);
  EXPECT_EQ(save.hover, "JPEG quality 85, 4:2:0");
  // One open image gets no save-all button, even when its own save is enabled.
  EXPECT_FALSE(save_all_button_state(app.images));

  // The problems take the note's place on hover, one to a line, and disable the button.
  app.images.entries[0].encoded = encoded("", {"JPEG has no alpha", "Too wide for JPEG"});
  save = save_button_state(app.images);
  EXPECT_FALSE(save.enabled);
  EXPECT_EQ(save.hover, "JPEG has no alpha\nToo wide for JPEG");
}

TEST_F(TopBarTest, SaveFormatFollowsTheDistanceFieldAndTheSource) {
  struct Case {
    OutputFormat format;
    core::ImageFormat source;
    bool sdf;
    core::SdfOutput sdf_output;
    const char* label;
  };
  // With the field on, Grey8 output turns a chosen JPEG into PNG, while Plane output keeps ZORB.
  // With it off, sdf_output has no effect: JPEG stays JPEG, and Source takes the format the image
  // came in, here WebP.
  const Case cases[] = {
      {OutputFormat::Jpeg, core::ImageFormat::Png, true, core::SdfOutput::Grey8, "Save as PNG…"},
      {OutputFormat::Zorb, core::ImageFormat::Png, true, core::SdfOutput::Plane, "Save as ZORB…"},
      {OutputFormat::Jpeg, core::ImageFormat::Png, false, core::SdfOutput::Grey8, "Save as JPEG…"},
      {OutputFormat::Source, core::ImageFormat::Webp, false, core::SdfOutput::Plane, "Save as WebP…"},
      {OutputFormat::Tga, core::ImageFormat::Webp, false, core::SdfOutput::Plane, "Save as TGA…"},
  };
  for (const Case& c : cases) {
    ImageEntry e = entry(1, c.format, c.source);
    e.settings.sdf.enabled = c.sdf;
    e.settings.sdf.output = c.sdf_output;
    // The list is replaced each time, so id 1 always means the case's own entry.
    app.images.entries = {e};
    select(1);
    EXPECT_EQ(save_button_state(app.images).label, c.label) << c.label;
  }
}

TEST_F(TopBarTest, SaveAllNamesACommonFormatOnly) {
  struct Case {
    std::vector<OutputFormat> formats;
    const char* label;
  };
  // A format is named only when each entry has chosen that same one. Two entries set to Source get
  // the plain label although entry() makes both of them PNG files.
  const Case cases[] = {
      {{OutputFormat::Png, OutputFormat::Png}, "Save all as PNG…"},
      {{OutputFormat::Zorb, OutputFormat::Zorb, OutputFormat::Zorb}, "Save all as ZORB…"},
      {{OutputFormat::Png, OutputFormat::Tga}, "Save all…"},
      {{OutputFormat::Source, OutputFormat::Source}, "Save all…"},
      {{OutputFormat::Source, OutputFormat::Png}, "Save all…"},
  };
  for (const Case& c : cases) {
    app.images.entries.clear();
    for (std::size_t i = 0; i < c.formats.size(); ++i) app.images.entries.push_back(entry(i + 1, c.formats[i]));
    const auto save_all = save_all_button_state(app.images);
    // An assertion, since the lines below dereference the optional.
    ASSERT_TRUE(save_all) << c.label;
    EXPECT_EQ(save_all->label, c.label);
    EXPECT_TRUE(save_all->enabled);
  }
  // The distance field's PNG does not count for the common format.
  for (ImageEntry& e : app.images.entries) {
    // Reuses the two entries left by the last case. Each would save as PNG on its own, as its
    // field is Grey8, yet the label follows the chosen JPEG.
    e.settings.output.format = OutputFormat::Jpeg;
    e.settings.sdf.enabled = true;
    e.settings.sdf.output = core::SdfOutput::Grey8;
  }
  EXPECT_EQ(save_all_button_state(app.images)->label, "Save all as JPEG…");
}

TEST_F(TopBarTest, SaveAllStaysDisabledUntilTheSaveAllIsOver) {
  app.images.entries = {entry(1, OutputFormat::Png), entry(2, OutputFormat::Png)};
  // Leftovers of an earlier export, set so that the request can be seen to reset both the format
  // and the last result.
  app.images.export_format = static_cast<std::uint8_t>(OutputFormat::Tga);
  app.images.last_export = ExportWritten{.folder = "out", .written = 2};
  ASSERT_TRUE(request_save_all(app.images));
  EXPECT_TRUE(std::holds_alternative<ExportRequested>(app.images.export_state));
  EXPECT_EQ(app.images.export_format, kExportOwnFormats);
  EXPECT_TRUE(std::holds_alternative<ExportNotYet>(app.images.last_export));
  EXPECT_FALSE(save_all_button_state(app.images)->enabled);
  // A second request is turned down while the first is pending, and true is returned only for the
  // one that started it.
  EXPECT_FALSE(request_save_all(app.images));

  // Collecting keeps the button disabled just as the request did; it comes back with the idle
  // state.
  app.images.export_state = ExportCollecting{};
  EXPECT_FALSE(save_all_button_state(app.images)->enabled);
  app.images.export_state = ExportIdle{};
  EXPECT_TRUE(save_all_button_state(app.images)->enabled);
}

TEST_F(TopBarTest, BusyLabelCountsWholeSecondsFromTwo) {
  struct Case {
    double elapsed;
    const char* label;
  };
  for (const Case c :
       {Case{0, "working…"}, Case{1.9, "working…"}, Case{2.0, "working 2s"}, Case{65.9, "working 65s"}}) {
    app.images.busy_since = 100;
    // The label depends on now − busy_since, rounded down: 1.9 seconds is still below two and
    // shows no number, and 65.9 shows 65s rather than 66s.
    app.images.now = 100 + c.elapsed;
    EXPECT_EQ(busy_label(app.images), c.label) << c.elapsed;
  }
  // Without a start time there is no label, whatever now holds.
  app.images.busy_since.reset();
  EXPECT_FALSE(busy_label(app.images));
}

TEST_F(TopBarTest, CountLabelSaysHowManyImagesAreOpen) {
  app.images.entries = {entry(1, OutputFormat::Png), entry(2, OutputFormat::Png), entry(3, OutputFormat::Png)};
  EXPECT_EQ(images_count_label(app.images), "3 loaded");
}

// The bar drawn in a panel window of the given size.
struct DrawnTopBar : TopBarTest {
  // The callback uses app and host, which belong to the base: they are built before the window and
  // destroyed after it.
  PanelWindow window{[this] { top_bar(app, host); }, ImVec2(1900, 120)};
};

TEST_F(DrawnTopBar, ImagesShowsTheWholeRowOnOneLine) {
  app.images.entries = {entry(1, OutputFormat::Png), entry(2, OutputFormat::Png), entry(3, OutputFormat::Tga)};
  select(1);
  window.frame();
  // The selected PNG gives its name to the save button, while the TGA among the three entries
  // leaves the save-all label without a format.
  EXPECT_EQ(window.texts(),
            "VANTOLIN | Images Sheets EnvMaps SDF Models Animations Scenes | Open… | Save as PNG… Save all… | Swipe "
            "Toggle | Fit 1:1 Backdrop: checker 3 loaded Profiles Recipe");
  // The menus end the bar: "Profiles" at its right edge, "Recipe" directly to its left.
  const std::optional<ImVec2> profiles = window.ui().locate(testing::kPanelWindow, PanelWindow::id({"Profiles"}));
  const std::optional<ImVec2> recipe = window.ui().locate(testing::kPanelWindow, PanelWindow::id({"Recipe"}));
  ASSERT_TRUE(profiles && recipe);
  // The limits are built from measured button widths, so they do not hang on the size of the font.
  EXPECT_GT(profiles->x, 1900 - RowFlow::button_width("Profiles") - 12);
  EXPECT_GT(recipe->x, 1900 - RowFlow::button_width("Profiles") - RowFlow::button_width("Recipe") - 24);
  EXPECT_LT(recipe->x, profiles->x);
}

TEST_F(DrawnTopBar, SheetsShowsOnlyTheLabelTabsAndOpen) {
  app.workspace = Workspace::Sheets;
  window.frame();
  // The save buttons, the view controls, the count and the Recipe menu belong to Images and are
  // gone here; Profiles stays.
  EXPECT_EQ(window.texts(), "VANTOLIN | Images Sheets EnvMaps SDF Models Animations Scenes | Open… | Profiles");
}

TEST_F(DrawnTopBar, ATabSwitchesTheWorkspaceInTheSameFrame) {
  window.frame();
  ASSERT_TRUE(window.click(PanelWindow::id({"Models"})));
  EXPECT_EQ(app.workspace, Workspace::Models);
  // The Images group is gone from the very frame of the click.
  EXPECT_EQ(window.texts().find("No images"), std::string::npos);

  // A click on the tab already open leaves the workspace as it is.
  ASSERT_TRUE(window.click(PanelWindow::id({"Models"})));
  EXPECT_EQ(app.workspace, Workspace::Models);
}

TEST_F(DrawnTopBar, OpenAsksForTheOpenDialog) {
  window.frame();
  ASSERT_TRUE(window.click(PanelWindow::id({"Open…"})));
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<dialog::Open>(host.requests[0]));
}

TEST_F(DrawnTopBar, SaveAllClickRequestsTheSaveAllOnce) {
  app.images.entries = {entry(1, OutputFormat::Png), entry(2, OutputFormat::Png)};
  window.frame();
  // The label is part of the id, so this button is found only because both entries share PNG.
  ASSERT_TRUE(window.click(PanelWindow::id({"Save all as PNG…"})));
  EXPECT_TRUE(std::holds_alternative<ExportRequested>(app.images.export_state));
}

TEST_F(DrawnTopBar, SaveWritesTheUnchangedFileThroughTheSaveDialog) {
  // Source with entry()'s default PNG source gives the label clicked below. The entry holds the
  // file's own bytes and no encoded output.
  ImageEntry e = entry(1, OutputFormat::Source);
  e.file_bytes = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3});
  app.images.entries = {e};
  select(1);
  window.frame();
  ASSERT_TRUE(window.click(PanelWindow::id({"Save as PNG…"})));
  // The click only asks for a dialog; writing has to wait for its reply.
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<dialog::SaveImage>(host.requests[0]));
}

TEST_F(DrawnTopBar, HoveringTheDisabledSaveButtonShowsWhy) {
  app.images.entries = {entry(1, OutputFormat::Jpeg)};
  app.images.entries[0].encoded = encoded("", {"JPEG has no alpha", "Too wide for JPEG"});
  select(1);
  window.frame();
  const ImGuiWindow* panel = ImGui::FindWindowByName(testing::kPanelWindow);
  // The disabled button is found by its place: hovering it keeps no hovered id.
  bool tooltip = false;
  // The sweep goes along the first line of the bar in steps of 6 points and stops at the first
  // tooltip, which leaves the pointer on the button for the second half of the test.
  for (float x = panel->Pos.x; x < panel->Pos.x + panel->Size.x && !tooltip; x += 6) {
    window.ui().move_to(ImVec2(x, panel->Pos.y + 14));
    window.frame();
    window.frame();
    const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    // ImGui keeps a tooltip's window after it has closed, so finding it is not enough: Active
    // tells whether it was drawn in the last frame.
    tooltip = tip != nullptr && tip->Active;
  }
  EXPECT_TRUE(tooltip);
  // Nothing else in the bar has a hover text.
  app.images.entries[0].encoded->problems.clear();
  // The note is emptied along with the problems, since either could fill the hover text. The
  // pointer has not moved since the tooltip showed.
  app.images.entries[0].encoded->note.clear();
  window.frame();
  window.frame();
  const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
  EXPECT_FALSE(tip != nullptr && tip->Active);
}

// What is selected, how many images are open and whether they are being worked on never changes
// how high the bar is at a given width: the page under it stays put.
TEST(TopBarLines, WhatComesAndGoesNeverChangesTheBarsHeight) {
  for (const float width : {1424.0f, 1264.0f, 784.0f}) {
    // A new app for each width, so that the first height is measured with no image open.
    App app{start_with_workspaces(AppStart{.spawn_workers = false})};
    FakeHost host;
    PanelWindow window([&] { top_bar(app, host); }, ImVec2(width, 200));
    const auto height = [&] {
      window.frame();
      const ImGuiWindow* panel = ImGui::FindWindowByName(testing::kPanelWindow);
      // The height of what was drawn, as the window itself stays 200 high whatever the bar needs.
      return panel->DC.CursorMaxPos.y - panel->DC.CursorStartPos.y;
    };
    const float none = height();
    app.images.entries = {entry(1, OutputFormat::Webp)};
    app.images.selection = 1;
    EXPECT_EQ(height(), none) << width << ": one image selected";
    // Three entries of one format make the save-all button appear with the format in its label, so
    // the row grows by more than a longer count.
    app.images.entries.push_back(entry(2, OutputFormat::Webp));
    app.images.entries.push_back(entry(3, OutputFormat::Webp));
    EXPECT_EQ(height(), none) << width << ": three open, saved all as one format";
    app.images.busy_since = 100;
    // 165 − 100 gives "working 65s", a label that was not there in the earlier measurements.
    app.images.now = 165;
    EXPECT_EQ(height(), none) << width << ": at work for a minute";
  }
}

TEST(TopBarWrap, ANarrowRowGoesOnOntoAFurtherLine) {
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  FakeHost host;
  app.images.entries = {entry(1, OutputFormat::Png), entry(2, OutputFormat::Png)};
  // Much narrower than the 1900 at which the row fits on one line, and high enough for further
  // lines.
  PanelWindow window([&] { top_bar_row(app, host); }, ImVec2(560, 200));
  window.frame();
  const std::string texts = window.texts();
  EXPECT_NE(texts.find('\n'), texts.size() - 1) << texts;
  // The count and the menus come late in the row; they must move to another line, not drop out.
  EXPECT_NE(texts.find("2 loaded"), std::string::npos);
  EXPECT_NE(texts.find("Profiles Recipe"), std::string::npos);
  // Nothing drawn past the right edge.
  const ImGuiWindow* panel = ImGui::FindWindowByName(testing::kPanelWindow);
  EXPECT_LE(panel->ContentSize.x, 560.0f);
}

}  // namespace
}  // namespace vantolin::ui
