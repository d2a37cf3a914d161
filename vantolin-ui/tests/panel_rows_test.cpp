// Tests of the panel rows drawn in a windowless Dear ImGui context, driven by pointer and keys.
#include "vantolin-ui/panels/rows.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/imgui_driver.h"

namespace vantolin::ui {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kWindow = "rows";

class PanelRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::create_headless_imgui(ImVec2(800.0f, 600.0f));
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Enter] = 10;
    io.KeyMap[ImGuiKey_Backspace] = 11;
  }
  void TearDown() override { ImGui::DestroyContext(); }

  // Draws `rows` in a plain window at the top left; each frame records the last item's rectangle.
  testing::UiDriver driver(std::function<void()> rows, float width = 400) {
    return testing::UiDriver([this, width, rows = std::move(rows)] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(width, 500));
      ImGui::Begin(kWindow, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      {
        testing::TextLog log(sink_);
        rows();
        last_min = ImGui::GetItemRectMin();
        last_max = ImGui::GetItemRectMax();
      }
      ImGui::End();
    });
  }

  // One frame; the texts the rows drew, without the log's marks around framed texts.
  std::string texts(testing::UiDriver& ui) {
    std::string text;
    sink_ = &text;
    ui.frame();
    sink_ = nullptr;
    for (const char* mark : {"{ ", " }", "[ ", " ]"})
      for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) text.erase(at, 2);
    return text;
  }

  ImVec2 last_min, last_max;

 private:
  std::string* sink_ = nullptr;
};

TEST_F(PanelRowsTest, PercentReadOutsRoundHalvesUp) {
  double value = 0.456;
  double signed_value = -0.125;
  auto ui = driver([&] {
    unit_slider_row("Strength", value, 2.0, 0.01);
    signed_unit_slider_row("Brightness", signed_value, HintPair{"darker", "brighter"});
  });
  EXPECT_THAT(texts(ui), HasSubstr("Strength 46%"));
  value = 0.125;
  EXPECT_THAT(texts(ui), HasSubstr("Strength 13%"));
  value = 2;
  const std::string text = texts(ui);
  EXPECT_THAT(text, HasSubstr("Strength 200%"));
  EXPECT_THAT(text, HasSubstr("Brightness \xE2\x88\x92"
                              "12%"));
  EXPECT_THAT(text, HasSubstr("darker brighter"));
}

// Slides the last slider drawn to the far left or right end of its track.
void slide_to_end(testing::UiDriver& ui, ImVec2 min, ImVec2 max, bool right) {
  ImGuiIO& io = ImGui::GetIO();
  const float y = (min.y + max.y) * 0.5f;
  ui.move_to(ImVec2(right ? max.x - 1 : min.x + 1, y));
  ui.frame();
  io.MouseDown[0] = true;
  ui.frame();
  ui.move_to(ImVec2(right ? max.x + 50 : min.x - 50, y));
  ui.frame();
  io.MouseDown[0] = false;
  ui.frame();
}

TEST_F(PanelRowsTest, AUnitSliderStoresOnlyWhatTheStepRoundingChanges) {
  double value = 0.004;
  int stored = 0;
  auto ui = driver([&] { stored += unit_slider_row("Strength", value, 1.0, 0.01) ? 1 : 0; });
  ui.frame();
  ui.frame();
  EXPECT_EQ(value, 0.004);
  // Slid to 0: both round to 0 at this step, so nothing is stored.
  slide_to_end(ui, last_min, last_max, false);
  EXPECT_EQ(value, 0.004);
  EXPECT_EQ(stored, 0);
  slide_to_end(ui, last_min, last_max, true);
  EXPECT_EQ(value, 1.0);
  EXPECT_EQ(stored, 1);

  value = 0.0;
  ui.frame();
  EXPECT_EQ(stored, 1);  // a value on a step is left alone
}

