// Tests of the panel layout: top bars stack under each other, and the side panels' splitters
// drag their widths within 160 to 640 points.
#include "vantolin-ui/widgets/layout.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/imgui_driver.h"
#include "vantolin-ui/widgets/row_flow.h"

namespace vantolin::ui {
namespace {

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { context = testing::create_headless_imgui(ImVec2(1280, 800)); }
  void TearDown() override { ImGui::DestroyContext(context); }

  void body() {
    begin_top_panel("##one", 20, ImVec4(0, 0, 0, 1), ImVec2(10, 6));
    ImGui::TextUnformatted("one");
    end_top_panel();
    begin_top_panel("##two", 40, ImVec4(0, 0, 0, 1), ImVec2(10, 6));
    end_top_panel();
    area = work_area(100);
    layout = side_panels("##test", area);
    begin_panel("##left", layout.left, ImVec2(8, 8));
    end_panel();
    begin_panel("##right", layout.right, ImVec2(8, 8));
    end_panel();
    begin_panel("##centre", layout.centre, ImVec2(0, 0));
    end_panel();
    side_panel_splitters("##test", layout);
  }

  ImGuiContext* context = nullptr;
  PanelRect area;
  SidePanelLayout layout;
  testing::UiDriver ui{[this] { body(); }};
};

TEST_F(LayoutTest, TopBarsStackAndTheSidePanelsStartAt264Points) {
  ui.frame();
  ui.frame();
  const ImGuiWindow* one = ImGui::FindWindowByName("##one");
  const ImGuiWindow* two = ImGui::FindWindowByName("##two");
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(one->Pos.y, 0);
  EXPECT_EQ(two->Pos.y, one->Size.y);
  EXPECT_EQ(two->Size.y, 40);
  EXPECT_GE(one->Size.y, 20);
  EXPECT_EQ(area.min.y, one->Size.y + 40);
  EXPECT_EQ(area.max.y, 700);
  EXPECT_EQ(layout.left.width(), 264);
  EXPECT_EQ(layout.right.min.x, 1280 - 264);
  EXPECT_EQ(layout.centre.min.x, 264);
  EXPECT_EQ(layout.centre.max.x, 1280 - 264);
}

TEST_F(LayoutTest, InANarrowWindowTheSidePanelsNarrowBeforeTheCentreDoes) {
  struct Case {
    float width, left, right;
  };
  // Kept widths 264 and 264: the centre keeps 160 points while the panels can go down to 160 each,
  // and takes what is left below that.
  const Case cases[] = {{1280, 264, 264}, {688, 264, 264}, {600, 220, 220},
                        {560, 200, 200},  {400, 160, 160}, {200, 160, 40}};
  for (const Case& c : cases) {
    ImGui::NewFrame();
    const SidePanelLayout at = side_panels("##test", PanelRect{ImVec2(0, 0), ImVec2(c.width, 600)});
    ImGui::Render();
    EXPECT_EQ(at.left.width(), c.left) << c.width;
    EXPECT_EQ(at.right.width(), c.right) << c.width;
    EXPECT_EQ(at.centre.width(), c.width - c.left - c.right) << c.width;
  }
}

TEST_F(LayoutTest, SplittersDragTheWidthsWithinTheirRange) {
  ui.frame();
  ui.frame();
  const float y = (area.min.y + area.max.y) / 2;
  const auto drag = [&](float from, float to) {
    ImGuiIO& io = ImGui::GetIO();
    ui.move_to(ImVec2(from, y));
    ui.frame();
    io.MouseDown[0] = true;
    ui.frame();
    ui.move_to(ImVec2(to, y));
    ui.frame();
    io.MouseDown[0] = false;
    ui.frame();
    ui.frame();
  };
  drag(264, 300);
  EXPECT_EQ(layout.left.width(), 300);
  drag(300, 900);
  EXPECT_EQ(layout.left.width(), 640);
  drag(640, 20);
  EXPECT_EQ(layout.left.width(), 160);
  // The right panel grows leftwards.
  drag(1280 - 264, 1280 - 400);
  EXPECT_EQ(layout.right.width(), 400);
  EXPECT_EQ(layout.centre.max.x, 1280 - 400);
  EXPECT_EQ(layout.centre.min.x, 160);
}

// A bar whose contents wrap onto a second line in the frame they grow (a click that adds items)
// is laid out in that frame as in the next: its height, where its last item sits and whether it
// is drawn, and the area under it.
TEST(TopBarLayout, TheFrameItsContentsChangeIsLaidOutAsTheNext) {
  ImGuiContext* context = testing::create_headless_imgui(ImVec2(800, 600));
  int buttons = 3;
  struct Seen {
    float height = 0, area_top = 0, last_x = 0, last_y = 0;
    bool last_drawn = false;
    bool operator==(const Seen&) const = default;
  } seen;
  testing::UiDriver ui([&] {
    begin_top_panel("##bar", 20, ImVec4(0, 0, 0, 1), ImVec2(8, 4));
    RowFlow flow(ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x);
    for (int i = 0; i < buttons; ++i) {
      ImGui::PushID(i);
      flow.place(120);
      ImGui::Button("item", ImVec2(120, 0));
      ImGui::PopID();
    }
    seen.last_x = ImGui::GetItemRectMin().x;
    seen.last_y = ImGui::GetItemRectMin().y;
    seen.last_drawn = ImGui::IsItemVisible();
    end_top_panel();
    seen.height = ImGui::FindWindowByName("##bar")->Size.y;
    seen.area_top = work_area(0).min.y;
    begin_panel("##below", work_area(0), ImVec2(8, 8));
    end_panel();
  });
  struct Step {
    int buttons;
    int lines;
  };
  ui.frame();
  // Six fit on one 784-point line; nine take two; back to four, one.
  for (const Step step : {Step{3, 1}, Step{9, 2}, Step{4, 1}}) {
    buttons = step.buttons;
    ui.frame();
    const Seen first = seen;
    ui.frame();
    EXPECT_EQ(first, seen) << step.buttons << " items";
    EXPECT_TRUE(first.last_drawn) << step.buttons << " items";
    const float line = ImGui::GetFrameHeight();
    EXPECT_EQ(first.last_y, 4 + (step.lines - 1) * (line + ImGui::GetStyle().ItemSpacing.y)) << step.buttons;
    EXPECT_EQ(first.area_top, first.height);
  }
  ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace vantolin::ui
