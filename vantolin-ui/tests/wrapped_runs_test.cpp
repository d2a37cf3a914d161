// Tests of runs of text wrapped as one paragraph: where lines break, and what each line holds.
#include "vantolin-ui/widgets/wrapped_runs.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/imgui_driver.h"
#include "vantolin-ui/widgets/fonts.h"

namespace vantolin::ui {
namespace {

// Each byte one unit wide; the lines written out with "|" between them.
std::string wrapped(const std::vector<std::string_view>& texts, float width) {
  const std::vector<PlacedRun> placed = wrap_runs(
      texts, [](std::size_t, std::string_view text) { return float(text.size()); }, width);
  std::string out;
  std::size_t line = 0;
  float x = 0;
  for (const PlacedRun& p : placed) {
    if (p.line != line) {
      EXPECT_EQ(p.line, line + 1) << "no empty line";
      out += "|";
      line = p.line;
      x = 0;
    }
    EXPECT_EQ(p.x, x) << "stretches follow on without a gap";
    const std::string_view piece = texts[p.run].substr(p.begin, p.end - p.begin);
    out += piece;
    x += float(piece.size());
    EXPECT_LE(x, width) << out;
  }
  return out;
}

// The lowest and highest y of what the window drew in this colour.
std::pair<float, float> extent_of(const char* window_name, ImU32 colour) {
  float low = FLT_MAX, high = -FLT_MAX;
  for (const ImDrawVert& v : ImGui::FindWindowByName(window_name)->DrawList->VtxBuffer) {
    if (v.col != colour) continue;
    low = std::min(low, v.pos.y);
    high = std::max(high, v.pos.y);
  }
  return {low, high};
}

TEST(WrapRuns, LinesBreakAtSpacesAcrossRuns) {
  const struct {
    const char* what;
    std::vector<std::string_view> runs;
    float width;
    std::string lines;
  } cases[] = {
      {"fits", {"Editing ", "rigged.glb", "'s textures"}, 40, "Editing rigged.glb's textures"},
      {"spaces at a break are left out", {"aaa bbb  ccc"}, 8, "aaa bbb|ccc"},
      {"a break between runs", {"aaa ", "bbb"}, 5, "aaa|bbb"},
      {"a word split over runs stays whole",
       {"Editing ", "rigged.glb", "'s textures"},
       14,
       "Editing|rigged.glb's|textures"},
      {"a word wider than a line is broken", {"ab ", "cdefghij"}, 3, "ab|cde|fgh|ij"},
      {"a character stays whole", {"\xC3\xA9\xC3\xA9\xC3\xA9"}, 3, "\xC3\xA9|\xC3\xA9|\xC3\xA9"},
      {"leading spaces stay", {"  a"}, 9, "  a"},
      {"empty runs", {"", "a", ""}, 9, "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(wrapped(c.runs, c.width), c.lines) << c.what;
}

TEST(WrapRuns, StretchesOfOneRunOnALineAreOne) {
  const std::vector<std::string_view> runs{"one two ", "three", " four five"};
  const std::vector<PlacedRun> placed = wrap_runs(
      runs, [](std::size_t, std::string_view text) { return float(text.size()); }, 14);
  const std::vector<PlacedRun> expected{
      {0, 0, 0, 8, 0},   // "one two "
      {0, 1, 0, 5, 8},   // "three"
      {1, 2, 1, 10, 0},  // "four five", the space before it left at the break
  };
  EXPECT_EQ(placed, expected);
}

// Drawn in a window of the program's fonts: the lines one font height apart on one baseline, none
// past the window's edge, and the cursor under the last.
TEST(DrawWrappedRuns, LinesStackAFontHeightApartInsideTheRegion) {
  testing::create_headless_imgui(ImVec2(400, 300));
  testing::use_app_fonts();
  ImFont* mono = app_font(FontFace::Mono, 11.5f);
  ImFont* bold = app_font(FontFace::Bold, kBodyFontSize);
  const StyledRun runs[] = {{"1.000 1.000 1.000 ", mono, ImVec4(1, 1, 1, 1)}, {"Skin", bold, ImVec4(1, 1, 1, 1)}};
  float top = 0, after = 0;
  testing::UiDriver ui([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(100, 200));
    ImGui::Begin("runs", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    top = ImGui::GetCursorScreenPos().y;
    draw_wrapped_runs(runs);
    after = ImGui::GetCursorScreenPos().y;
    ImGui::End();
  });
  ui.frame();
  ui.frame();
  EXPECT_LE(testing::reach_past_edge("runs"), 0.5f);
  // "1.000 1.000" | "1.000 Skin": the two lines' glyphs more than a line apart.
  const auto [low, high] = extent_of("runs", IM_COL32_WHITE);
  EXPECT_GE(high - low, mono->FontSize);
  EXPECT_NEAR(after, top + mono->FontSize + bold->FontSize + ImGui::GetStyle().ItemSpacing.y, 1);
  ImGui::DestroyContext();
}

// After a framed widget on the same row, the runs sit on its text's baseline, all of the line alike.
TEST(DrawWrappedRuns, BesideAFramedWidgetTheFirstLineTakesItsBaseline) {
  testing::create_headless_imgui(ImVec2(400, 300));
  testing::use_app_fonts();
  ImFont* mono = app_font(FontFace::Mono, 11.5f);
  const StyledRun runs[] = {{"1.000 ", mono, ImVec4(1, 0, 0, 1)}, {"1.000 1.000", mono, ImVec4(1, 0, 0, 1)}};
  float row = 0;
  testing::UiDriver ui([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("runs", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    row = ImGui::GetCursorScreenPos().y;
    ImGui::Button("swatch");
    ImGui::SameLine();
    draw_wrapped_runs(runs);
    ImGui::End();
  });
  ui.frame();
  ui.frame();
  // One line, lowered as the button's label is: the runs' glyphs within the frame's height.
  const auto [low, high] = extent_of("runs", IM_COL32(255, 0, 0, 255));
  EXPECT_LE(high - low, mono->FontSize + 1);
  EXPECT_GE(low, row + ImGui::GetStyle().FramePadding.y - 1);
  EXPECT_LE(high, row + ImGui::GetFrameHeight());
  ImGui::DestroyContext();
}

}  // namespace
}  // namespace vantolin::ui