TEST_F(PanelRowsTest, AValueOutsideTheRangeIsClampedWhenDrawn) {
  double unit = 1.5;
  double signed_value = std::numeric_limits<double>::quiet_NaN();
  double drag = 300;
  bool unit_stored = false;
  bool drag_changed = false;
  auto ui = driver([&] {
    unit_stored = unit_slider_row("Strength", unit, 1.0, 0.01) || unit_stored;
    signed_unit_slider_row("Contrast", signed_value);
    drag_changed = labelled_drag_f64("Angle", drag, 1, 180, 1) || drag_changed;
  });
  const std::string first = texts(ui);
  EXPECT_THAT(first, HasSubstr("Strength 150%"));  // the header still shows the old value
  EXPECT_EQ(unit, 1.0);
  EXPECT_TRUE(unit_stored);
  EXPECT_EQ(signed_value, -1.0);
  EXPECT_EQ(drag, 180.0);
  EXPECT_TRUE(drag_changed);
}

TEST_F(PanelRowsTest, ALabelledSliderStoresTheStepsDecimalsOnly) {
  double error = 0.05;
  double level = 5;
  auto ui = driver([&] { labelled_drag_f64("Max error 0.05", error, 0.001, 0.2, 0.001); });
  ui.frame();
  // Pressing somewhere inside the track: whatever the slider makes of it is stored with 3 decimals.
  const float y = (last_min.y + last_max.y) * 0.5f;
  for (const float share : {0.137f, 0.5f, 0.81f}) {
    ui.click_at(ImVec2(last_min.x + (last_max.x - last_min.x) * share, y));
    const double thousandths = error * 1000;
    EXPECT_EQ(error, std::stod(std::to_string(std::lround(thousandths)) + "e-3")) << error;
    EXPECT_GE(error, 0.001);
    EXPECT_LE(error, 0.2);
  }
  auto whole = driver([&] { labelled_drag_f64("Compression level 5", level, 0, 10, 1); });
  whole.frame();
  whole.click_at(ImVec2(last_min.x + (last_max.x - last_min.x) * 0.33f, (last_min.y + last_max.y) * 0.5f));
  EXPECT_EQ(level, std::round(level));
  EXPECT_NE(level, 5.0);
}

TEST_F(PanelRowsTest, ALabelThatShowsTheValueKeepsTheDragGoing) {
  double angle = 10;
  auto ui = driver([&] { labelled_drag_f64("Angle " + std::to_string(int(angle)) + "°##angle", angle, 1, 180, 1); });
  const std::string shown = texts(ui);
  EXPECT_THAT(shown, HasSubstr("Angle 10°"));
  EXPECT_THAT(shown, Not(HasSubstr("##angle")));
  // Held down and moved over several frames: every move reaches the slider, although the label
  // changes with each one.
  ImGuiIO& io = ImGui::GetIO();
  const float y = (last_min.y + last_max.y) * 0.5f;
  const auto at = [&](float share) { return ImVec2(last_min.x + (last_max.x - last_min.x) * share, y); };
  ui.move_to(at(0.1f));
  ui.frame();
  io.MouseDown[0] = true;
  ui.frame();
  const double pressed = angle;
  for (const float share : {0.3f, 0.6f, 0.9f}) {
    ui.move_to(at(share));
    ui.frame();
  }
  io.MouseDown[0] = false;
  ui.frame();
  EXPECT_GT(angle, pressed + 100);
  EXPECT_THAT(texts(ui), HasSubstr("Angle " + std::to_string(int(angle)) + "°"));
}

