// Tests of the palette panel: what it shows for a setting and a result, and what it stores.
#include "vantolin-ui/images/ui/inspector/palette_panel.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vantolin-ui/tests/images_rig.h"
#include "vantolin-ui/tests/panel_window.h"

namespace vantolin::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::PanelWindow;

// n entries: `opaque` of alpha 255, then `translucent` of alpha 128, then a clear one when asked.
std::vector<std::uint8_t> palette_of(int opaque, int translucent, bool clear) {
  // The clear entry goes last, so its index is the number of entries before it: 31 after 31 opaque
  // ones.
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < opaque; ++i) bytes.insert(bytes.end(), {10, 20, 30, 255});
  for (int i = 0; i < translucent; ++i) bytes.insert(bytes.end(), {10, 20, 30, 128});
  if (clear) bytes.insert(bytes.end(), {0, 0, 0, 0});
  return bytes;
}

// The panel is drawn from p, a setting of the test's own, while the workspace supplies only the
// selected image's result. Tests change p directly, or by clicking, and read back the drawn text
// or p.
class PalettePanelTest : public ::testing::Test {
 protected:
  void SetUp() override { images.emplace(testing::workspace_with(worker)); }

  // An open, selected image whose last result holds this palette.
  void select_result(std::vector<std::uint8_t> palette, std::optional<std::uint32_t> reserved, std::uint64_t distinct,
                     bool coarse = false) {
    ImageEntry entry;
    entry.id = 1;
    entry.name = "a.png";
    ImagePreview preview;
    core::StagePalette stage;
    stage.palette = std::move(palette);
    stage.has_transparent = reserved.has_value();
    stage.transparent_index = reserved.value_or(0);
    preview.output.palette = stage;
    preview.output.colour_count = distinct;
    preview.output.coarse = coarse;
    entry.result = preview;
    images->entries.push_back(entry);
    images->selection = 1;
  }

  // Declared before images, so it is destroyed after the workspace that was built with it.
  testing::HandWorker worker;
  std::optional<ImagesWorkspace> images;
  core::PaletteSettings p;
};

TEST_F(PalettePanelTest, OffShowsOnlyTheCheckboxAndItsNote) {
  p.enabled = false;
  // The lambda holds p by reference, so a change made between two calls of texts() shows in the
  // next one.
  PanelWindow panel([&] { palette_panel(p, *images); });
  const std::string off = panel.texts();
  EXPECT_THAT(off, HasSubstr("Reduce to a palette RGBA8 out"));
  EXPECT_THAT(off, Not(HasSubstr("Colours")));
  EXPECT_THAT(off, Not(HasSubstr("Source")));
  p.enabled = true;
  const std::string on = panel.texts();
  EXPECT_THAT(on, HasSubstr("Reduce to a palette\n"));
  EXPECT_THAT(on, HasSubstr("Colours 256"));
  EXPECT_THAT(on, HasSubstr("Measure in"));
}

TEST(PaletteSummary, CountsOpaqueTranslucentAndReservedEntries) {
  core::PaletteSettings p;
  // The reserved index 31 is the clear entry. It is counted as transparent and not as translucent,
  // and the distinct count gets thousands separators.
  EXPECT_EQ(palette_summary(p, palette_of(31, 0, true), 31, 1234),
            "31 opaque + 1 transparent \xC2\xB7 from 1,234 distinct");
  // A distinct count of 0 leaves that part of the line out.
  EXPECT_EQ(palette_summary(p, palette_of(5, 2, false), std::nullopt, 0), "5 opaque + 2\xCE\xB1");
  p.source = core::PaletteSource::Fixed;
  p.fixedColors.assign(8, "#000000");
  // Supplied colours are compared with what was built: 6 entries from 8 colours reads "6 of 8",
  // and an equal count reads "verbatim".
  EXPECT_EQ(palette_summary(p, palette_of(6, 0, false), std::nullopt, 0), "6 opaque \xC2\xB7 6 of 8 supplied");
  EXPECT_EQ(palette_summary(p, palette_of(8, 0, false), std::nullopt, 0), "8 opaque \xC2\xB7 all 8 supplied, verbatim");
}

