// Tests of the Images settings rows as data, their value texts, and the common shapes drawn over
// a working copy.
#include "vantolin-ui/panels/setting_rows.h"

#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vantolin-ui/tests/panel_window.h"

namespace vantolin::ui {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::PanelWindow;

// Every row names a real field, its default is a new record's, and its numbers make sense.
TEST(SettingRowsTable, EveryRowMatchesTheRecordItEdits) {
  core::Settings defaults;
  std::set<std::string_view> keys;
  // One pass over the whole table, taking the checks of each row from the type of the field its
  // key resolves to and then from the row's shape.
  for (const SettingRow& row : setting_rows()) {
    SCOPED_TRACE(std::string(row.key));
    // A set insert reports false in second for a key already present, so a repeated row fails here
    // under its own trace.
    EXPECT_TRUE(keys.insert(row.key).second) << "drawn twice";
    const SettingField field = setting_field(defaults, row.key);
    // setting_field answers an unknown key with monostate. The assertion ends the test there,
    // because none of the branches below could judge such a row.
    ASSERT_FALSE(std::holds_alternative<std::monostate>(field));
    if (bool* const* b = std::get_if<bool*>(&field)) {
      // The variant holds a pointer into defaults and get_if points at that pointer, hence the two
      // dereferences.
      EXPECT_EQ(RowDefault(**b), row.default_value);
      EXPECT_EQ(row.shape, RowShape::Checkbox);
    } else if (std::uint8_t* const* byte = std::get_if<std::uint8_t*>(&field)) {
      EXPECT_EQ(RowDefault(**byte), row.default_value);
      // The shape is asserted before the loop because a byte field is checked against choices,
      // which must list the default for the combo to have an entry to show.
      ASSERT_EQ(row.shape, RowShape::Choice);
      bool listed = false;
      for (const Choice& c : row.choices) listed = listed || c.value == **byte;
      EXPECT_TRUE(listed);
    } else if (double* const* d = std::get_if<double*>(&field)) {
      EXPECT_EQ(RowDefault(**d), row.default_value);
      // A preset choice offers a fixed list in place of a range, so its default is looked up in
      // preset_choices and its minimum, maximum and step go unchecked.
      if (row.shape == RowShape::PresetChoice) {
        bool listed = false;
        for (const PresetChoice& c : row.preset_choices) listed = listed || c.value == **d;
        EXPECT_TRUE(listed);
      } else if (row.shape != RowShape::Special) {
        // A range of no width or a step of zero fails too. Special rows are excused from all of
        // these range checks.
        EXPECT_LT(row.minimum, row.maximum);
        EXPECT_GT(row.step, 0);
        // Drawing a slider stores the clamped value, so a default outside the range would be
        // altered merely by showing the panel.
        EXPECT_GE(**d, row.minimum);
        EXPECT_LE(**d, row.maximum);
        for (const PresetButton& p : row.presets) {
          // Each preset button must lie inside the range of the slider it belongs to; both ends
          // are allowed.
          EXPECT_GE(p.value, row.minimum);
          EXPECT_LE(p.value, row.maximum);
        }
      }
    } else if (std::string* const* text = std::get_if<std::string*>(&field)) {
      EXPECT_EQ(RowDefault(std::string_view(**text)), row.default_value);
    } else {
      // Only the string list is left for this branch. std::get throws std::bad_variant_access for
      // anything else, so a new field type needs a branch of its own above.
      EXPECT_TRUE(std::get<std::vector<std::string>*>(field)->empty());
      EXPECT_EQ(row.default_value, RowDefault(std::string_view()));
    }
  }
  // Sections in panel order, each row in its own.
  std::vector<std::string_view> sections;
  // A name is added only when it differs from the one before it, so a section whose rows are split
  // by another section appears twice and fails the exact list below.
  for (const SettingRow& row : setting_rows())
    if (sections.empty() || sections.back() != row.section) sections.push_back(row.section);
  EXPECT_THAT(sections,
              ::testing::ElementsAre("Resize", "Crop", "Adjust", "Colour", "Alpha", "Dither", "Channels", "Output"));
  // A key with a known section but no such field still resolves to monostate.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(setting_field(defaults, "resize.size")));
}

TEST(SettingRowsTable, RowsAreShownUnderTheirConditions) {
  core::Settings s;
  struct Case {
    const char* key;
    bool (*set)(core::Settings&);  // makes the condition hold; the record starts at the defaults
    bool bake_source;
    core::OutputFormat written;
  };
  // An empty brace in the last place gives the output format whose value is zero.
  const Case cases[] = {
      {"resize.blend", [](core::Settings& x) { return x.resize.enabled = true; }, false, {}},
      {"resize.cubicB",
       [](core::Settings& x) {
         x.resize.filter = core::ResizeFilter::Bicubic;
         return x.resize.enabled = true;
       },
       false,
       {}},
      {"adjust.aoDistance",
       [](core::Settings& x) {
         x.adjust.enabled = true;
         return x.adjust.ao = true;
       },
       true,
       {}},
      {"adjust.aoSamples",
       [](core::Settings& x) {
         x.adjust.enabled = true;
         x.adjust.zenith = true;  // the rays are the AO bake's alone
         return x.adjust.ao = true;
       },
       true,
       {}},
      {"alpha.threshold", [](core::Settings& x) { return (x.alpha.mode = core::AlphaMode::Binary), true; }, false, {}},
      {"dither.matrix",
       [](core::Settings& x) { return (x.dither.method = core::DitherMethod::Bayer), true; },
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const SettingRow* row = setting_row(c.key);
    ASSERT_NE(row, nullptr);
    // The condition is called through this pointer below, so a row without one has to stop the
    // test here.
    ASSERT_NE(row->shown, nullptr);
    core::Settings x;
    // The same scope values are used before and after set, so only the change to the record can
    // turn the answer. The two AO cases start hidden even though there is a source to bake on.
    EXPECT_FALSE(row->shown(RowScope{x, c.bake_source, false, c.written}));
    c.set(x);
    EXPECT_TRUE(row->shown(RowScope{x, c.bake_source, false, c.written}));
  }
  // The bake rows need geometry to bake on.
  s.adjust.enabled = s.adjust.ao = true;
  // Both adjust switches are on here, so the false bake source alone hides the row.
  EXPECT_FALSE(setting_row("adjust.aoStrength")->shown(RowScope{s, false}));
  // Lossless WebP hides the quality unless the smallest of both is kept.
  const SettingRow& quality = *setting_row("output.webpQuality");
  // The next checks build on one record: lossless off shows the quality, lossless on hides it, and
  // keeping the smallest shows it again with lossless still set. The order of the assignments
  // matters.
  EXPECT_TRUE(quality.shown(RowScope{s, false, false, core::OutputFormat::Webp}));
  s.output.webpLossless = true;
  EXPECT_FALSE(quality.shown(RowScope{s, false, false, core::OutputFormat::Webp}));
  s.output.webpSmallest = true;
  EXPECT_TRUE(quality.shown(RowScope{s, false, false, core::OutputFormat::Webp}));
  EXPECT_FALSE(setting_row("output.webpLossless")->shown(RowScope{s, false, false, core::OutputFormat::Webp}));
  // Output rows belong to the format being drawn.
  EXPECT_TRUE(setting_row("output.tgaRle")->shown(RowScope{s, false, false, core::OutputFormat::Tga}));
  // Same record as the line above; only the format in the scope differs.
  EXPECT_FALSE(setting_row("output.tgaRle")->shown(RowScope{s, false, false, core::OutputFormat::Png}));
  // The opacity weight is off for a lossy output.
  EXPECT_FALSE(setting_row("palette.alphaWeight")->shown(RowScope{s, false, true}));
  EXPECT_TRUE(setting_row("palette.alphaWeight")->shown(RowScope{s, false, false}));
}

TEST(SettingRowValueTexts, ReadAsThePanelWritesThem) {
  struct Case {
    const char* key;
    double value;
    const char* text;
  };
  // Some literals are cut after the minus sign because a hex escape takes every hex digit that
  // follows: \x92 directly before 25 would be read as one escape. Saturation factors read as the
  // distance from 1, so 1.5 gives +50%. The zenith reach reads as the angle whose cosine it is: 0
  // gives 90 degrees and -0.9 gives 154.
  const Case cases[] = {
      {"adjust.saturation", 1.0, "100%"},
      {"adjust.brightness", -0.25,
       "\xE2\x88\x92"
       "25%"},
      {"adjust.brightness", 0, "0%"},
      {"palette.saturate", 1.0, "0%"},
      {"palette.saturate", 1.5, "+50%"},
      {"palette.saturate", 0.5,
       "\xE2\x88\x92"
       "50%"},
      {"palette.satRed", 1.25, "+25%"},
      {"adjust.zenithReach", 1, "straight up"},
      {"adjust.zenithReach", 0, "90\xC2\xB0 from up"},
      {"adjust.zenithReach", -0.9, "154\xC2\xB0 from up"},
      {"adjust.aoDistance", 0.1, "10% of the model"},
      {"alpha.levels", 256, "full (256)"},
      {"alpha.levels", 255, "255"},
      {"palette.chromaBias", 0, "+0.0"},
      {"palette.chromaBias", -0.0, "+0.0"},
      {"palette.chromaBias", 1.25, "+1.2"},  // the binary value lies below the half
      {"palette.chromaBias", -1.5, "-1.5"},  // an ASCII hyphen
      {"palette.alphaWeight", 0.5, "0.5"},
      {"palette.size", 128, "128"},
      {"output.pngLevel", 9, "9"},
  };
  for (const Case& c : cases) {
    const SettingRow* row = setting_row(c.key);
    ASSERT_NE(row, nullptr) << c.key;
    EXPECT_EQ(value_text(row->text, c.value), c.text) << c.key << " " << c.value;
  }
  // This form takes a value that is already a percentage, so 62.5 is not multiplied by 100 as the
  // 1.0 of adjust.saturation is.
  EXPECT_EQ(value_text(ValueText::PercentOneDecimal, 62.5), "62.5%");
}

class SettingRowsDrawn : public ::testing::Test {
 protected:
  // The draw callbacks capture this record by reference, so a change made between frames shows in
  // the next one.
  core::Settings copy;
};

TEST_F(SettingRowsDrawn, ASliderOutsideItsRangeStoresTheClampedValueWhenDrawn) {
  copy.adjust.aoDistance = 0.6;
  std::string first;
  PanelWindow panel([&] { draw_setting_row("adjust.aoDistance", copy); });
  first = panel.texts();
  // The header text is written before the slider clamps, so this frame reads 60% although the
  // record holds 0.5 by its end.
  EXPECT_THAT(first, HasSubstr("Distance 60% of the model"));  // the header still shows the old value
  EXPECT_EQ(copy.adjust.aoDistance, 0.5);
  EXPECT_THAT(panel.texts(), HasSubstr("creases broad"));
}

TEST_F(SettingRowsDrawn, ASlideThatRoundsToTheStoredValueStoresNothing) {
  copy.adjust.brightness = 0.004;
  ImVec2 min, max;
  PanelWindow panel([&] { draw_setting_row("adjust.brightness", copy); });
  // A frame has to be drawn first: the window and the slider must exist before they can be looked
  // up.
  panel.frame();
  // The slider is the second item line; slide it to the middle (0) and then to the far right.
  const ImGuiWindow* window = ImGui::FindWindowByName(testing::kPanelWindow);
  // ImGui seeds each id with its parent's, so the chain runs from the window through the row key
  // and the label to the slider. It must match the nesting used when drawing, or locate finds
  // nothing.
  const ImGuiID slider =
      ImHashStr("##Brightness", 0, ImHashStr("Brightness", 0, ImHashStr("adjust.brightness", 0, window->ID)));
  const std::optional<ImVec2> at = panel.ui().locate(testing::kPanelWindow, slider);
  ASSERT_TRUE(at);
  min = ImVec2(window->Pos.x + ImGui::GetStyle().WindowPadding.x, at->y);
  max = ImVec2(window->Pos.x + window->Size.x - ImGui::GetStyle().WindowPadding.x, at->y);
  ImGuiIO& io = ImGui::GetIO();
  // The middle of the track stands for 0 because the range reaches equally far to both sides.
  panel.ui().move_to(ImVec2((min.x + max.x) * 0.5f, at->y));
  panel.frame();
  io.MouseDown[0] = true;
  panel.frame();
  panel.frame();
  io.MouseDown[0] = false;
  panel.frame();
  EXPECT_EQ(copy.adjust.brightness, 0.004);  // 0.00 and 0.004 both round to 0.00
  panel.ui().move_to(ImVec2(max.x - 1, at->y));
  panel.frame();
  io.MouseDown[0] = true;
  panel.frame();
  // Once pressed, the slider follows the mouse beyond its own edge. Ending 80 pixels outside gives
  // exactly the maximum, whatever the pixel rounding.
  panel.ui().move_to(ImVec2(max.x + 80, at->y));
  panel.frame();
  io.MouseDown[0] = false;
  panel.frame();
  EXPECT_EQ(copy.adjust.brightness, 1.0);
}

TEST_F(SettingRowsDrawn, PresetChoicesAndChoicesStoreOnlyANewPick) {
  copy.resize.lobes = 5;
  copy.resize.filter = core::ResizeFilter::Lanczos;
  PanelWindow panel([&] {
    draw_setting_row("resize.lobes", copy);
    draw_setting_row("resize.filter", copy);
  });
  const std::string closed = panel.texts();
  EXPECT_THAT(closed, HasSubstr("Lobes\n"));  // 5 matches no entry: the closed text is empty
  EXPECT_THAT(closed, Not(HasSubstr("a = ")));
  EXPECT_THAT(closed, HasSubstr("Lanczos"));

  ASSERT_TRUE(panel.click(PanelWindow::id({"resize.lobes", "##resize-lobes"})));
  // ImGui opens the list in a popup window of its own, named ##Combo_00 at the first level, so the
  // entry is sought there and not in the panel. The 1 is the entry's row in the list.
  ASSERT_TRUE(panel.click(testing::id_in_window_row("##Combo_00", 1, "a = 3"), "##Combo_00"));
  EXPECT_EQ(copy.resize.lobes, 3);
  EXPECT_THAT(panel.texts(), HasSubstr("a = 3"));

  // Choosing the entry already chosen stores nothing, even when the field was moved meanwhile.
  ASSERT_TRUE(panel.click(PanelWindow::id({"resize.filter", "##resize.filter"})));
  copy.resize.filter = core::ResizeFilter::Lanczos;
  // The whole record is compared afterwards, so a stray write to any other setting fails as well.
  const core::Settings before = copy;
  ASSERT_TRUE(panel.click(testing::id_in_window_row("##Combo_00", 3, "Lanczos"), "##Combo_00"));
  EXPECT_EQ(copy, before);
}

TEST_F(SettingRowsDrawn, CheckboxNotesShowWhileOffWhereTheTableSaysSo) {
  PanelWindow panel([&] {
    draw_setting_row("resize.enabled", copy);
    draw_setting_row("resize.linearLight", copy);
    draw_setting_row("adjust.aoSamples", copy);
  });
  std::string text = panel.texts();
  EXPECT_THAT(text, HasSubstr("Resize source size"));
  EXPECT_THAT(text, HasSubstr("Linear-light off matches Affinity"));
  EXPECT_THAT(text, HasSubstr("Rays per texel 32"));  // label and combo on one line
  copy.resize.enabled = true;
  copy.resize.linearLight = true;
  // Reading the texts again shows the new values: the resize note is gone once the box is ticked,
  // while the linear-light note stays in both states.
  text = panel.texts();
  EXPECT_THAT(text, Not(HasSubstr("source size")));
  EXPECT_THAT(text, HasSubstr("Linear-light off matches Affinity"));
}

}  // namespace
}  // namespace vantolin::ui
