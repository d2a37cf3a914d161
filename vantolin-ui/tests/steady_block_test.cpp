// Tests of a side panel's steady blocks through the window's own frames: a note that comes or goes
// above the rows under the pointer leaves them where they are, in every frame.
#include "vantolin-ui/widgets/steady_block.h"

#include <map>
#include <string>

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "vantolin-ui/input/frame_pacing.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/imgui_driver.h"
#include "vantolin-ui/widgets/layout.h"

namespace vantolin::ui {
namespace {

// Draws a small scrolling panel in a headless ImGui context and compares where its rows land from
// frame to frame. draw() takes note, key and scroll_to as inputs and writes heading_y and row_y
// back, so a test changes an input, runs a frame and reads the positions of that frame. The
// pointer is aimed with those recorded positions, which is why a frame must have run first. Rows
// under the pointer have to stay put, while a pointer elsewhere or a new key lets the layout
// change at once.
constexpr const char* kNote =
    "A note of a few lines, as a panel shows above its rows until something is changed, and then no more.";

class SteadyBlocks : public ::testing::Test {
 protected:
  // The driver needs the context to exist, and the frames fill row_y and heading_y before a test
  // aims at them.
  void SetUp() override {
    context = testing::create_headless_imgui(ImVec2(600, 400));
    ui.emplace([this] { draw(); });
    ui->frame();
    ui->frame();
  }
  void TearDown() override { ImGui::DestroyContext(context); }

  // A 240-point panel: a heading, the note's block, then thirty rows of buttons.
  void draw() {
    begin_panel("##panel", PanelRect{ImVec2(0, 0), ImVec2(240, 300)}, ImVec2(0, 0));
    begin_side_scroll("##scroll");
    ImGui::TextUnformatted("Heading");
    heading_y = ImGui::GetItemRectMin().y;
    {
      // The block is opened in every frame, with or without the note, and its scope ends before
      // the first row is laid out.
      SteadyBlock block("##note", key);
      if (note) {
        ImGui::PushTextWrapPos(0);
        ImGui::TextUnformatted(kNote);
        ImGui::PopTextWrapPos();
      }
    }
    for (int i = 0; i < 30; ++i) {
      ImGui::Button(("row " + std::to_string(i)).c_str(), ImVec2(-1, 0));
      row_y[i] = ImGui::GetItemRectMin().y;
    }
    // SetScrollY acts on the current window, so it is called before the scroll region ends. ImGui
    // applies it when that window next begins, hence the second frame the tests run after setting
    // it.
    if (scroll_to) ImGui::SetScrollY(*scroll_to);
    scroll_to.reset();
    end_side_scroll();
    end_panel();
  }
  // The pointer on a row's middle, as of the last frame.
  void point_at_row(int i) { ui->move_to(ImVec2(120, row_y[i] + ImGui::GetFrameHeight() / 2)); }

  ImGuiContext* context = nullptr;
  std::optional<testing::UiDriver> ui;
  bool note = true;
  std::uint64_t key = 1;
  std::optional<float> scroll_to;
  float heading_y = 0;
  std::map<int, float> row_y;
};

TEST_F(SteadyBlocks, ANoteThatGoesKeepsItsRoomUntilThePointerLeavesThePanel) {
  point_at_row(3);
  ui->frame();
  const float row = row_y[3];
  note = false;
  // Several frames, since a row that jumps and comes back would pass a check of the last one only.
  for (int i = 0; i < 5; ++i) {
    ui->frame();
    EXPECT_EQ(row_y[3], row) << "frame " << i << ": the row moved under the pointer";
  }
  ui->move_to(ImVec2(400, 100));  // out of the panel
  ui->frame();
  EXPECT_LT(row_y[3], row - ImGui::GetTextLineHeight()) << "the room goes once the pointer is elsewhere";
}

TEST_F(SteadyBlocks, ANoteThatComesOrGoesInAScrolledPanelScrollsWithItInTheSameFrame) {
  note = false;
  scroll_to = 200;
  ui->frame();
  ui->frame();
  point_at_row(20);
  ui->frame();
  const float row = row_y[20];
  // Row 20 must still lie below the panel's top after the scroll, or the pointer would not be on
  // it.
  ASSERT_GT(row, 0);
  note = true;
  bool settling = false;
  for (int i = 0; i < 5; ++i) {
    ui->frame();
    // Gathered over the loop, as it is enough that one of the frames asks for another.
    settling = settling || imgui_work_pending();
    EXPECT_EQ(row_y[20], row) << "frame " << i << ": the row moved under the pointer";
  }
  EXPECT_TRUE(settling) << "the frame that takes the note's height is asked for";
  note = false;
  for (int i = 0; i < 5; ++i) {
    ui->frame();
    EXPECT_EQ(row_y[20], row) << "frame " << i << " without the note: the row moved under the pointer";
  }
  note = true;
  for (int i = 0; i < 3; ++i) ui->frame();
  // Scrolled back to the top, the note is there in full.
  scroll_to = 0;
  ui->frame();
  ui->frame();
  // Measured from the heading's top, so the distance includes the heading's own line as well as
  // the note.
  EXPECT_GT(row_y[0] - heading_y, 3 * ImGui::GetTextLineHeight());
}

TEST_F(SteadyBlocks, ABlockChangesAtOnceWhereNothingUnderThePointerMoves) {
  const struct {
    const char* what;
    bool pointer_above;
    bool new_key;
  } cases[] = {{"the pointer above the block", true, false}, {"another image shown", false, true}};
  for (const auto& c : cases) {
    note = true;
    key = 1;
    // Each case starts with the pointer outside the panel, so that the last case's pointer holds
    // nothing while the note and the key are put back.
    ui->move_to(ImVec2(400, 100));
    ui->frame();
    ui->frame();
    // Four points below the heading's top is on the heading, above the block.
    if (c.pointer_above) ui->move_to(ImVec2(120, heading_y + 4));
    else point_at_row(3);
    ui->frame();
    const float row = row_y[3];
    note = false;
    if (c.new_key) key = 2;
    // A single frame: the room must go in the very frame of the change.
    ui->frame();
    EXPECT_LT(row_y[3], row - ImGui::GetTextLineHeight()) << c.what;
  }
}

}  // namespace
}  // namespace vantolin::ui