TEST_F(PalettePanelTest, SuppliedColoursShowTheSummaryAndTheMethodOnlyWhenTheyMustBeCut) {
  p.source = core::PaletteSource::Fixed;
  p.fixedColors.assign(8, "#102030");
  // Eight colours fit in 16 entries, so no method is needed to choose among them. With a size of 4
  // they must be cut and the method appears.
  p.size = 16;
  select_result(palette_of(6, 0, false), std::nullopt, 0);
  PanelWindow panel([&] { palette_panel(p, *images); });
  std::string text = panel.texts();
  EXPECT_THAT(text, HasSubstr("6 opaque \xC2\xB7 6 of 8 supplied"));
  EXPECT_THAT(text, Not(HasSubstr("Method")));
  EXPECT_THAT(text, Not(HasSubstr("Where the entries go")));
  p.size = 4;
  EXPECT_THAT(panel.texts(), HasSubstr("Method"));
}

// A photo of more colours than the histogram counts exactly is counted in coarse cells: the summary
// says it counted cells, not the photo's colours.
TEST_F(PalettePanelTest, ACoarseCountIsNotCalledTheImagesColours) {
  // The last argument marks 3601 as a count of coarse cells, which changes the wording from
  // distinct to coarse colours.
  select_result(palette_of(256, 0, false), std::nullopt, 3601, true);
  // Wide enough for the whole line, which a narrower panel cuts.
  PanelWindow panel([&] { palette_panel(p, *images); }, ImVec2(900, 2400));
  const std::string texts = panel.texts();
  EXPECT_THAT(texts, HasSubstr("256 opaque \xC2\xB7 from 3,601 coarse colours (over 524,288 distinct)"));
  EXPECT_THAT(texts, Not(HasSubstr("from 3,601 distinct")));
}

// In a side panel the coarse count's line is longer than the panel is wide: it is cut with "…" and
// read whole on hover.
TEST_F(PalettePanelTest, ASummaryTooLongForThePanelIsReadWholeOnHover) {
  select_result(palette_of(256, 0, false), std::nullopt, 26780, true);
  PanelWindow panel([&] { palette_panel(p, *images); }, ImVec2(264, 1200));
  // Whether the line fits depends on the font's width, so the app's fonts are loaded and a frame
  // is drawn before the text is read.
  testing::use_app_fonts();
  panel.frame();
  const std::string whole = "256 opaque \xC2\xB7 from 26,780 coarse colours (over 524,288 distinct)";
  const std::string texts = panel.texts();
  EXPECT_THAT(texts, Not(HasSubstr(whole)));
  EXPECT_THAT(texts, HasSubstr("256 opaque \xC2\xB7 from 26,780"));
  // These three bytes are the "…" in UTF-8 that ends the cut line.
  EXPECT_THAT(texts, HasSubstr("\xE2\x80\xA6"));
  EXPECT_TRUE(panel.ui().hover_showing(testing::kPanelWindow, whole)) << "no hover shows it whole";
}

TEST_F(PalettePanelTest, SuppliedColoursAreStoredWhenTheFieldIsLeft) {
  p.source = core::PaletteSource::Fixed;
  PanelWindow panel([&] { palette_panel(p, *images); });
  panel.frame();
  ASSERT_TRUE(panel.click(PanelWindow::id({"palette", "##supplied-colours"})));
  panel.ui().type("#ff0000,  ,00ff00,");
  panel.frame();
  EXPECT_TRUE(p.fixedColors.empty());  // still typing
  // Clicking elsewhere takes the focus from the field, and only then is the text split. The blank
  // piece and the one after the last comma are dropped.
  panel.ui().click_at(ImVec2(400, 2300));
  EXPECT_THAT(p.fixedColors, ElementsAre("#ff0000", "00ff00"));
  EXPECT_THAT(panel.texts(), HasSubstr("#ff0000, 00ff00"));
}