TEST_F(PanelRowsTest, NumberFieldsReadWhatWasTypedWhenTheyLoseTheFocus) {
  double value = 40;
  int stored = 0;
  auto ui = driver([&] { stored += number_field("size", value, 0, 100) ? 1 : 0; });
  ui.frame();
  const ImVec2 field((last_min.x + last_max.x) * 0.5f, (last_min.y + last_max.y) * 0.5f);
  struct Case {
    const char* typed;
    double value;
    int stored;
  };
  const Case cases[] = {
      {" 250 ", 100, 1},  // trimmed, clamped to the maximum
      {"abc", 100, 0},    // not a number: the value stays
      {"NaN", 100, 0},    // refused
      {"-inf", 0, 1},     // an infinity clamps to the bounds
      {"\xE2\x80\x83"
       "7.5",
       7.5, 1},         // Unicode white space trims too
      {"7.5", 7.5, 0},  // the same value is not stored again
  };
  for (const Case& c : cases) {
    stored = 0;
    ui.click_at(field);
    // Select what the field shows and type over it; while focused, the value does not change.
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_A] = 12;
    ui.press_key(12, true);
    ui.type(c.typed);
    ui.frame();
    EXPECT_EQ(stored, 0) << c.typed;
    ui.press_key(io.KeyMap[ImGuiKey_Enter]);
    EXPECT_EQ(value, c.value) << c.typed;
    EXPECT_EQ(stored, c.stored) << c.typed;
    // The kept text is dropped: the field shows the value again.
    const std::string shown = texts(ui);
    const std::string value_text = value == 0 ? "0" : value == 100 ? "100" : "7.5";
    EXPECT_THAT(shown, HasSubstr(value_text)) << c.typed;
    if (std::string(c.typed).find(value_text) == std::string::npos) {
      EXPECT_THAT(shown, Not(HasSubstr(c.typed)));
    }
  }

  // Clicking elsewhere also commits.
  ui.click_at(field);
  ui.press_key(12, true);
  ui.type("64");
  ui.click_at(ImVec2(300, 400));
  EXPECT_EQ(value, 64);
}

TEST_F(PanelRowsTest, CombosShowTheMatchingEntryAndStoreAPick) {
  const PresetChoice lobes[] = {{2, "a = 2"}, {3, "a = 3"}, {4, "a = 4"}};
  const Choice edges[] = {{0, "Clamp"}, {1, "Wrap (tiling)"}};
  double value = 5;
  std::uint8_t edge = 1;
  ImVec2 combo_min, combo_max;
  auto ui = driver([&] {
    choice_combo("resize-edge", edge, edges);
    preset_combo("resize-lobes", value, lobes, 3);
    combo_min = ImGui::GetItemRectMin();
    combo_max = ImGui::GetItemRectMax();
  });
  const std::string closed = texts(ui);
  EXPECT_THAT(closed, HasSubstr("Wrap (tiling)"));
  EXPECT_THAT(closed, Not(HasSubstr("a = ")));  // 5 matches no entry: the closed text is empty

  ui.click_at(ImVec2((combo_min.x + combo_max.x) * 0.5f, (combo_min.y + combo_max.y) * 0.5f));
  ASSERT_TRUE(ui.click("##Combo_00", testing::id_in_window_row("##Combo_00", 1, "a = 3")));
  EXPECT_EQ(value, 3);
  EXPECT_THAT(texts(ui), HasSubstr("a = 3"));
  EXPECT_EQ(ImGui::FindWindowByName("##Combo_00")->Active, false);  // a pick closes the list

  // Only the first n entries count, for the closed text and the list.
  value = 4;
  auto two = driver([&] { preset_combo("resize-lobes", value, lobes, 2); });
  EXPECT_THAT(texts(two), Not(HasSubstr("a = 4")));
}

TEST_F(PanelRowsTest, PresetButtonsStoreTheClickedValue) {
  const PresetButton sizes[] = {{"50%", 50},           {"25%", 25},           {"12.5%", 12.5},
                                {"512px", 1000000512}, {"256px", 1000000256}, {"128px", 1000000128}};
  double picked = -1;
  auto ui = driver([&] { preset_buttons(picked, sizes); });
  EXPECT_THAT(texts(ui), HasSubstr("50% 25% 12.5% 512px 256px 128px"));
  ASSERT_TRUE(ui.click(kWindow, testing::id_in_window_row(kWindow, 3, "512px")));
  EXPECT_EQ(picked, 1000000512);
  ASSERT_TRUE(ui.click(kWindow, testing::id_in_window_row(kWindow, 3, "512px")));  // again: still stored
  EXPECT_EQ(picked, 1000000512);
}

