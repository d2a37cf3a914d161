// Tests of the size, crop, colour, exposure and linked dither rows of the Images settings panel.
#include "vantolin-ui/images/ui/inspector/image_rows.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vantolin-ui/images/hdr_peak.h"
#include "vantolin-ui/tests/images_rig.h"
#include "vantolin-ui/tests/panel_window.h"

namespace vantolin::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::PanelWindow;

// The rows report changed settings by key. Vector equality checks the order too, so width comes
// first even when the height was the side typed.
const std::vector<std::string> kBothSides{"resize.width", "resize.height"};

// The id of a preset button drawn inside PushID(scope).
ImGuiID button_in(const char* scope, int index, const char* label) {
  // ImGui knows no window of this name until it has been drawn once, and its ID is read below, so
  // the panel must have drawn a frame before this is called.
  const ImGuiWindow* window = ImGui::FindWindowByName(testing::kPanelWindow);
  // Read from the inside out: the window's ID seeds the scope's hash, that seeds the hash of the
  // index, and that seeds the label's. This is the chain ImGui builds for PushID(scope),
  // PushID(index) and a button. The index is hashed as the raw bytes of an int, as PushID(int)
  // does, and the length 0 means the label runs to its terminator.
  return ImHashStr(label, 0, ImHashData(&index, sizeof index, ImHashStr(scope, 0, window->ID)));
}

// Focuses the field, types over what it shows and presses Enter.
void type_into(PanelWindow& panel, const char* field, const char* text) {
  // A failed ASSERT returns from this helper alone; the calling test carries on to its own
  // expectations.
  ASSERT_TRUE(panel.click(PanelWindow::id({field})));
  panel.ui().press_key(12, true);
  panel.ui().type(text);
  panel.ui().press_key(ImGui::GetIO().KeyMap[ImGuiKey_Enter]);
}

// Starts with a size equal to its 2:1 source and the aspect lock at its default, which is on. The
// panels capture these members by reference, so a test can change them between frames and the next
// frame draws the new values.
class SizeRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resize.enabled = true;
    resize.width = 1000;
    resize.height = 500;
  }
  core::ResizeSettings resize;
  std::vector<std::string> touched;
  SourceSize source{1000, 500};
};

TEST_F(SizeRowsTest, TypedSidesFollowTheLockAndTouchBothKeys) {
  PanelWindow panel([&] { resize_size_rows(resize, source, touched); });
  panel.frame();
  // The locked height follows at 2:1, so 400 wide gives 400 * 500 / 1000 = 200 high.
  type_into(panel, "##resize-width", "400");
  EXPECT_EQ(resize.width, 400);
  EXPECT_EQ(resize.height, 200);
  EXPECT_EQ(touched, kBothSides);
  // Emptied so that the next comparison sees the keys of the second edit alone.
  touched.clear();
  type_into(panel, "##resize-height", "0");  // clamped to 1, and the width follows
  EXPECT_EQ(resize.height, 1);
  EXPECT_EQ(resize.width, 2);
  EXPECT_EQ(touched, kBothSides);

  // Unlocked, a typed side leaves the other alone but still touches both.
  resize.lockAspect = false;
  touched.clear();
  type_into(panel, "##resize-width", "300");
  EXPECT_EQ(resize.width, 300);
  // Still the 1 left by the clamped height above; a lock still in force would have made it 150.
  EXPECT_EQ(resize.height, 1);
  EXPECT_EQ(touched, kBothSides);
}

TEST_F(SizeRowsTest, ScaleAndQuickSizesWorkFromTheSource) {
  set_size_percent(resize, source, 50);
  EXPECT_EQ(resize.width, 500);
  EXPECT_EQ(resize.height, 250);
  // The percentage and pixel buttons below must keep the source's shape without help from the
  // lock.
  resize.lockAspect = false;
  PanelWindow panel([&] { resize_size_rows(resize, source, touched); });
  EXPECT_THAT(panel.texts(), HasSubstr("Scale 50.0%"));
  // The index is part of the button's ID, so it has to match the button's place in the quick row
  // as well as its label. The percentage is taken of the source, not of the current size: 12.5% of
  // 1000 is 125, while 12.5% of the current 500 would be 62.5.
  ASSERT_TRUE(panel.click(button_in("quick", 2, "12.5%")));
  EXPECT_EQ(resize.width, 125);
  EXPECT_EQ(resize.height, 63);  // 62.5 rounds up
  EXPECT_EQ(touched, kBothSides);
  ASSERT_TRUE(panel.click(button_in("quick", 5, "128px")));  // the aspect holds with the lock off
  // 128 goes to the longer side and the source's 2:1 gives 64. Scaling from the rounded 125 by 63
  // would have given 64.5, which rounds to 65.
  EXPECT_EQ(resize.width, 128);
  EXPECT_EQ(resize.height, 64);
}

