// Tests of the frames the window loop draws after an input: until Dear ImGui has settled it, and
// none while nothing happens.
#include "vantolin-ui/input/frame_pacing.h"

#include <functional>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "vantolin-ui/tests/headless_imgui.h"

namespace vantolin::ui {
namespace {

class FramePacingTest : public ::testing::Test {
 protected:
  FramePacingTest() { testing::create_headless_imgui(ImVec2(800, 600)); }
  ~FramePacingTest() override { ImGui::DestroyContext(); }

  // A menu button that opens a popup, and a combo box, as the top bar has them.
  void draw() {
    popup_shown = combo_shown = false;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("Bar", nullptr, ImGuiWindowFlags_NoDecoration);
    if (ImGui::Button("Profiles")) ImGui::OpenPopup("profiles");
    button = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (ImGui::BeginPopup("profiles")) {
      ImGui::TextUnformatted("Default");
      popup_shown = !ImGui::GetCurrentWindowRead()->Hidden;
      ImGui::EndPopup();
    }
    ImGui::SetNextItemWidth(120);
    if (ImGui::BeginCombo("##kind", "PNG")) {
      ImGui::Selectable("TGA");
      combo_shown = !ImGui::GetCurrentWindowRead()->Hidden;
      ImGui::EndCombo();
    }
    combo = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (never_settles) ImGui::SetWindowSize(ImVec2(0, 0));  // fits itself again every frame
    ImGui::End();
  }

  void frame() {
    ImGui::NewFrame();
    draw();
    ImGui::Render();
  }

  // The loop after one event: the frame it wakes for, then every frame drawn without waiting.
  // `input` sets what the platform reports before each of them. The frames drawn.
  int after_an_event(const std::function<void(int)>& input = [](int) {}) {
    pacer.woken();
    int frames = 0;
    while (frames < 200) {
      input(frames);
      frame();
      pacer.drawn(imgui_work_pending());
      ++frames;
      if (pacer.may_wait()) break;
      pacer.polled();
    }
    return frames;
  }

  // Pressed and released between two frames: the backend reports the press in one frame, the
  // release in the next.
  int click_within_one_frame(ImVec2 at) {
    return after_an_event([&](int frame) {
      ImGui::GetIO().MousePos = at;
      ImGui::GetIO().MouseDown[0] = frame == 0;
    });
  }

  // Startup frames, then the pointer brought to rest at `at`.
  void settle_at(ImVec2 at) {
    while (!pacer.may_wait()) {
      pacer.polled();
      frame();
      pacer.drawn(imgui_work_pending());
    }
    after_an_event([&](int) { ImGui::GetIO().MousePos = at; });
  }

  FramePacer pacer;
  ImRect button, combo;
  bool popup_shown = false, combo_shown = false, never_settles = false;
};

TEST_F(FramePacingTest, AClickWithinOneFrameOpensItsPopupBeforeTheLoopSleeps) {
  settle_at(ImVec2(0, 0));
  ASSERT_GT(button.GetWidth(), 0);
  settle_at(button.GetCenter());
  const int frames = click_within_one_frame(button.GetCenter());
  EXPECT_TRUE(popup_shown) << "after " << frames << " frames";
  EXPECT_GT(frames, 2) << "Dear ImGui needs more than the woken frame and one after it";
  EXPECT_TRUE(pacer.may_wait());

  // The popup closes on a click outside; then the combo box opens the same way.
  click_within_one_frame(ImVec2(600, 500));
  EXPECT_FALSE(popup_shown);
  settle_at(combo.GetCenter());
  click_within_one_frame(combo.GetCenter());
  EXPECT_TRUE(combo_shown);
}

TEST_F(FramePacingTest, NothingPendingMeansTwoFramesAfterAWakeAndNoneAfterThat) {
  settle_at(ImVec2(600, 500));
  EXPECT_TRUE(pacer.may_wait()) << "idle: the loop sleeps until an event";
  EXPECT_FALSE(imgui_work_pending());
  // A wake with nothing new (a worker's repaint) draws the frame and one more.
  EXPECT_EQ(after_an_event(), 2);
  EXPECT_FALSE(imgui_work_pending());
}

TEST_F(FramePacingTest, AWindowThatNeverSettlesCannotKeepTheLoopAwake) {
  settle_at(ImVec2(600, 500));
  never_settles = true;
  const int frames = after_an_event();
  EXPECT_TRUE(imgui_work_pending());
  EXPECT_LE(frames, FramePacer::kMostSettlingFrames + 2);
  EXPECT_TRUE(pacer.may_wait());
}

}  // namespace
}  // namespace vantolin::ui