TEST_F(PanelRowsTest, TextRowsCheckboxesAndInspectorRows) {
  const TextRun runs[] = {{"Saved", false}, {"42%", true}};
  bool on = true;
  auto ui = driver([&] {
    section_heading("Palette");
    text_runs_line(runs);
    checkbox_with_note(on, "Linear-light", "off matches Affinity");
    checkbox_with_note(on, "Fast large downscale", "");
    info_row("Vertices", "12,345");
  });
  const std::string text = texts(ui);
  EXPECT_THAT(text, HasSubstr("Palette"));
  EXPECT_THAT(text, HasSubstr("Saved 42%"));
  EXPECT_THAT(text, HasSubstr("[x] Linear-light off matches Affinity"));
  EXPECT_THAT(text, HasSubstr("[x] Fast large downscale\n"));
  EXPECT_THAT(text, HasSubstr("Vertices"));
  ASSERT_TRUE(ui.click(kWindow, testing::id_in_window(kWindow, "Linear-light")));
  EXPECT_FALSE(on);
}

// How far the rows reached past the right edge of the window's work area in the last frame.
float overrun() {
  const ImGuiWindow* window = ImGui::FindWindowByName(kWindow);
  return window->DC.CursorMaxPos.x - window->WorkRect.Max.x;
}

TEST_F(PanelRowsTest, NotesAndHintsThatDoNotFitWrapInsideTheirPanel) {
  bool on = true;
  double value = 0.5;
  const HintPair hints{"softer, more banding", "sharper, noisier"};
  const auto rows = [&] {
    checkbox_with_note(on, "Link to Strength", "alpha follows colour");
    unit_slider_row("Strength", value, 1, 0.01, hints);
  };
  // Wide: the note beside its box, the hints on one line at either end.
  auto wide = driver(rows, 400);
  const std::string text = texts(wide);
  EXPECT_THAT(text, HasSubstr("[x] Link to Strength alpha follows colour\n"));
  EXPECT_THAT(text, HasSubstr("softer, more banding sharper, noisier"));
  EXPECT_LE(overrun(), 0.5f);
  // At the side panel's least width every word stays inside, the note under its label.
  auto narrow = driver(rows, 160);
  const std::string cut = texts(narrow);
  EXPECT_THAT(cut, HasSubstr("alpha follows colour"));
  EXPECT_THAT(cut, HasSubstr("sharper, noisier"));
  EXPECT_LE(overrun(), 0.5f);
  ASSERT_TRUE(narrow.click(kWindow, testing::id_in_window(kWindow, "Link to Strength")));
  EXPECT_FALSE(on) << "the box still answers";
}

TEST_F(PanelRowsTest, ASlidersValueIsWrittenBesideItsFrameWhereNoGrabCoversIt) {
  float value = 0;
  const float lowest = -10, highest = 10;
  auto ui = driver([&] {
    ImGui::TextUnformatted("Exposure");
    ImGui::SameLine();
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.1f EV", value);
    slider_with_readout("##exposure", ImGuiDataType_Float, &value, &lowest, &highest, shown, "-10.0 EV");
  });
  EXPECT_THAT(texts(ui), HasSubstr("Exposure 0.0 EV"));
  // The readout (the last item) stands at the row's right end, in the room kept for its widest text,
  // and the slider's frame ends before that room.
  const ImGuiWindow* window = ImGui::FindWindowByName(kWindow);
  const float room = ImGui::CalcTextSize("-10.0 EV").x;
  EXPECT_NEAR(last_max.x, window->WorkRect.Max.x, 0.5f);
  EXPECT_GE(last_min.x, window->WorkRect.Max.x - room - 0.5f);
  const ImGuiID slider = testing::id_in_window(kWindow, "##exposure");
  const std::optional<ImVec2> at = ui.locate(kWindow, slider);
  ASSERT_TRUE(at);
  EXPECT_LT(at->x, window->WorkRect.Max.x - room - ImGui::GetStyle().ItemSpacing.x);
  // It still drags the value, and the readout follows.
  ImGuiIO& io = ImGui::GetIO();
  io.MouseDown[0] = true;
  ui.frame();
  const float pressed = value;
  ui.move_to(ImVec2(at->x + 60, at->y));
  ui.frame();
  io.MouseDown[0] = false;
  ui.frame();
  EXPECT_GT(value, pressed);
  char shown[32];
  std::snprintf(shown, sizeof shown, "%.1f EV", value);
  EXPECT_THAT(texts(ui), HasSubstr(shown));
}

