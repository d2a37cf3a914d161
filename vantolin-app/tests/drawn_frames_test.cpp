// Which frames the window draws: only those whose pixels could differ from the last drawn one.
#include "vantolin-app/drawn_frames.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/image_fixtures.h"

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

// Frames of the real application as the window loop judges them: whether the frame may wait for
// progress, then whether its pixels differ from the last drawn one. Time is a counter here.
class ProgressFramesTest : public ::testing::Test {
 protected:
  void SetUp() override { context_ = ui::testing::create_headless_imgui(ImVec2(1280.0f, 800.0f)); }
  void TearDown() override {
    app_.reset();
    ImGui::DestroyContext(context_);
  }

  // One frame `step_ms` after the last; true when it was drawn.
  bool frame(double step_ms, bool input = false) {
    now_ms += step_ms;
    ImGui::NewFrame();
    app_->update(host);
    ImGui::Render();
    const ImDrawData& data = *ImGui::GetDrawData();
    if (progress.defer(now_ms, app_->progress_frame_ms, input, false, paints_through_callback(data))) return false;
    const bool drew = drawn.must_draw(data, 1280, 800, 0, false);
    progress.shown(now_ms, drew);
    return drew;
  }

  ImGuiContext* context_ = nullptr;
  ui::testing::FakeHost host;
  std::unique_ptr<ui::App> app_ =
      std::make_unique<ui::App>(ui::start_with_workspaces(ui::AppStart{.spawn_workers = false}));
  DrawnFrames drawn;
  ProgressFrames progress;
  double now_ms = 0;
};

TEST_F(ProgressFramesTest, ABatchRunDrawsItsProgressAtABoundedRateAndInputAtOnce) {
  constexpr int kFiles = 40;
  constexpr double kStepMs = 40;  // each poll handles one file in this long
  for (int i = 0; i < kFiles; ++i)
    ASSERT_TRUE(host.write_file("/art/p" + std::to_string(100 + i) + ".png", *ui::testing::png_file(8, 8)).ok());
  for (int i = 0; i < 5; ++i) frame(kStepMs);  // the window settles with nothing to do
  ASSERT_FALSE(frame(kStepMs)) << "an unchanged frame is left undrawn";

  ui::queue_command_json(*app_, host, "batch.run", {{"folder", "/art"}, {"profile", "default"}});
  int polls = 0, drawn_polls = 0, drawn_with_input = 0;
  std::vector<double> drawn_at{now_ms};
  bool finished = false;
  while (!finished && polls < 3 * kFiles) {
    const bool input = polls == 9;  // the pointer moves once while files are handled
    const bool drew = frame(kStepMs, input);
    ++polls;
    finished = !ui::take_finished_commands(*app_).empty();
    if (!drew) continue;
    drawn_at.push_back(now_ms);
    if (input) ++drawn_with_input;
    else if (!finished) ++drawn_polls;
  }
  ASSERT_TRUE(finished);
  EXPECT_EQ(polls, kFiles - 1) << "one file a poll (the first with the command)";
  EXPECT_EQ(drawn_with_input, 1) << "a frame that answers input is drawn at once";
  // Without pacing every poll would be drawn: its log line changes the picture.
  EXPECT_LE(drawn_polls, polls / 4);
  EXPECT_GE(drawn_polls, 2);
  // The frame that shows the whole report is drawn, and no two drawn frames are further apart
  // than the bound and one poll.
  EXPECT_EQ(drawn_at.back(), now_ms);
  for (std::size_t i = 1; i < drawn_at.size(); ++i) EXPECT_LE(drawn_at[i] - drawn_at[i - 1], 500 + kStepMs) << i;
  EXPECT_FALSE(app_->progress_frame_ms);
}

TEST(ProgressFrames, AWaitingFrameIsOwedUntilItsTimeIsUp) {
  struct Step {
    const char* what;
    double now_ms;
    std::optional<double> every_ms;
    bool input, forced, paints;
    bool deferred;
    std::optional<double> due_s;  // after the step
  };
  const std::vector<Step> steps = {
      {"nothing drawn yet", 0, 100, false, false, false, false, std::nullopt},
      {"progress 30 ms later", 30, 100, false, false, false, true, 0.07},
      {"more progress", 60, 100, false, false, false, true, 0.04},
      {"input", 70, 100, true, false, false, false, std::nullopt},
      {"progress after the input", 120, 100, false, false, false, true, 0.05},
      {"a picture asked", 130, 100, false, true, false, false, std::nullopt},
      {"a 3D view painting", 140, 100, false, false, true, false, std::nullopt},
      {"progress, its time up", 240, 100, false, false, false, false, std::nullopt},
      {"progress just after", 250, 100, false, false, false, true, 0.09},
      {"pacing over", 260, std::nullopt, false, false, false, false, std::nullopt},
  };
  ProgressFrames frames;
  for (const Step& step : steps) {
    const bool deferred = frames.defer(step.now_ms, step.every_ms, step.input, step.forced, step.paints);
    EXPECT_EQ(deferred, step.deferred) << step.what;
    if (!deferred) frames.shown(step.now_ms, true);
    const std::optional<double> due = frames.due_in_seconds(step.now_ms);
    EXPECT_EQ(due.has_value(), step.due_s.has_value()) << step.what;
    if (due && step.due_s) EXPECT_NEAR(*due, *step.due_s, 1e-9) << step.what;
  }
}

}  // namespace
}  // namespace vantolin::app
