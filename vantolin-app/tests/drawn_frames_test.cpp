// Which frames the window draws: only those whose pixels could differ from the last drawn one.
#include "vantolin-app/drawn_frames.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "vantolin-ui/tests/headless_imgui.h"

namespace vantolin::app {
namespace {

struct Step {
  const char* what;
  std::string text;  // the progress line shown
  int width = 1280;  // framebuffer
  std::uint64_t textures = 0;
  bool forced = false;
  bool paint_callback = false;  // a 3D view painting through the draw list
  bool drawn;
};

void nothing(const ImDrawList*, const ImDrawCmd*) {}

class DrawnFramesTest : public ::testing::Test {
 protected:
  void SetUp() override { context_ = ui::testing::create_headless_imgui(ImVec2(1280.0f, 800.0f)); }
  void TearDown() override { ImGui::DestroyContext(context_); }

  // One frame of a fixed window holding the text; its draw data.
  const ImDrawData& frame(const std::string& text, bool paint_callback) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::SetNextWindowSize(ImVec2(400, 200));
    ImGui::Begin("progress", nullptr, ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted(text.c_str());
    if (paint_callback) ImGui::GetWindowDrawList()->AddCallback(&nothing, nullptr);
    ImGui::End();
    ImGui::Render();
    return *ImGui::GetDrawData();
  }

  ImGuiContext* context_ = nullptr;
};

TEST_F(DrawnFramesTest, DrawsOnlyFramesThatCanChangeThePixels) {
  const std::vector<Step> steps = {
      {"the first frame", "Batch: 0 of 3 files", 1280, 0, false, false, true},
      {"the same progress", "Batch: 0 of 3 files", 1280, 0, false, false, false},
      {"still the same", "Batch: 0 of 3 files", 1280, 0, false, false, false},
      {"the progress moves", "Batch: 1 of 3 files", 1280, 0, false, false, true},
      {"a texture uploaded", "Batch: 1 of 3 files", 1280, 1, false, false, true},
      {"nothing new since", "Batch: 1 of 3 files", 1280, 1, false, false, false},
      {"the window resized", "Batch: 1 of 3 files", 1000, 1, false, false, true},
      {"a picture asked", "Batch: 1 of 3 files", 1000, 1, true, false, true},
      {"after the picture", "Batch: 1 of 3 files", 1000, 1, false, false, false},
      {"a 3D view paints", "Batch: 1 of 3 files", 1000, 1, false, true, true},
      {"it paints again", "Batch: 1 of 3 files", 1000, 1, false, true, true},
      {"the view gone", "Batch: 1 of 3 files", 1000, 1, false, false, true},
      {"settled once more", "Batch: 1 of 3 files", 1000, 1, false, false, false},
      {"back to an older text", "Batch: 0 of 3 files", 1000, 1, false, false, true},
  };
  // A new window settles in its first frames.
  for (int i = 0; i < 3; ++i) frame(steps[0].text, false);
  DrawnFrames frames;
  std::uint64_t drawn = 0;
  for (const Step& step : steps) {
    const ImDrawData& data = frame(step.text, step.paint_callback);
    EXPECT_EQ(frames.must_draw(data, step.width, 800, step.textures, step.forced), step.drawn) << step.what;
    drawn += step.drawn ? 1 : 0;
  }
  EXPECT_EQ(frames.drawn(), drawn);
  EXPECT_EQ(frames.skipped(), steps.size() - drawn);
}

}  // namespace
}  // namespace vantolin::app
