// Tests of the texture view's arithmetic (fit, zoom about the pointer, hovering, checkerboard
// limit, read-out) and of its reaction to the wheel and a double-click in a windowless context.
#include "vantolin-ui/widgets/texture_view.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/imgui_driver.h"

namespace vantolin::ui {
namespace {

TEST(TextureView, FitsTheContentWithTwentyPixelsToSpare) {
  struct Case {
    ImVec2 area;
    float cw, ch;
    float zoom;
    ImVec2 pan;
  };
  const Case cases[] = {
      {{552, 296}, 512, 256, 1.0f, {20, 20}},
      {{1064, 1000}, 512, 256, 2.0f, {20, 244}},
      {{4000, 3000}, 1, 1, 16.0f, {(4000 - 16) / 2.0f, (3000 - 16) / 2.0f}},        // never above 16
      {{60, 60}, 100000, 100000, 0.02f, {(60 - 2000) / 2.0f, (60 - 2000) / 2.0f}},  // nor below 0.02
      {{380, 440}, 340, 400, 1.0f, {20, 20}},  // a sheet with its strip: 300 + 40 wide, 400 high
  };
  for (const Case& c : cases) {
    TextureViewState state;
    fit_view(state, c.area, c.cw, c.ch);
    EXPECT_FLOAT_EQ(state.zoom, c.zoom) << c.area.x;
    EXPECT_FLOAT_EQ(state.pan.x, c.pan.x) << c.area.x;
    EXPECT_FLOAT_EQ(state.pan.y, c.pan.y) << c.area.x;
    EXPECT_FALSE(state.refit);
  }
  TextureViewState kept;
  kept.zoom = 3;
  kept.refit = false;
  fit_view(kept, {552, 296}, 512, 256);
  EXPECT_EQ(kept.zoom, 3);  // no fit unless asked
  kept.refit = true;
  fit_view(kept, {1, 296}, 512, 256);
  EXPECT_TRUE(kept.refit);  // an area one pixel wide waits for a real one
}

TEST(TextureView, ZoomKeepsTheTexelUnderThePointerAndStaysInRange) {
  EXPECT_NEAR(scroll_zoom_factor(50), 1.162, 0.001);
  TextureViewState state;
  state.zoom = 2;
  state.pan = {10, 30};
  const ImVec2 pointer(110, 80);
  const float texel_x = (pointer.x - state.pan.x) / state.zoom, texel_y = (pointer.y - state.pan.y) / state.zoom;
  zoom_view(state, scroll_zoom_factor(50), pointer);
  EXPECT_NEAR(state.zoom, 2 * 1.162, 0.002);
  EXPECT_NEAR((pointer.x - state.pan.x) / state.zoom, texel_x, 1e-4);
  EXPECT_NEAR((pointer.y - state.pan.y) / state.zoom, texel_y, 1e-4);
  zoom_view(state, 1000, pointer);
  EXPECT_FLOAT_EQ(state.zoom, 64);
  zoom_view(state, 1e-6f, pointer);
  EXPECT_FLOAT_EQ(state.zoom, 0.02f);
}

TEST(TextureView, TheLaterOfOverlappingOutlinesIsHovered) {
  const std::vector<ViewOutline> outlines = {{0, 0, 20, 20, "a"}, {10, 10, 20, 20, "b"}, {100, 0, 5, 5, "c"}};
  const ImVec2 origin(50, 50);
  EXPECT_EQ(hovered_outline(outlines, origin, 2, 0, {50 + 30, 50 + 30}), 1u);  // texel (15, 15): both
  EXPECT_EQ(hovered_outline(outlines, origin, 2, 0, {50 + 10, 50 + 10}), 0u);
  EXPECT_EQ(hovered_outline(outlines, origin, 2, 0, {50 + 150, 50 + 150}), std::nullopt);
  // Strip outlines are moved right by the strip's offset.
  EXPECT_EQ(hovered_outline(outlines, origin, 1, 300, {50 + 302, 50 + 2}), 0u);
  EXPECT_EQ(hovered_outline(outlines, origin, 1, 300, {50 + 2, 50 + 2}), std::nullopt);
  EXPECT_EQ(view_info_text(1.5f, 512, 256, &outlines[1], nullptr), "150%  512×256   b — 20×20 at 10,10");
  const ViewOutline strip{0, 0, 4, 4, "x — over budget"};
  EXPECT_EQ(view_info_text(0.25f, 8, 8, nullptr, &strip), "25%  8×8   x — over budget");
}

TEST(TextureView, CheckerboardOnlyWhileAtMost39999CellsShow) {
  // 200 × 200 cells of 8 pixels: 40000, one too many; one row fewer fits.
  EXPECT_EQ(visible_checker_cells({0, 0}, {1600, 1600}, {0, 0}, {1600, 1600}).count(), 40000u);
  EXPECT_EQ(visible_checker_cells({0, 0}, {1600, 1592}, {0, 0}, {1600, 1600}).count(), 39800u);
  // Only the part inside the clip counts, cells counted from the image's corner.
  const CheckerCells cut = visible_checker_cells({-100, -4}, {100000, 100000}, {0, 0}, {80, 40});
  EXPECT_EQ(cut.first_column, 12);
  EXPECT_EQ(cut.end_column, 23);
  EXPECT_EQ(cut.first_row, 0);
  EXPECT_EQ(cut.end_row, 6);
  EXPECT_EQ(visible_checker_cells({100, 100}, {200, 200}, {0, 0}, {50, 50}).count(), 0u);
}

class TextureViewWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::create_headless_imgui(ImVec2(800, 600)); }
  void TearDown() override { ImGui::DestroyContext(); }
  testing::UiDriver view() {
    return testing::UiDriver([this] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(552, 296));
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
      ImGui::Begin("view", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      ImGui::PopStyleVar();
      show_texture_view(state, ViewImage{{}, 512, 256}, {}, true, "", nullptr);
      ImGui::End();
    });
  }
  TextureViewState state;
};