TEST_F(SizeRowsTest, WithoutAnImageTheQuickPercentScalesTheSizeItself) {
  resize.width = resize.height = 256;
  // With no entry to measure, size_rows_source is asked again in each frame and follows the
  // current size. That is why the label stays at 100% and two clicks on 50% compound: 256, then
  // 128, then 64.
  PanelWindow panel([&] { resize_size_rows(resize, size_rows_source(resize, nullptr), touched); });
  EXPECT_THAT(panel.texts(), HasSubstr("Scale 100.0%"));
  ASSERT_TRUE(panel.click(button_in("quick", 0, "50%")));
  EXPECT_EQ(resize.width, 128);
  EXPECT_THAT(panel.texts(), HasSubstr("Scale 100.0%"));
  ASSERT_TRUE(panel.click(button_in("quick", 0, "50%")));
  EXPECT_EQ(resize.width, 64);
  EXPECT_EQ(resize.height, 64);
}

TEST_F(SizeRowsTest, ASizeBeyondTheScaleRangeIsNotResizedByShowingIt) {
  resize.width = 4000;  // 400 %
  resize.height = 2000;
  PanelWindow panel([&] { resize_size_rows(resize, source, touched); });
  EXPECT_THAT(panel.texts(), HasSubstr("Scale 400.0%"));
  // A further frame gives a slider that limits its value the chance to write it back; the size and
  // the empty key list show that it does not.
  panel.frame();
  EXPECT_EQ(resize.width, 4000);
  EXPECT_TRUE(touched.empty());
}

TEST(CubicRow, EachChoiceStoresItsPair) {
  core::ResizeSettings resize;
  resize.cubicB = 0.2;  // anything but 0 reads as Mitchell
  PanelWindow panel([&] { cubic_row(resize); });
  EXPECT_THAT(panel.texts(), HasSubstr("Cubic\nMitchell (softer)"));
  ASSERT_TRUE(panel.click(PanelWindow::id({"##resize-cubic"})));
  // The choices are drawn in ImGui's own popup window for a first-level combo, which exists once
  // the combo has been clicked open. Both the window and the row number, 0 here, go into the
  // item's ID.
  ASSERT_TRUE(
      panel.click(testing::id_in_window_row("##Combo_00", 0, "Catmull\xE2\x80\x93Rom (sharper)"), "##Combo_00"));
  EXPECT_EQ(resize.cubicB, 0);
  EXPECT_EQ(resize.cubicC, 0.5);
  ASSERT_TRUE(panel.click(PanelWindow::id({"##resize-cubic"})));
  ASSERT_TRUE(panel.click(testing::id_in_window_row("##Combo_00", 1, "Mitchell (softer)"), "##Combo_00"));
  // Compared exactly, without a tolerance: the row must store the very double that 1.0 / 3.0
  // yields.
  EXPECT_EQ(resize.cubicB, 1.0 / 3.0);
  EXPECT_EQ(resize.cubicC, 1.0 / 3.0);
}

TEST(CropRows, FromCurrentTurnsTheLastRectangleIntoEdges) {
  core::CropSettings crop;
  crop.enabled = true;
  crop.mode = core::CropMode::Manual;
  // In order: kind, left, top, width and height of the kept rectangle, then width and height of
  // the whole image. Kind 0 is a rectangle that was found.
  CropOutcome outcome{0, 10, 20, 80, 60, 100, 100};
  PanelWindow panel([&] { crop_rows(crop, outcome); });
  // The literal is split after the multiplication sign because a hex escape takes in every hex
  // digit that follows, so the 60 would become part of it.
  EXPECT_THAT(panel.texts(), HasSubstr("80\xC3\x97"
                                       "60 from 100\xC3\x97"
                                       "100 at (10, 20)"));
  ASSERT_TRUE(panel.click(PanelWindow::id({"from current"})));
  EXPECT_EQ(crop.left, 10);
  EXPECT_EQ(crop.top, 20);
  // Right and bottom are distances from the far edges: 100 - 10 - 80 = 10 and 100 - 20 - 60 = 20.
  EXPECT_EQ(crop.right, 10);
  EXPECT_EQ(crop.bottom, 20);
  ASSERT_TRUE(panel.click(PanelWindow::id({"reset"})));
  EXPECT_EQ(crop.left + crop.top + crop.right + crop.bottom, 0);

  // Nothing known yet: no "from current", and the outcome reads as a dash.
  outcome.kind = 2;
  const std::string none = panel.texts();
  EXPECT_THAT(none, Not(HasSubstr("from current")));
  EXPECT_THAT(none, HasSubstr("\xE2\x80\x94"));
  outcome.kind = 1;  // no cut to start from
  const std::string empty = panel.texts();
  EXPECT_THAT(empty, HasSubstr("Nothing above the threshold \xE2\x80\x94 the whole image was kept."));
  EXPECT_THAT(empty, Not(HasSubstr("from current")));
  crop.mode = core::CropMode::Auto;
  EXPECT_THAT(panel.texts(), HasSubstr("Margin"));
}

