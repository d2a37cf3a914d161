// Tests of the Images settings panel as a whole: the sections in order, the conditions that
// depend on the output and the users, and the edit applied after drawing.
#include "vantolin-ui/panels/images_settings_panel.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/queries.h"
#include "vantolin-ui/images/replace_content.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"
#include "vantolin-ui/tests/panel_window.h"

namespace vantolin::ui {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::PanelWindow;

// Draws the whole panel over a workspace whose jobs the test collects itself. The panels hold the
// fixture's members by reference, so settings and users changed between two calls show in the next
// frame. As it starts out, users names nobody.
class ImagesSettingsPanelTest : public ::testing::Test {
 protected:
  std::uint64_t open(std::string_view name, SharedBytes bytes) {
    const auto id = open_image_bytes(images, name, std::nullopt, std::move(bytes), codecs, log);
    EXPECT_TRUE(id);
    // Throws away the jobs and messages of the opening, so that what a test finds later comes from
    // its own actions.
    worker.take_jobs();
    log.clear();
    return id.value_or(0);
  }
  std::size_t runs_sent() {
    std::size_t runs = 0;
    for (const ImageJob& job : worker.take_jobs()) runs += std::holds_alternative<RunJob>(job) ? 1 : 0;
    return runs;
  }
  // A reference to the shared settings of the group, so writing through it bypasses the panel and
  // starts no run.
  core::Settings& group() { return images.groups.at("images").settings; }

