// Tests of the resize and crop commands: the patches they build, the answers from the merged
// section, the reports, and a real run of the pipeline behind them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/commands/registry/image_target.h"
#include "vantolin-ui/tests/command_rig.h"

namespace vantolin::ui {
namespace {

using testing::png_file;

// Tests run commands by name through the rig, then read the settings back with resize() and
// crop(). With an image selected these are the image's own; with none they are those of the
// "images" group, which the cases without an image rely on.
class ResizeCropCommandsTest : public testing::CommandRig {
 protected:
  // An open image of the given source size, selected, in the "images" group.
  void open(std::uint64_t id, std::uint32_t w, std::uint32_t h, std::string group = "images") {
    ImageEntry entry{.id = id, .name = "img.png", .size = {w, h}};
    entry.group = std::move(group);
    // The image starts with a copy of its group's settings, so a test that wants other starting
    // values must set them on the group before calling open. The index operator creates a group
    // not seen before.
    entry.settings = app.images.groups[entry.group].settings;
    app.images.entries.push_back(std::move(entry));
    // Each call moves the selection to the newest image; tests with several images set it again
    // afterwards.
    app.images.selection = id;
  }
  const core::ResizeSettings& resize() { return current_image_settings(app.images).resize; }
  const core::CropSettings& crop() { return current_image_settings(app.images).crop; }
};

TEST_F(ResizeCropCommandsTest, ResizeSetClampsRoundsAndCompletesTheAspect) {
  struct Case {
    std::optional<PixelSize> selected;  // none: nothing selected, the current size is 256×256
    nlohmann::json args;
    double width, height;
    bool enabled;
    std::string answer;  // empty: not checked
  };
  // With the aspect locked, one given side sets the other from the source ratio: 200×100 with
  // width 300 gives 300 / 2 = 150. Scale stops at 4, so 10 on 100×50 gives 400×200, and no side
  // goes below 1. A given width overrides the scaled one but leaves the scaled height: 0.5 on
  // 100×60 is 50×30, then 64×30. Halves round up, 100.5 to 101. Unlocked, the side not given keeps
  // its current 256.
  const Case cases[] = {
      {PixelSize{200, 100},
       {{"width", 300}},
       300,
       150,
       true,
       "Resize → 300×150, lanczos blend 0.45. Call app.wait before reading the result."},
      {PixelSize{100, 50}, {{"scale", 10}}, 400, 200, true, ""},
      {PixelSize{100, 50}, {{"scale", 0.001}}, 1, 1, true, ""},
      {PixelSize{100, 60}, {{"scale", 0.5}, {"width", 64}}, 64, 30, true, ""},
      {PixelSize{100, 50}, {{"width", 0.4}, {"height", 100.5}}, 1, 101, true, ""},
      {std::nullopt, {{"height", 64}}, 64, 64, true, ""},
      {PixelSize{200, 100}, {{"height", 30}, {"lockAspect", false}}, 256, 30, true, ""},
      {PixelSize{200, 100},
       {{"width", 300}, {"filter", "bicubic"}},
       300,
       150,
       true,
       "Resize → 300×150, bicubic. Call app.wait before reading the result."},
      {PixelSize{200, 100},
       {{"width", 300}, {"enabled", false}},
       300,
       150,
       false,
       "Resize off (each image keeps its source size)."},
      {PixelSize{200, 0}, {{"width", 40}}, 40, 40, true, ""},  // a zero base height: ratio 1
      {PixelSize{10, 10}, {{"width", 100000}, {"height", 100000}}, 100000, 100000, true, ""},
  };
  for (const Case& c : cases) {
    fresh();
    // Set before open, which copies the group's settings into the image. Starting from off, an
    // enabled stage in a case must come from the command.
    app.images.groups["images"].settings.resize.enabled = false;
    if (c.selected) open(1, c.selected->width, c.selected->height);
    const std::string answer = text("resize.set", c.args);
    if (!c.answer.empty()) EXPECT_EQ(answer, c.answer) << c.args.dump();
    EXPECT_EQ(resize().width, c.width) << c.args.dump();
    EXPECT_EQ(resize().height, c.height) << c.args.dump();
    EXPECT_EQ(resize().enabled, c.enabled) << c.args.dump();
    // Image and group hold separate copies, so an edit has to reach both.
    EXPECT_EQ(app.images.groups.at("images").settings.resize.width, c.width) << "the group follows";
  }
}

TEST_F(ResizeCropCommandsTest, ResizeSetFiltersAndItsFailures) {
  // Blend is clamped to 0 to 1. Lobes are rounded and then held within 2 to 4: 2.5 gives 3, 9
  // gives 4 and 1 gives 2. A value not given keeps its default, 0.45 or 3.
  const struct {
    nlohmann::json args;
    double blend, lobes;
  } cases[] = {
      {{{"blend", -1}}, 0, 3},
      {{{"blend", 1.5}, {"lobes", 9}}, 1, 4},
      {{{"lobes", 2.5}}, 0.45, 3},
      {{{"lobes", 1}}, 0.45, 2},
  };
  for (const auto& c : cases) {
    fresh();
    text("resize.set", c.args);
    EXPECT_EQ(resize().blend, c.blend) << c.args.dump();
    EXPECT_EQ(resize().lobes, c.lobes) << c.args.dump();
    EXPECT_FALSE(resize().enabled) << "no size given: the stage is not switched on";
  }

  fresh();
  const core::ResizeSettings before = resize();
  EXPECT_EQ(text("resize.set"), "Nothing to change.");
  // Scale needs a source size, and no image is open. The refusal covers the whole command: the
  // width of 10, which could stand alone, is not applied either.
  EXPECT_EQ(failure("resize.set", {{"scale", 0.5}, {"width", 10}}), "--scale needs a loaded image to measure against");
  EXPECT_EQ(resize(), before);
  EXPECT_FALSE(app.images.groups.at("images").changed);

  // A number that is not one passes the clamps and rounding; the settings refuse it whole.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Called directly to look at the outcome itself: it is Done and not a failure, although nothing
  // was changed. The filter, valid by itself, is dropped along with the two bad numbers, and the
  // answer describes the settings as they still are.
  const CommandOutcome outcome = resize_set_command(app, host, {{"width", nan}, {"lobes", nan}, {"filter", "nearest"}});
  ASSERT_TRUE(std::holds_alternative<CommandOutcome::Done>(outcome.value));
  EXPECT_EQ(std::get<CommandOutcome::Done>(outcome.value).output.text,
            "Resize off (each image keeps its source size).");
  EXPECT_EQ(resize(), before);
}

TEST_F(ResizeCropCommandsTest, ResizeSetEditsOnlyTheSelectedGroupAndAnswersFromTheMergedSection) {
  open(1, 64, 64, "model:7");
  open(2, 64, 64, "model:7");
  open(3, 64, 64);
  // open left image 3 selected, which is in the other group. Selecting image 1 makes "model:7" the
  // group to edit.
  app.images.selection = 1;
  // The sources are 64×64, so the 256×256 in the answer can come from the settings alone.
  const std::string answer = text("resize.set", {{"enabled", true}});
  // Turning resize on without a size carries the current size to every image of the group.
  EXPECT_EQ(answer, "Resize → 256×256, lanczos blend 0.45. Call app.wait before reading the result.");
  EXPECT_TRUE(app.images.entries[0].settings.resize.enabled);
  EXPECT_TRUE(app.images.entries[1].settings.resize.enabled);
  EXPECT_FALSE(app.images.entries[2].settings.resize.enabled);
  EXPECT_TRUE(app.images.groups.at("model:7").changed);
  EXPECT_FALSE(app.images.groups.at("images").settings.resize.enabled);
}

TEST_F(ResizeCropCommandsTest, ResizeGetReportsPerFilter) {
  // No image is open, so resize.get reports the group, and writing through this reference changes
  // the next report without a command.
  core::ResizeSettings& r = app.images.groups["images"].settings.resize;
  EXPECT_EQ(text("resize.get"),
            "enabled:     no\n"
            "size:        256×256 (aspect locked)\n"
            "filter:      lanczos\n"
            "blend:       0.45  (0 = separable, 1 = non-separable)\n"
            "lobes:       3\n"
            "edges:       clamp\n"
            "linearLight: off\n"
            "prefilter:   allowed\n"
            "deringAlpha: on");
  // Written directly because resize.set would round the width: 64.5 shows that the report prints
  // the stored number as it is. Bicubic replaces the blend and lobes lines with one cubic line,
  // and the unlocked size loses its "(aspect locked)".
  r = core::ResizeSettings{.enabled = true,
                           .width = 64.5,
                           .height = 32,
                           .lockAspect = false,
                           .filter = core::ResizeFilter::Bicubic,
                           .cubicB = 0,
                           .cubicC = 0.5,
                           .edge = core::ResizeEdge::Wrap,
                           .linearLight = true,
                           .prefilter = false,
                           .deringAlpha = false};
  EXPECT_EQ(text("resize.get"),
            "enabled:     yes\n"
            "size:        64.5×32\n"
            "filter:      bicubic\n"
            "cubic:       B=0.000 C=0.500\n"
            "edges:       wrap\n"
            "linearLight: on\n"
            "prefilter:   exact path forced\n"
            "deringAlpha: off (coverage may ring)");
  r.filter = core::ResizeFilter::Nearest;
  const std::string nearest = text("resize.get");
  // Nearest has no parameters to print, so it has neither blend and lobes nor cubic: lanczos gives
  // nine lines, bicubic eight, this one seven. The last line has no line break, hence 6.
  EXPECT_EQ(std::count(nearest.begin(), nearest.end(), '\n'), 6) << "seven lines";
}

TEST_F(ResizeCropCommandsTest, CropSetHintsAndClamps) {
  struct Case {
    nlohmann::json args;
    core::CropMode mode;
    bool enabled;
    std::string answer;
  };
  // Without a mode the arguments choose it: an inset alone means manual, while a margin or an
  // alpha threshold means auto even next to an inset. A given mode wins over an inset. Any of
  // these turns the crop on unless enabled is false. Margin and insets stop at 8192 and the
  // threshold at 254, but a threshold of 12.7 keeps its fraction.
  const Case cases[] = {
      {{{"left", 10}},
       core::CropMode::Manual,
       true,
       "Crop → manual, L10 T0 R0 B0. Call app.wait before reading the result."},
      {{{"margin", 4}, {"left", 2}},
       core::CropMode::Auto,
       true,
       "Crop → auto, 4px margin, alpha above 0. Call app.wait, then crop.get to see the rectangle."},
      {{{"mode", "auto"}},
       core::CropMode::Auto,
       true,
       "Crop → auto, 1px margin, alpha above 0. Call app.wait, then crop.get to see the rectangle."},
      {{{"mode", "auto"}, {"right", 3}}, core::CropMode::Auto, true, ""},
      {{{"margin", 100000}, {"alphaThreshold", 300}},
       core::CropMode::Auto,
       true,
       "Crop → auto, 8192px margin, alpha above 254. Call app.wait, then crop.get to see the rectangle."},
      {{{"alphaThreshold", 12.7}, {"top", -5}},
       core::CropMode::Auto,
       true,
       "Crop → auto, 1px margin, alpha above 12.7. Call app.wait, then crop.get to see the rectangle."},
      {{{"bottom", 9000}, {"enabled", false}}, core::CropMode::Manual, false, "Crop off (the whole image is kept)."},
  };
  for (const Case& c : cases) {
    fresh();
    app.images.groups["images"].settings.crop = core::CropSettings{};  // off, auto
    const std::string answer = text("crop.set", c.args);
    if (!c.answer.empty()) EXPECT_EQ(answer, c.answer) << c.args.dump();
    EXPECT_EQ(crop().mode, c.mode) << c.args.dump();
    EXPECT_EQ(crop().enabled, c.enabled) << c.args.dump();
  }
  // Still the state left by the last case, whose bottom of 9000 was clamped although the crop was
  // off. Keep that case last.
  EXPECT_EQ(crop().bottom, 8192);
  EXPECT_EQ(text("crop.set"), "Nothing to change.");
}

TEST_F(ResizeCropCommandsTest, CropGetResultLine) {
  core::CropSettings& c = app.images.groups["images"].settings.crop;
  EXPECT_EQ(text("crop.get"), "enabled:   no");
  c.enabled = true;
  // The part common to the auto reports below; what differs is the result line after it.
  const std::string settings_lines =
      "enabled:   yes\nmode:      auto\nmargin:    1 output px\nalpha:     keep pixels above 0\n";
  EXPECT_EQ(text("crop.get"), settings_lines + "result:    not processed yet") << "no image open";

  open(1, 100, 80);
  // With an image open but none selected, the command can't tell which result is meant, so it
  // fails. With no image at all, as above, it answers from the group.
  app.images.selection.reset();
  EXPECT_EQ(failure("crop.get"), "no image selected — specify one by name or index");
  EXPECT_EQ(failure("crop.get", {{"target", "img9"}}), "no image matching \"img9\"");
  // With no selection the group's settings are the ones read, so turning the crop off here is
  // enough. The answer then needs no result, and the missing target does not matter.
  c.enabled = false;
  EXPECT_EQ(text("crop.get"), "enabled:   no") << "crop off never fails";
  c.enabled = true;

  EXPECT_EQ(text("crop.get", {{"target", "img1"}}), settings_lines + "result:    not processed yet");
  // The crop box is all the result line needs, so the rest of the preview keeps its defaults.
  ImagePreview preview;
  preview.output.crop = core::CropBox{.x = 10,
                                      .y = 5,
                                      .width = 60,
                                      .height = 40,
                                      .image_width = 100,
                                      .image_height = 80,
                                      .state = core::CropState::Found};
  app.images.entries[0].result = preview;
  EXPECT_EQ(text("crop.get", {{"target", "1"}}), settings_lines + "result:    60×40 at (10, 5) of 100×80");
  // In this state the 60×40 box is ignored and the line gives the size of the whole image, 100×80.
  preview.output.crop.state = core::CropState::Empty;
  // The entry holds its own copy of the preview, so a changed state has to be stored again.
  app.images.entries[0].result = preview;
  EXPECT_EQ(text("crop.get", {{"target", "1"}}),
            settings_lines + "result:    nothing above the threshold — kept all 100×80");

  // Changing the mode does not process anything: the result line still comes from the stored
  // preview with its Empty state. The left inset of 1.5 is printed unrounded.
  c.mode = core::CropMode::Manual;
  c.left = 1.5;
  app.images.selection = 1;
  app.images.entries[0].settings.crop = c;  // the selected image's own copy is what is reported
  EXPECT_EQ(text("crop.get"),
            "enabled:   yes\nmode:      manual\ninsets:    L1.5 T0 R0 B0 (output px)\n"
            "result:    nothing above the threshold — kept all 100×80");
}

// The answers come before the run; after app.wait the result is what was asked for.
TEST_F(ResizeCropCommandsTest, TheInlinePipelineMakesWhatTheCommandsSet) {
  import("/w/a.png", png_file(40, 20));
  // The import has to finish first, as the entry it makes is what the next command edits.
  wait();
  text("resize.set", {{"lockAspect", false}, {"width", 16}, {"height", 8}, {"filter", "nearest"}});
  wait();
  // The result must be present by now, since it is dereferenced here. get_if then tells whether it
  // holds a preview, giving null for anything else.
  const auto* preview = std::get_if<ImagePreview>(&*app.images.entries[0].result);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->output.width, 16u);
  EXPECT_EQ(preview->output.height, 8u);

  // A size far past the pipeline's pixel cap: the image shows the error, the program goes on.
  text("resize.set", {{"width", 100000}, {"height", 100000}});
  // resize.set accepted the size, as it has no such limit itself; the refusal comes from the run,
  // so it shows after this wait.
  wait();
  ASSERT_TRUE(app.images.entries[0].error.has_value());
  EXPECT_NE(app.images.entries[0].error->find("The working size 100000×100000 is more than"), std::string::npos)
      << *app.images.entries[0].error;
  // A size that works must also clear the old error, or the image would go on showing it.
  text("resize.set", {{"width", 20}, {"height", 10}});
  wait();
  EXPECT_FALSE(app.images.entries[0].error.has_value());
}

}  // namespace
}  // namespace vantolin::ui