TEST(CropRows, TheOutcomeComesFromTheLastRun) {
  ImageEntry entry;
  // An entry without a result has had no run to report, which is kind 2.
  EXPECT_EQ(crop_outcome(&entry).kind, 2);
  ImagePreview preview;
  preview.output.crop = core::CropBox{3, 4, 5, 6, 20, 30, core::CropState::Found};
  entry.result = preview;
  const CropOutcome found = crop_outcome(&entry);
  EXPECT_EQ(found.kind, 0);
  EXPECT_EQ(found.W, 20u);
  EXPECT_EQ(found.h, 6u);
  // std::get returns a reference into the stored result, so the entry itself changes here and not
  // a copy.
  std::get<ImagePreview>(*entry.result).output.crop.state = core::CropState::Empty;
  EXPECT_EQ(crop_outcome(&entry).kind, 1);
}

TEST(TintText, OnlySixHexDigitsAreStored) {
  struct Case {
    const char* typed;
    std::optional<std::string> stored;
  };
  // Surrounding spaces are trimmed, the hash is optional and the case is kept. Five digits, eight
  // digits, a letter beyond f and a second hash are each refused.
  const Case cases[] = {
      {" #FFAA00 ", "#FFAA00"},    {"ABCDEF", "ABCDEF"},      {"#ffaa0", std::nullopt},   {"abc", std::nullopt},
      {"#ffaa0080", std::nullopt}, {"#ggaa00", std::nullopt}, {"##ffaa00", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(accept_tint_text(c.typed), c.stored) << c.typed;
  EXPECT_EQ(colour_text(255, 10, 0), "#ff0a00");
}

TEST(TintRow, ATypedTintIsStoredAndABadOneChangesNothing) {
  std::string tint = "#ffffff";
  PanelWindow panel([&] { tint_row(tint); });
  panel.frame();
  ASSERT_TRUE(panel.click(PanelWindow::id({"##tint-text"})));
  panel.ui().press_key(12, true);
  panel.ui().type(" #FFAA00 ");
  // Stored without Enter: the row takes the text as soon as it reads as a colour.
  EXPECT_EQ(tint, "#FFAA00");  // trimmed, as typed
  panel.ui().press_key(11);    // one character less is no colour: the last good one stays
  // The typed text ends in a space, so the first press removes just that and leaves a valid
  // colour. This second one takes the last digit.
  panel.ui().press_key(11);
  EXPECT_EQ(tint, "#FFAA00");
}

TEST(AdjustResetRow, DisabledAtRestAndResetsTheTintStrengthToo) {
  core::Settings s;
  s.adjust.tintStrength = 0.9;
  PanelWindow panel([&] { adjust_reset_row(s); });
  EXPECT_THAT(panel.texts(), HasSubstr("Applied before the palette is built"));
  // The strength of 0.9 does not count as an adjustment, so the block is at rest and its reset
  // stays disabled.
  EXPECT_TRUE(adjust_at_rest(s.adjust));
  panel.click(PanelWindow::id({"reset##adjust"}));
  EXPECT_EQ(s.adjust.tintStrength, 0.9);  // disabled: the click does nothing
  // Any real adjustment enables the button, which then also puts the strength back to its default
  // of 0.5.
  s.adjust.contrast = 0.2;
  ASSERT_TRUE(panel.click(PanelWindow::id({"reset##adjust"})));
  EXPECT_EQ(s.adjust.contrast, 0);
  EXPECT_EQ(s.adjust.tintStrength, 0.5);

  s.palette.enabled = false;
  EXPECT_EQ(adjust_note(s), "Applied to every pixel");
  s.palette.enabled = true;
  s.palette.source = core::PaletteSource::Imported;
  EXPECT_EQ(adjust_note(s), "Grades the image's own palette \xE2\x80\x94 no index changes");
}

TEST(AlphaStrengthRow, FollowsStrengthWhileLinked) {
  core::DitherSettings dither;
  dither.strength = 0.6;
  dither.alphaStrength = 0.2;
  PanelWindow panel([&] { alpha_strength_row(dither); });
  EXPECT_THAT(panel.texts(), HasSubstr("Alpha strength 60%"));
  // Linking changes what is shown, not what is stored, so unlinking brings the old 20% back.
  EXPECT_EQ(dither.alphaStrength, 0.2);
  dither.linkAlpha = false;
  EXPECT_THAT(panel.texts(), HasSubstr("Alpha strength 20%"));
}

TEST(HdrExposure, FitThePeakRoundsTenthsOfAStop) {
  // The exposure is minus the base-2 logarithm of the peak, to a tenth: log2(6) is about 2.585, so
  // -2.6, and 6 * 2^-2.6 is about 0.99, just under white.
  EXPECT_FLOAT_EQ(fit_peak_exposure(6.0f), -2.6f);
  EXPECT_FLOAT_EQ(fit_peak_exposure(4.0f), -2.0f);
  EXPECT_FLOAT_EQ(fit_peak_exposure(0.25f), 2.0f);
  // Zero has no logarithm; a black image, or an empty one whose peak is 0, gets this finite
  // exposure instead.
  EXPECT_FLOAT_EQ(fit_peak_exposure(0.0f), 19.9f);
}

class HdrBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    images.emplace(testing::workspace_with(worker));
    ImageEntry entry;
    entry.id = 4;
    entry.name = "sky.hdr";
    entry.size = {2, 1};
    entry.float_kind = "Radiance HDR";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Two RGBA pixels. The peak is the green 6 of the first: the alpha of 50 does not count and
    // the NaNs are passed over.
    entry.hdr = std::make_shared<const core::HdrImage>(core::HdrImage{{0.5f, 6.0f, nan, 50, 1, nan, 2, 1}, 2, 1});
    images->entries.push_back(entry);
    images->selection = 4;
  }
  testing::HandWorker worker;
  std::optional<ImagesWorkspace> images;
};