TEST_F(PalettePanelTest, ResetPutsTheEntriesBackButNotRefineOrSaturation) {
  p.refine = true;
  p.evenness = 0.5;
  p.chromaBias = -1.5;
  p.hueGreen = 4;
  p.saturateEnabled = true;
  p.satBlue = 1.2;
  PanelWindow panel([&] { palette_panel(p, *images); });
  const std::string text = panel.texts();
  EXPECT_THAT(text, HasSubstr("Saturation bias -1.5"));
  EXPECT_THAT(text, HasSubstr("green"));
  // The literal is split because a hex escape takes in all hex digits that follow, so a 4 right
  // after \x97 would be read as part of it.
  EXPECT_THAT(text, HasSubstr("\xC3\x97"
                              "4"));
  EXPECT_THAT(text, HasSubstr("Boost saturation blue +20%"));
  // The two reset buttons share a label, and the part after ## tells them apart. This one returns
  // evenness and bias to 0 and the hue weights to 1, and leaves refine and saturation as they are.
  ASSERT_TRUE(panel.click(PanelWindow::id({"palette", "reset##entries"})));
  EXPECT_EQ(p.evenness, 0);
  EXPECT_EQ(p.chromaBias, 0);
  EXPECT_EQ(p.hueGreen, 1);
  EXPECT_TRUE(p.refine);
  EXPECT_EQ(p.satBlue, 1.2);
  ASSERT_TRUE(panel.click(PanelWindow::id({"palette", "reset##saturation"})));
  EXPECT_EQ(p.satBlue, 1);
}

TEST(HueWeights, QuarterStepsOfTheLogarithm) {
  EXPECT_EQ(hue_weight_text(1),
            "\xC3\x97"
            "1");
  EXPECT_EQ(hue_weight_text(0.5),
            "\xC3\x97"
            "0.5");
  // The slider holds the base-2 logarithm of the weight, so 0.25 means 2^0.25, about 1.189.
  EXPECT_EQ(hue_weight_from_slider(0.25), std::exp2(0.25));
  EXPECT_EQ(hue_weight_text(hue_weight_from_slider(0.25)),
            "\xC3\x97"
            "1.189");
  // 0.3 / 0.25 is 1.2 steps, which rounds to one step.
  EXPECT_EQ(hue_weight_from_slider(0.3), std::exp2(0.25));  // between steps: the nearer one
  EXPECT_EQ(hue_weight_from_slider(-3), 0.125);
}

TEST_F(PalettePanelTest, AWeightOfZeroShowsAtTheLeftEndWithoutBeingStored) {
  // Zero has no finite logarithm, so the slider can only show it at its left end, and drawing must
  // not write that end back.
  p.hueRed = 0;
  p.hueBlue = 32;  // beyond the right end: brought to 2^4 when drawn
  PanelWindow panel([&] { palette_panel(p, *images); });
  panel.frame();
  // A second frame would show a value that drawing the first one had changed.
  panel.frame();
  EXPECT_EQ(p.hueRed, 0);
  EXPECT_EQ(p.hueBlue, 16);
}

TEST(SaturationNote, ListsTheValuesThatAreNotOne) {
  core::PaletteSettings p;
  EXPECT_EQ(saturation_note(p), "");
  p.saturate = 1.2;
  // A factor is shown as its distance from 1 in percent, so 0.85 reads as minus 15%. The sign is
  // the Unicode minus and not a hyphen.
  p.satRed = 0.85;
  p.satMagenta = 1.5;
  EXPECT_EQ(saturation_note(p),
            "all +20%, red \xE2\x88\x92"
            "15%, magenta +50%");
}

}  // namespace
}  // namespace vantolin::ui