TEST_F(TextureViewWindowTest, TheWheelZoomsAboutThePointerAndADoubleClickFitsAgain) {
  testing::UiDriver ui = view();
  ui.move_to(ImVec2(276, 148));
  ui.frame();
  ui.frame();
  EXPECT_FLOAT_EQ(state.zoom, 1);
  EXPECT_FLOAT_EQ(state.pan.x, 20);
  ImGui::GetIO().MouseWheel = 1;
  ui.frame();
  ImGui::GetIO().MouseWheel = 0;
  EXPECT_NEAR(state.zoom, 1.162, 0.001);
  EXPECT_NEAR((276 - state.pan.x) / state.zoom, 256, 0.01);  // the centre texel stays put
  ImGuiIO& io = ImGui::GetIO();
  for (int i = 0; i < 2; ++i) {
    io.MouseDown[0] = true;
    ui.frame();
    io.MouseDown[0] = false;
    ui.frame();
  }
  ui.frame();
  EXPECT_FLOAT_EQ(state.zoom, 1);
  EXPECT_FLOAT_EQ(state.pan.y, 20);
}

// The label boxes drawn over the over-budget strip: the rectangles filled in their backing colour.
std::vector<std::pair<ImVec2, ImVec2>> strip_label_boxes() {
  const ImDrawList* list = ImGui::FindWindowByName("view")->DrawList;
  std::vector<std::pair<ImVec2, ImVec2>> boxes;
  const ImU32 backing = IM_COL32(11, 12, 15, 220);
  for (int i = 0; i + 3 < list->VtxBuffer.Size; ++i) {
    if (list->VtxBuffer[i].col != backing) continue;
    const ImVec2 a = list->VtxBuffer[i].pos, c = list->VtxBuffer[i + 2].pos;
    boxes.push_back({ImVec2(std::min(a.x, c.x), std::min(a.y, c.y)), ImVec2(std::max(a.x, c.x), std::max(a.y, c.y))});
    i += 3;
  }
  return boxes;
}

TEST_F(TextureViewWindowTest, LabelsOfSpritesCloserThanALabelIsTallAreNotDrawnOverOneAnother) {
  // Five strips 24 texels high, 4 apart, beside a 1500-texel sheet: about 3 pixels each on screen.
  ViewOverflow strip{std::nullopt, 1593, 2260, 136, {}};
  for (std::uint32_t i = 0; i < 5; ++i)
    strip.outlines.push_back({0, i * 28, 2100 + 40 * i, 24, "long_" + std::to_string(i) + " \xE2\x80\x94 over budget"});
  testing::UiDriver ui([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(552, 296));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("view", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar();
    show_texture_view(state, ViewImage{{}, 1500, 1500}, {}, true, "", &strip);
    ImGui::End();
  });
  const auto overlap = [](const std::pair<ImVec2, ImVec2>& a, const std::pair<ImVec2, ImVec2>& b) {
    return a.first.x < b.second.x && b.first.x < a.second.x && a.first.y < b.second.y && b.first.y < a.second.y;
  };
  const auto apart = [&](const std::vector<std::pair<ImVec2, ImVec2>>& boxes) {
    for (std::size_t i = 0; i < boxes.size(); ++i)
      for (std::size_t j = i + 1; j < boxes.size(); ++j)
        if (overlap(boxes[i], boxes[j])) return false;
    return true;
  };
  ui.move_to(ImVec2(-10, -10));
  ui.frame();
  ui.frame();
  ASSERT_LT(state.zoom * 28, ImGui::GetFontSize()) << "the sprites sit closer than a label is tall";
  std::vector<std::pair<ImVec2, ImVec2>> boxes = strip_label_boxes();
  EXPECT_FALSE(boxes.empty());
  EXPECT_LT(boxes.size(), 5u);
  EXPECT_TRUE(apart(boxes));
  // The sprite under the pointer keeps its label, at its own corner.
  const ImVec2 corner(state.pan.x + 1593 * state.zoom, state.pan.y + 2 * 28 * state.zoom);
  ui.move_to(ImVec2(corner.x + 50, corner.y + 12 * state.zoom));
  ui.frame();
  boxes = strip_label_boxes();
  EXPECT_TRUE(apart(boxes));
  EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const auto& box) {
    return std::abs(box.first.x - corner.x) < 0.5f && std::abs(box.first.y - corner.y) < 0.5f;
  }));
  // Zoomed in until each sprite is taller than its label, every one is named.
  state.zoom = 2;
  ui.frame();
  EXPECT_EQ(strip_label_boxes().size(), 5u);
}

}  // namespace
}  // namespace vantolin::ui