TEST_F(PanelRowsTest, RunsTouchAndLeaveFourPointsBelow) {
  const TextRun runs[] = {{"weak", false}, {"strong", true}};
  float start_x = 0, end_x = 0, after_y = 0;
  auto ui = driver([&] {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 4));
    ImGui::SetCursorPos(ImVec2(8, 100));
    start_x = ImGui::GetCursorScreenPos().x;
    text_runs_line(runs);
    end_x = ImGui::GetCurrentWindow()->DC.CursorMaxPos.x;
    after_y = ImGui::GetCursorScreenPos().y;
    ImGui::PopStyleVar();
  });
  ui.frame();
  // No gap between the runs (both faces are Dear ImGui's own font here).
  EXPECT_FLOAT_EQ(end_x, start_x + ImGui::CalcTextSize("weak").x + ImGui::CalcTextSize("strong").x);
  // The row, the usual item spacing, then 4 points.
  EXPECT_FLOAT_EQ(after_y, 100 + ImGui::GetFrameHeight() + 4 + 4);
}

TEST_F(PanelRowsTest, RunsWrapAsOneSentenceAtTheRegionsEdge) {
  const TextRun runs[] = {{"Editing ", false},
                          {"rigged.glb", true},
                          {"\xE2\x80\x99s textures \xE2\x80\x94 one set of settings for all of them. ", false},
                          {"Unchanged so far: export writes them back exactly as they are.", false}};
  float top = 0, after = 0, words = 0;
  auto ui = driver(
      [&] {
        top = ImGui::GetCursorScreenPos().y;
        text_runs_line(runs);
        after = ImGui::GetCursorScreenPos().y;
      },
      200);
  const std::string text = texts(ui);
  for (const TextRun& run : runs) words += ImGui::CalcTextSize(run.text.data(), run.text.data() + run.text.size()).x;
  EXPECT_THAT(text, HasSubstr("rigged.glb"));
  EXPECT_THAT(text, HasSubstr("are."));
  EXPECT_LE(overrun(), 0.5f);
  // As many lines as the words need at that width, give or take the last words of a line.
  const ImGuiWindow* window = ImGui::FindWindowByName(kWindow);
  const float lines = std::ceil(words / (window->WorkRect.Max.x - window->WorkRect.Min.x)) + 1;
  EXPECT_LE(after - top, lines * ImGui::GetTextLineHeight() + ImGui::GetFrameHeight() + 8 + 0.5f);
  EXPECT_GE(after - top, 3 * ImGui::GetTextLineHeight());
}

TEST_F(PanelRowsTest, SizedCellsReserveTheirWidthAndReportThePointer) {
  CellResponse left, right;
  int result = 0;
  ImVec2 label_min, label_max, next;
  auto ui = driver([&] {
    left = sized_cell(180, CellDirection::LeftToRight, [] { ImGui::TextUnformatted("Walk"); });
    ImGui::SameLine(0, 0);
    auto [value, response] = sized_cell(84, CellDirection::RightToLeft, [&] {
      ImGui::TextUnformatted("12");
      label_min = ImGui::GetItemRectMin();
      label_max = ImGui::GetItemRectMax();
      return 7;
    });
    result = value;
    right = response;
    ImGui::SameLine(0, 0);
    next = ImGui::GetCursorScreenPos();
  });
  ui.frame();
  ui.frame();  // a cell laid out right to left learns its contents' width from the frame before
  const float start = ImGui::GetStyle().WindowPadding.x;
  EXPECT_EQ(result, 7);
  EXPECT_FLOAT_EQ(next.x, start + 180 + 84);
  EXPECT_FLOAT_EQ(label_max.x, start + 180 + 84);
  EXPECT_NEAR((label_min.y + label_max.y) * 0.5f, ImGui::GetStyle().WindowPadding.y + 8, 0.5f);

  ui.move_to(ImVec2(start + 10, ImGui::GetStyle().WindowPadding.y + 8));
  ui.frame();
  EXPECT_TRUE(left.hovered);
  EXPECT_FALSE(right.hovered);
}

}  // namespace
}  // namespace vantolin::ui
