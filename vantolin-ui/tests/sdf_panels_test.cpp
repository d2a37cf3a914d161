// Tests of the SDF panel in a windowless Dear ImGui context: the rows it shows for each output,
// the value texts, Reset, the stats line, and that an unchanged setting is never applied again.
#include "vantolin-ui/sdf/ui/panels.h"

#include <cmath>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"
#include "vantolin-ui/tests/panel_window.h"

namespace vantolin::ui {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Below 2 a level count means the format's own, and a size of 0 means automatic. The stats line
// needs a range, which find_distance_range takes from the values.
TEST(SdfPanelTexts, LevelsSizesAndTheStatsLine) {
  EXPECT_EQ(format_levels_value(0), "the format's");
  EXPECT_EQ(format_levels_value(1), "the format's");
  EXPECT_EQ(format_levels_value(2), "2");
  EXPECT_EQ(format_size_value(0), "auto");
  EXPECT_EQ(format_size_value(8192), "8192");
  SdfField field;
  field.width = 64;
  field.height = 32;
  field.levels = 256;
  field.distance.upscale = 2;
  // The NaN comes first on purpose: a search that started from it would keep it as both ends of
  // the range. The line rounds to two decimals, and 7.125, an exact tie in binary, prints as 7.12.
  field.distance.values = {std::nanf(""), -3.456f, 1.0f, 7.125f};
  find_distance_range(field);
  EXPECT_EQ(sdf_stats_line(field), "64×32, 256 levels · 2× high resolution · distances -3.46 to 7.12 texels");
}

// Draws the panel and its save row in one test window over a workspace whose jobs wait in a
// HandWorker. A test changes the state, runs a frame, then looks at the texts, the settings, the
// jobs or the host's requests.
class SdfPanelsTest : public ::testing::Test {
 protected:
  // The drawing code refers to the fixture's members, so a later change to them shows in the next
  // frame of the same window.
  testing::PanelWindow panel() {
    return testing::PanelWindow([this] {
      sdf_panel(sdf, images, host, log);
      sdf_save_row(sdf, images, host);
    });
  }
  static ImGuiID item(const char* label) { return testing::PanelWindow::id({label}); }
  // Selects the image as the user would, then takes away the jobs that opening it queued. Any job
  // a test finds afterwards comes from the panel.
  std::uint64_t open(std::string_view name, std::uint32_t w, std::uint32_t h) {
    const std::uint64_t id = open_image_bytes(images, name, std::nullopt, testing::png_file(w, h), codecs, log).value();
    images.selection = id;
    worker.take_jobs();
    return id;
  }
  SdfSettings& settings_of(std::uint64_t id) { return find_image(images, id)->settings.sdf; }
  // Settings as a recipe or a command would leave them: the group's and each image's.
  void store(const SdfSettings& s) {
    // Writes straight into the stored settings and goes round apply_to_image, so no job is queued.
    // The group must exist already, since at() throws on an unknown name.
    images.groups.at("images").settings.sdf = s;
    for (ImageEntry& entry : images.entries) entry.settings.sdf = s;
  }