TEST_F(HdrBlockTest, ShowsThePeakAndAsksForTheFittedExposure) {
  PanelWindow panel([&] { hdr_block(*images, images->entries[0]); });
  const std::string text = panel.texts();
  EXPECT_THAT(text, HasSubstr("HDR source"));
  EXPECT_THAT(text, HasSubstr("Radiance HDR, peak 6.00. Shown and saved here as 8-bit at this exposure"));
  EXPECT_FALSE(images->pending_hdr_convert);
  ASSERT_TRUE(panel.click(PanelWindow::id({"hdr", "Fit the peak"})));
  ASSERT_TRUE(images->pending_hdr_convert);
  EXPECT_EQ(images->pending_hdr_convert->first, 4u);
  EXPECT_FLOAT_EQ(images->pending_hdr_convert->second, -2.6f);
  // The block merely files a request and nothing here carries it out, so the test sets the
  // exposure by hand before asking for 0 again.
  images->entries[0].exposure = -2.6f;
  images->pending_hdr_convert.reset();
  ASSERT_TRUE(panel.click(PanelWindow::id({"hdr", "0"})));
  ASSERT_TRUE(images->pending_hdr_convert);
  EXPECT_EQ(images->pending_hdr_convert->second, 0.0f);

  // Beyond the slider's reach (a fitted black image) an exposure that is only shown asks nothing.
  images->pending_hdr_convert.reset();
  images->entries[0].exposure = 19.9f;
  panel.frame();
  EXPECT_FALSE(images->pending_hdr_convert);
}

TEST_F(HdrBlockTest, ThePeakIsFoundOncePerImage) {
  const auto hdr = images->entries[0].hdr;
  EXPECT_EQ(memo_hdr_peak(images->hdr_peak, hdr), 6.0f);
  // The same image again reads the memo (its pixels never change, so a changed one shows it).
  const_cast<core::HdrImage&>(*hdr).data[1] = 9.0f;
  EXPECT_EQ(memo_hdr_peak(images->hdr_peak, hdr), 6.0f);
  // Equal pixels in a new object: the memo goes by which image it is given, not by its contents,
  // so this one is scanned afresh and shows the 9.
  const auto other = std::make_shared<const core::HdrImage>(*hdr);
  EXPECT_EQ(memo_hdr_peak(images->hdr_peak, other), 9.0f);
}

TEST(HdrPeakScan, AgreesWithAPlainLoopPastTheVectorisedPart) {
  // 37 pixels: vector blocks and a tail, the peak in the tail's red and a bigger alpha ignored.
  core::HdrImage image{std::vector<float>(37 * 4, 0.25f), 37, 1};
  // The index is pixel * 4 + channel, so this is the red of the last of the 37 pixels.
  image.data[36 * 4 + 0] = 3.5f;
  image.data[5 * 4 + 3] = 99.0f;
  image.data[7 * 4 + 1] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(hdr_peak(image), 3.5f);
  image.data[2 * 4 + 2] = 7.0f;  // inside the vector blocks, in blue
  EXPECT_EQ(hdr_peak(image), 7.0f);
  EXPECT_EQ(hdr_peak(core::HdrImage{}), 0.0f);
}

}  // namespace
}  // namespace vantolin::ui