  testing::HandWorker worker;
  ImagesWorkspace images = testing::workspace_with(worker);
  testing::LossyFakeCodecs codecs;
  core::MessageLog log;
  ImageUsers users;
};

TEST_F(ImagesSettingsPanelTest, SectionsComeInOrderAndAnUntouchedPanelAppliesNothing) {
  open("a.png", testing::png_file(8, 8));
  PanelWindow panel([&] { images_settings_panel(images, users); });
  const std::string text = panel.texts();
  std::size_t at = 0;
  for (const char* heading : {"Resize", "Crop", "Adjust", "Colour", "Alpha", "Dither", "Channels", "Output"}) {
    // Each search begins where the last heading was found, so a heading out of order is not found.
    // The line break keeps a label that merely begins with the word from matching.
    const std::size_t found = text.find(std::string(heading) + "\n", at);
    ASSERT_NE(found, std::string::npos) << heading;
    at = found;
  }
  panel.frame();
  EXPECT_EQ(runs_sent(), 0u);
  EXPECT_FALSE(images.groups.at("images").changed);
}

TEST_F(ImagesSettingsPanelTest, ATypedWidthReachesTheGroupWithItsKeysAndRunsTheImage) {
  const std::uint64_t id = open("wide.png", testing::png_file(1000, 500));
  images.selection = id;
  // Set on the selected image and not on the group: the panel edits the settings of the image, and
  // the expectations below check that the typed width is carried over to the group.
  find_image(images, id)->settings.resize.enabled = true;
  PanelWindow panel([&] { images_settings_panel(images, users); });
  panel.frame();
  ASSERT_TRUE(panel.click(PanelWindow::id({"##resize-width"})));
  panel.ui().press_key(12, true);
  panel.ui().type("400");
  panel.ui().press_key(ImGui::GetIO().KeyMap[ImGuiKey_Enter]);
  const ImageEntry& entry = *find_image(images, id);
  EXPECT_EQ(entry.settings.resize.width, 400);
  // The lock applies here as well: 400 * 500 / 1000 = 200.
  EXPECT_EQ(entry.settings.resize.height, 200);
  EXPECT_EQ(group().resize.width, 400);
  EXPECT_TRUE(images.groups.at("images").changed);
  // Run again: at once, or once the run still out from the opening answers.
  EXPECT_TRUE(runs_sent() >= 1 || entry.rerun_pending);
}

TEST_F(ImagesSettingsPanelTest, ALossyOutputTurnsThePaletteAndDitherOff) {
  open("photo.png", testing::png_file(8, 8));
  group().output.format = core::OutputFormat::Jpeg;
  PanelWindow panel([&] { images_settings_panel(images, users); });
  const std::string text = panel.texts();
  EXPECT_THAT(text, HasSubstr("Off while saving as a lossy format: its encoder decides the colours."));
  EXPECT_THAT(text, HasSubstr("JPEG quality 85"));
  EXPECT_THAT(text, Not(HasSubstr("PNG level")));
  // Null means there is no image to consult, so the settings alone decide.
  EXPECT_TRUE(output_is_lossy(group(), nullptr));
  core::Settings webp = group();
  webp.output.format = core::OutputFormat::Webp;
  webp.output.webpLossless = true;
  EXPECT_FALSE(output_is_lossy(webp, nullptr));
  webp.output.webpSmallest = true;
  // Smallest outranks the lossless setting and, with no result to look at, counts as lossy here.
  // This is the opposite of selected_output_is_lossy, which answers no until a result exists.
  EXPECT_TRUE(output_is_lossy(webp, nullptr));
}

TEST_F(ImagesSettingsPanelTest, SameAsSourceShowsTheRowsOfEachSourceFormat) {
  open("a.png", testing::png_file(4, 4));
  PanelWindow panel([&] { images_settings_panel(images, users); });
  std::string text = panel.texts();
  EXPECT_THAT(text, HasSubstr("Same as source"));
  EXPECT_THAT(text, HasSubstr("PNG level 9"));
  EXPECT_THAT(text, Not(HasSubstr("TGA run-length")));
  // Relabels the opened PNG as a TGA source; the rows go by this recorded format and not by the
  // bytes.
  find_image(images, images.entries[0].id)->source_info.format = core::ImageFormat::Tga;
  open("b.png", testing::png_file(4, 4));
  text = panel.texts();
  // The TGA image is first in the list, yet its rows come second: the order of the rows is the
  // panel's own.
  EXPECT_LT(text.find("PNG level"), text.find("TGA run-length encoding"));
  EXPECT_THAT(text, HasSubstr("TGA colour-mapped"));
}

TEST_F(ImagesSettingsPanelTest, BakesNeedAModelOrSceneThatUsesTheImage) {
  open("albedo.png", testing::png_file(4, 4));
  group().adjust.enabled = true;
  PanelWindow panel([&] { images_settings_panel(images, users); });
  std::string text = panel.texts();
  EXPECT_THAT(text, HasSubstr("Bake ambient occlusion needs a model"));
  EXPECT_THAT(text, Not(HasSubstr("Used by")));

  // One user of each kind lifts the need for a model. The line names a model plainly and puts
  // "scene" before a scene.
  users = ImageUsedBy{{ImageUser::Kind::Model, "Crate"}, {ImageUser::Kind::Scene, "Dock"}};
  // Switching the bake on brings out its distance and ray rows, here at their defaults.
  group().adjust.ao = true;
  text = panel.texts();
  EXPECT_THAT(text, Not(HasSubstr("needs a model")));
  EXPECT_THAT(text, HasSubstr("Used by  Crate ,  scene Dock : its UV editor paints this image"));
  EXPECT_THAT(text, HasSubstr("Distance 10% of the model"));
  EXPECT_THAT(text, HasSubstr("Rays per texel 32"));
  EXPECT_THAT(text, Not(HasSubstr("Reaches up to")));
}

TEST_F(ImagesSettingsPanelTest, AnOwnerAllowsTheBakesWithoutAUsersLine) {
  open("albedo.png", testing::png_file(4, 4));
  group().adjust.enabled = true;
  // An image that belongs to a model may be baked like one that is used by it, but it gets no line
  // listing users.
  users = ImageOwnedBy{"Crate", false};
  PanelWindow panel([&] { images_settings_panel(images, users); });
  const std::string text = panel.texts();
  EXPECT_THAT(text, Not(HasSubstr("needs a model")));
  EXPECT_THAT(text, HasSubstr("Bake ambient occlusion"));
  EXPECT_THAT(text, Not(HasSubstr("Used by")));
}

TEST_F(ImagesSettingsPanelTest, SplitAndCombineButtonsAreCarriedOutAfterThePanel) {
  const std::uint64_t id = open("rock.png", testing::png_file(4, 2));
  images.selection = id;
  PanelWindow panel([&] {
    images_settings_panel(images, users);
    // The buttons leave a request in the workspace. It is carried out here, in the same frame but
    // after the panel has finished drawing from the list that the operation extends.
    run_pending_image_ops(images, codecs, log);
  });
  panel.frame();
  ASSERT_TRUE(panel.click(PanelWindow::id({"channels", "Split into channels"})));
  // The original and its four channels, added in the order r, g, b, a; index 2 below is therefore
  // the green one.
  ASSERT_EQ(images.entries.size(), 5u);
  EXPECT_EQ(images.entries[1].name, "rock.r.png");
  EXPECT_EQ(images.entries[4].name, "rock.a.png");
  EXPECT_FALSE(images.pending_channel_op);

  images.combine_slots.slots[1] = CombineSlot{true, images.entries[2].id, 0, 0};  // G from rock.g
  // Two clicks: this one brings up the form and the next, on "Combine", files the request.
  ASSERT_TRUE(panel.click(PanelWindow::id({"channels", "Combine from channels"})));
  ASSERT_TRUE(panel.click(PanelWindow::id({"channels", "Combine"})));
  ASSERT_EQ(images.entries.size(), 6u);
  EXPECT_EQ(images.entries.back().name, "rock.combined.png");
  EXPECT_EQ(images.entries.back().size.width, 4u);
  for (const core::LogEntry& entry : log.entries()) EXPECT_NE(entry.level, core::LogLevel::Error) << entry.text;
}

TEST_F(ImagesSettingsPanelTest, TheExposureRequestMakesANewView) {
  const std::uint64_t id = open("sky.png", testing::png_file(2, 1));
  // Gives the opened PNG floating-point pixels with a peak of 6 and an exposure of 0.
  set_image_hdr_source(images, id, core::HdrImage{{0.5f, 6, 1, 1, 1, 1, 1, 1}, 2, 1}, "Radiance HDR", 0);
  // The same request the panel files when the peak is fitted: the image's id and the exposure
  // wanted.
  images.pending_hdr_convert = std::pair<std::uint64_t, float>{id, -2.6f};
  run_pending_image_ops(images, codecs, log);
  EXPECT_FALSE(images.pending_hdr_convert);
  EXPECT_FLOAT_EQ(find_image(images, id)->exposure, -2.6f);
  EXPECT_TRUE(log.empty());

  // No image has this id. The request ends in one message, and the log was checked to be empty
  // just before, so the count of one belongs to it.
  images.pending_hdr_convert = std::pair<std::uint64_t, float>{999, 1.0f};
  run_pending_image_ops(images, codecs, log);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_THAT(log.entries()[0].text, HasSubstr("That image is not HDR."));
}

}  // namespace
}  // namespace vantolin::ui