  // The worker is declared before the workspace because the workspace is built with it, and
  // members are initialised in the order they are declared.
  testing::HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
  testing::LossyFakeCodecs codecs;
  core::MessageLog log;
  testing::FakeHost host;
  SdfWorkspace sdf;
};

TEST_F(SdfPanelsTest, WithoutASourceOnlyTheHeadAndTheImageBoxShow) {
  {
    testing::PanelWindow ui = panel();
    const std::string shown = ui.texts();
    EXPECT_THAT(shown, HasSubstr("Signed distance field"));
    EXPECT_THAT(shown, HasSubstr("open one in Images"));
    EXPECT_THAT(shown, Not(HasSubstr("Ship as SDF")));
    EXPECT_THAT(shown, Not(HasSubstr("Preview")));
  }
  // With images open and none chosen the box asks for a choice.
  open("glyph.png", 8, 8);
  images.selection.reset();
  {
    testing::PanelWindow again = panel();
    const std::string shown = again.texts();
    EXPECT_THAT(shown, HasSubstr("choose an image"));
    EXPECT_THAT(shown, Not(HasSubstr("open one in Images")));
  }
}

// Keeps one window open while the output changes from grey to a plane, so the rows must follow the
// settings from frame to frame.
TEST_F(SdfPanelsTest, TheRowsOfEachOutputAndTheFieldsStats) {
  open("glyph.png", 32, 16);
  testing::PanelWindow ui = panel();
  std::string shown = ui.texts();
  EXPECT_THAT(shown, HasSubstr("glyph.png — 32×16"));
  EXPECT_THAT(shown, HasSubstr("Levels the format's"));
  EXPECT_THAT(shown, HasSubstr("Width auto Height auto"));
  EXPECT_THAT(shown, HasSubstr("32×16, 256 levels · 4× high resolution · distances"));
  EXPECT_THAT(shown, Not(HasSubstr("Bits")));

  SdfSettings s;
  s.output = SdfOutput::Plane;
  store(s);
  shown = ui.texts();
  EXPECT_THAT(shown, HasSubstr("1 (2 levels) 2 (4 levels) 3 (8 levels)"));
  EXPECT_THAT(shown, HasSubstr("edge 0.5, fixed by the ZORB format;"));
  EXPECT_THAT(shown, HasSubstr("The plane ships with the image"));
  EXPECT_THAT(shown, Not(HasSubstr("Inside")));
  EXPECT_THAT(shown, Not(HasSubstr("Padding")));
  // The default of 2 plane bits gives 4 levels, and the field has been measured again for the new
  // output.
  EXPECT_THAT(shown, HasSubstr("32×16, 4 levels"));
  // SdfWorkspace::request_save would open a dialog for a plane too, so it is the row that must
  // hold the click back.
  ASSERT_TRUE(ui.click(item("Save PNG…")));
  EXPECT_TRUE(host.requests.empty()) << "a plane has no PNG of its own";
}

// Checks right after the click with no further frame. Both the image and its group must hold the
// defaults with only enabled kept.
TEST_F(SdfPanelsTest, ResetKeepsShipAsSdfAndAppliesInTheSameFrame) {
  const std::uint64_t id = open("glyph.png", 16, 16);
  SdfSettings s;
  s.enabled = true;
  s.upscale = 16;
  s.levels = 7;
  s.channel = SdfChannel::Red;
  store(s);
  testing::PanelWindow ui = panel();
  ui.frame();
  ASSERT_TRUE(ui.click(item("Reset")));
  EXPECT_EQ(settings_of(id), SdfSettings{.enabled = true});
  EXPECT_EQ(images.groups.at("images").settings.sdf, SdfSettings{.enabled = true});
}

// NaN is unequal to itself, so a panel that compared its edited copy with == would see a change in
// every frame and apply it each time. The last check also makes sure that drawing does not replace
// the NaN.
TEST_F(SdfPanelsTest, ANotANumberSettingIsNotAppliedAgainEveryFrame) {
  open("glyph.png", 16, 16);
  SdfSettings s;
  s.enabled = true;
  s.inside = std::nan("");
  store(s);
  testing::PanelWindow ui = panel();
  for (int i = 0; i < 3; ++i) ui.frame();
  EXPECT_TRUE(worker.take_jobs().empty()) << "nothing changed, so nothing runs again";
  EXPECT_TRUE(std::isnan(images.groups.at("images").settings.sdf.inside));
}

// The click only sets a flag in the workspace, and nothing has been written when the frame ends.
TEST_F(SdfPanelsTest, SaveRecipeOnlyAsksTheFrameUpdate) {
  open("glyph.png", 16, 16);
  testing::PanelWindow ui = panel();
  ui.frame();
  ASSERT_TRUE(ui.click(item("Save recipe")));
  EXPECT_TRUE(sdf.save_recipe_requested);
  EXPECT_TRUE(host.fs.files.empty());
}

// The view shared by Source, Field and Preview: the preview is 8 times the field's size, the
// source the field's.
TEST_F(SdfPanelsTest, SwitchingToAPictureOfAnotherSizeFitsIt) {
  open("glyph.png", 40, 20);
  testing::PanelWindow ui([this] { sdf_central_view(sdf, images, nullptr); }, ImVec2(600, 400));
  sdf.refresh(images);
  ASSERT_TRUE(sdf.field);
  // Switches the picture and reads the zoom after two frames, which gives the view time to settle
  // on the new size.
  const auto shown = [&](SdfViewMode mode) {
    sdf.view_mode = mode;
    ui.frame();
    ui.frame();
    return sdf.view.zoom;
  };
  // The area is the window's 584 × 384 inside its padding; a fit leaves 20 pixels each side.
  EXPECT_FLOAT_EQ(shown(SdfViewMode::Preview), 544.0f / 320);
  // The field is 40×20 and the preview 320×160. Width decides in both: 544 / 40 = 13.6 is less
  // than 344 / 20 = 17.2, and 1.7 is less than 2.15.
  EXPECT_FLOAT_EQ(shown(SdfViewMode::Field), 544.0f / 40);
  EXPECT_FLOAT_EQ(shown(SdfViewMode::Preview), 544.0f / 320);
  // A picture of the same size keeps the zoom the user chose.
  shown(SdfViewMode::Field);
  // Source and Field are both 40×20 here, so switching between them must not fit again and lose
  // this zoom.
  sdf.view.zoom = 5;
  EXPECT_FLOAT_EQ(shown(SdfViewMode::Source), 5);
}

}  // namespace
}  // namespace vantolin::ui
