// Tests of the per-frame work: profiles on the first frame, frame pacing, commands, the Scenes clock
// and the layout drawn in a windowless Dear ImGui context.
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "vantolin-ui/app/idle.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/dialog_routing.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/headless_imgui.h"

namespace vantolin::ui {
namespace {

// Runs update_app_state directly, with no ImGui context and no worker threads, so a test puts the
// state it needs straight into app and reads next_frame_ms back after each frame.
class AppUpdateTest : public ::testing::Test {
 protected:
  // The default time is the same on each call, so repeated frames have a zero time step. Tests
  // that need the clock to move pass their own times.
  void frame(double now = 1.0) { update_app_state(app, host, FrameInput{.now = now}); }

  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
};

// A scene whose mesh "m" has an animation of `seconds` at 4 frames a second; 0 gives a frame
// rate of 0, NaN no animation.
OpenScene scene_playing_for(double seconds) {
  // Duration is frame count divided by frame rate: 2 seconds become 8 frames at 4 a second. The
  // mesh is named "m" because the playbacks in these tests look it up by that name.
  OpenScene scene;
  scene.bundle.meshes.push_back(core::BundleMesh{.id = "m"});
  // Has to come before the frame count is worked out, since converting NaN to an integer is
  // undefined in C++.
  if (std::isnan(seconds)) return scene;
  qesh::QeshAnimation animation;
  // With a rate of 0 the frame count is 0 as well, so code that divides one by the other without a
  // check would get NaN.
  animation.frameRate = seconds == 0 ? 0 : 4;
  animation.totalFrameCount = static_cast<std::uint32_t>(seconds * 4);
  scene.bundle.meshes[0].model.animation = animation;
  return scene;
}

// The second frame matters as much as the first: the first one also loads the profiles, and that
// one-time work must not leave a request for another frame behind.
TEST_F(AppUpdateTest, AnIdleApplicationAsksForNoFrame) {
  frame();
  EXPECT_FALSE(app.next_frame_ms);
  frame();
  EXPECT_FALSE(app.next_frame_ms);
}

// Each source of work is set up and removed by itself, so the 30 ms answer can come from that
// source alone, and the last frame shows that the request is withdrawn once nothing is pending.
TEST_F(AppUpdateTest, PendingWorkAsksForAFrameWithin30Ms) {
  app.images.entries.push_back(ImageEntry{.id = 2, .job = {.busy = true}});
  frame();
  EXPECT_EQ(app.next_frame_ms, 30.0);
  // Removes the busy image job, so that the next expectation rests only on the pending folder
  // choice.
  app.images.entries.clear();
  app.animations.pending = pending_op::AwaitingFolder{};  // settled, not idle: frames still come
  frame();
  EXPECT_EQ(app.next_frame_ms, 30.0);
  app.animations.pending = pending_op::Idle{};
  frame();
  EXPECT_FALSE(app.next_frame_ms);
}

// app.wait answers only after two settled polls, and queueing the command already makes the first
// one. When the application is settled at that moment, one frame is enough; otherwise two are
// needed.
TEST_F(AppUpdateTest, AWaitingContinuationKeepsFramesComingUntilItAnswers) {
  const std::uint64_t id = queue_command_json(app, host, "app.wait", nlohmann::json::object());
  // A waiting command does not itself count as work. If it did, app.wait would keep the
  // application from ever settling and could not answer.
  EXPECT_TRUE(app.is_idle());
  frame();  // its second settled poll: it answers in this frame
  auto results = take_finished_commands(app);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].id, id);
  EXPECT_FALSE(app.next_frame_ms);

  // An open dialog makes the poll done while queueing an unsettled one, so it does not count. The
  // dialog is cleared before the next frame, which then supplies the first settled poll instead of
  // the second.
  app.scenes.pending_dialog = scene_dialog::ConfirmOpen{"/s", (1ULL << 40) + 1};
  queue_command_json(app, host, "app.wait", nlohmann::json::object());
  app.scenes.pending_dialog = std::monostate{};
  frame();  // the first settled poll: still waiting
  EXPECT_TRUE(take_finished_commands(app).empty());
  // Nothing else is pending here, so this request exists only for the continuation. Without it no
  // further frame would come to make the second poll.
  EXPECT_EQ(app.next_frame_ms, 30.0);
  frame();
  EXPECT_EQ(take_finished_commands(app).size(), 1u);
  EXPECT_FALSE(app.next_frame_ms);
}

// Playback asks for 0 ms, a frame at once, where pending work asks for 30. It counts only for the
// workspace being shown, so a hidden animation costs no frames.
TEST_F(AppUpdateTest, PlaybackOfTheCurrentWorkspaceAsksForAFrameAtOnce) {
  app.animations.selected = 1;
  app.animations.playing = true;
  frame();
  EXPECT_FALSE(app.next_frame_ms);  // Animations is not showing
  app.workspace = Workspace::Animations;
  frame();
  EXPECT_EQ(app.next_frame_ms, 0.0);

  // The Animations state is still set to playing from above. When the scene is paused below and no
  // frame is requested, that also shows the hidden playback is ignored.
  app.workspace = Workspace::Scenes;
  app.scenes.scene = scene_playing_for(2);
  // Leaves playing at its default, which the next expectation shows to be true.
  app.scenes.playback = ScenePlayback{.mesh = "m"};
  frame();
  EXPECT_EQ(app.next_frame_ms, 0.0);
  app.scenes.playback->playing = false;
  frame();
  EXPECT_FALSE(app.next_frame_ms);
}

// The list holds the five built-in profiles followed by those of the file, so one entry in the
// file gives six, with "Mine" last.
TEST_F(AppUpdateTest, ProfilesAreReadOnTheFirstFrameOnly) {
  host.profiles = "[(name: \"Mine\", settings: (palette: (size: 8.0)))]";
  frame();
  EXPECT_TRUE(app.profiles.loaded);
  ASSERT_EQ(app.profiles.profiles.size(), 6u);
  EXPECT_EQ(app.profiles.profiles.back().name, "Mine");
  EXPECT_TRUE(app.log.empty());
  // Reading the file again would change the count, because it now has two entries. The unchanged
  // six shows that the loaded profiles are kept.
  host.profiles = "[(name: \"Mine\"), (name: \"Other\")]";
  frame();
  EXPECT_EQ(app.profiles.profiles.size(), 6u);
}

// A number stands where the name's text belongs, so the whole file is rejected: the five built-ins
// stay and one error is logged.
TEST_F(AppUpdateTest, AProfilesFileThatDoesNotReadLeavesTheBuiltIns) {
  host.profiles = "[(name: 3)]";
  frame();
  EXPECT_EQ(app.profiles.profiles.size(), 5u);
  ASSERT_EQ(app.log.size(), 1u);
  EXPECT_EQ(app.log.entries()[0].level, core::LogLevel::Error);
  // rfind with position 0 tests for a prefix, so the detail after the colon may change without
  // breaking the test.
  EXPECT_EQ(app.log.entries()[0].text.rfind("Could not read the profiles file: ", 0), 0u);
  // A readable file is put in place for the second frame, yet a failed read still counts as the
  // one attempt.
  host.profiles = "[]";
  frame();  // not tried again
  EXPECT_EQ(app.log.size(), 1u);
  EXPECT_EQ(app.profiles.profiles.size(), 5u);
}

// The host has no profiles text here. That is an ordinary start and not an error: the profiles
// count as loaded and nothing is logged.
TEST_F(AppUpdateTest, NoProfilesFileLeavesTheBuiltInsQuietly) {
  frame();
  EXPECT_TRUE(app.profiles.loaded);
  EXPECT_EQ(app.profiles.profiles.size(), 5u);
  EXPECT_TRUE(app.log.empty());
}

TEST_F(AppUpdateTest, TheScenesClockLoopsOverTheClip) {
  struct Case {
    const char* what;
    double duration;
    // Empty stands for a playback that has not seen a frame yet, so there is no earlier time to
    // measure a step from.
    std::optional<double> last;
    double now;
    bool playing;
    // Goes into scrub_resume. Holding a value is what marks the timeline as being dragged, and the
    // clock then stands still even though playing is true.
    std::optional<bool> dragging;
    double start;
    double expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"a step", 2, 1.0, 1.5, true, std::nullopt, 0.25, 0.75},
      {"past the end it loops", 2, 1.0, 2.5, true, std::nullopt, 1.0, 0.5},
      {"a step longer than the clip", 2, 0.0, 7.0, true, std::nullopt, 0.5, 1.5},
      {"the first frame has no step", 2, std::nullopt, 5.0, true, std::nullopt, 0.25, 0.25},
      {"a zero step", 2, 3.0, 3.0, true, std::nullopt, 0.25, 0.25},
      {"time going back", 2, 3.0, 2.0, true, std::nullopt, 0.25, 0.25},
      {"a clip of no length", 0, 1.0, 1.5, true, std::nullopt, 0.25, 0.25},
      {"a mesh without an animation", nan, 1.0, 1.5, true, std::nullopt, 0.25, 0.25},
      {"paused", 2, 1.0, 1.5, false, std::nullopt, 0.25, 0.25},
      {"the timeline dragged", 2, 1.0, 1.5, true, true, 0.25, 0.25},
  };
  for (const Case& c : cases) {
    ScenesWorkspace scenes;
    scenes.scene = scene_playing_for(c.duration);
    scenes.playback = ScenePlayback{
        .mesh = "m", .last_input_time = c.last, .time = c.start, .scrub_resume = c.dragging, .playing = c.playing};
    advance_scene_playback(scenes, c.now);
    EXPECT_DOUBLE_EQ(scenes.playback->time, c.expected) << c.what;
    // The time of the frame is recorded even when playback did not move. Otherwise the first step
    // after a pause or a drag would cover the whole time spent standing still and the clip would
    // jump.
    EXPECT_EQ(scenes.playback->last_input_time, c.now) << c.what;
  }
  // A clip plays its own span: frames 20 to 29 at 4 per second.
  ScenesWorkspace clipped;
  clipped.scene = scene_playing_for(100);
  // Both end frames belong to the clip: 20 to 29 is 10 frames, or 2.5 seconds at 4 a second. The
  // time counts from the clip's own start, so 3.0 seconds wrap to 0.5.
  clipped.scene->bundle.meshes[0].model.clips = {qesh::QeshClip{.name = "walk", .startFrame = 20, .endFrame = 29}};
  clipped.playback = ScenePlayback{.mesh = "m", .clip = 0, .last_input_time = 0.0};
  EXPECT_DOUBLE_EQ(playback_duration(*clipped.playback, *clipped.scene), 2.5);
  advance_scene_playback(clipped, 3.0);
  EXPECT_DOUBLE_EQ(clipped.playback->time, 0.5);
  // Without a playback the clock keeps no time.
  ScenesWorkspace still;
  // A scene with an animation is not enough to start playing; the clock must not create a playback
  // by itself.
  still.scene = scene_playing_for(2);
  advance_scene_playback(still, 3.0);
  EXPECT_FALSE(still.playback);
}

// A clip is handed over when it has meshes and its settings reduce it or fix its loop. Of the five
// clips only reduced and looped qualify, and they keep the order of the clip list.
TEST_F(AppUpdateTest, HandOversAreRebuiltFromTheClipsEveryFrame) {
  ClipEntry plain{.id = 1, .name = "walk", .path = "/a/walk.glb"};
  plain.summary.has_meshes = true;
  ClipEntry reduced = plain;
  reduced.id = 2;
  reduced.name = "run";
  reduced.path = "/a/run.glb";
  reduced.content_key = "9:0badf00d";
  reduced.settings.decimate = true;
  ClipEntry looped = plain;
  looped.id = 3;
  looped.path = "/a/loop.glb";
  looped.content_key = "7:0000beef";
  looped.settings.loop_fix = core::LoopFix::Blend;
  ClipEntry stripped = plain;
  stripped.id = 4;
  stripped.settings.strip_geometry = true;  // alone it does not qualify
  // Copied from reduced with only the id and the mesh flag changed, so the settings that qualify
  // reduced are present here too.
  ClipEntry meshless = reduced;
  meshless.id = 5;
  meshless.summary.has_meshes = false;
  app.animations.clips = {plain, reduced, looped, stripped, meshless};
  // A leftover that matches no clip. It has to vanish in the next frame, which shows that the list
  // is replaced and not added to.
  app.models.animation_sources.push_back(AnimationSource{"1:00000000", "old", nullptr, {}});
  frame();
  ASSERT_EQ(app.models.animation_sources.size(), 2u);
  EXPECT_EQ(app.models.animation_sources[0].content_key, "9:0badf00d");
  EXPECT_EQ(app.models.animation_sources[0].name, "run");
  EXPECT_TRUE(app.models.animation_sources[0].settings.decimate);
  EXPECT_EQ(app.models.animation_sources[1].content_key, "7:0000beef");
  // With no clips left the list must become empty, so the rebuild may not be skipped when there is
  // nothing to hand over.
  app.animations.clips.clear();
  frame();
  EXPECT_TRUE(app.models.animation_sources.empty());
}

// One step is 0.03125. For 100.02, times 32 is 3200.64, which rounds to 3201 and gives 100.03125;
// 0.01 gives 0.32 and so 0. At these sizes a float holds 32nds exactly, which is why plain
// equality works.
TEST(ScreenMetricsRounding, ToTheNearest32nd) {
  EXPECT_EQ(round_to_32nd(1440.0f), 1440.0f);
  EXPECT_EQ(round_to_32nd(899.99f), 900.0f);
  EXPECT_EQ(round_to_32nd(100.02f), 100.03125f);
  EXPECT_EQ(round_to_32nd(0.01f), 0.0f);
}

// Runs whole frames through App::update inside a windowless ImGui context, so that the layout can
// be read back from ImGui's own window records.
class AppFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The odd height is deliberate: 800.02 is no multiple of a 32nd, so the recorded 800.03125 can
    // be told apart from the raw display size.
    context = testing::create_headless_imgui(ImVec2(1280.0f, 800.02f));
    ImGui::GetIO().DisplayFramebufferScale = ImVec2(1.5f, 1.5f);
    // The app is built here and held by pointer because it takes the context, which does not exist
    // before SetUp.
    app = std::make_unique<App>(start_with_workspaces(AppStart{.spawn_workers = false}), context);
  }
  void TearDown() override {
    // The app goes first, while the context it was given still exists.
    app.reset();
    ImGui::DestroyContext(context);
  }
  // The update has to run between NewFrame and Render, the only span in which ImGui accepts
  // windows and widgets.
  void draw() {
    ImGui::NewFrame();
    app->update(host);
    ImGui::Render();
  }

  ImGuiContext* context = nullptr;
  std::unique_ptr<App> app;
  testing::FakeHost host;
};

TEST_F(AppFrameTest, AFrameRecordsTheScreenAndDrawsTheConsoleAndTheWorkspace) {
  EXPECT_FALSE(app->screen);
  draw();
  ASSERT_TRUE(app->screen);
  EXPECT_EQ(app->screen->pixels_per_point, 1.5f);
  EXPECT_EQ(app->screen->width, 1280.0f);
  EXPECT_EQ(app->screen->height, 800.03125f);
  EXPECT_TRUE(app->profiles.loaded);
  EXPECT_FALSE(app->next_frame_ms);
  // ImGui copies a window's Active flag to WasActive at the next NewFrame, so a second frame is
  // needed before the checks below can see what the first one drew.
  draw();
  const ImGuiWindow* console = ImGui::FindWindowByName("Console");
  const ImGuiWindow* bar = ImGui::FindWindowByName("##MainMenuBar");
  const ImGuiWindow* top_bar = ImGui::FindWindowByName("##top_bar");
  const ImGuiWindow* top = ImGui::FindWindowByName("##images_top");
  const ImGuiWindow* stage = ImGui::FindWindowByName("##images_stage");
  const ImGuiWindow* left = ImGui::FindWindowByName("##images_settings");
  const ImGuiWindow* right = ImGui::FindWindowByName("##images_assets");
  for (const ImGuiWindow* window : {console, bar, top_bar, top, stage, left, right}) {
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->WasActive) << window->Name;
  }
  // Images: the menu bar, the top bar, then its top row; under them the stage between the two
  // 264-point side panels, down to where the console begins.
  EXPECT_FLOAT_EQ(top_bar->Pos.y, bar->Size.y);
  // The areas are stacked by adding up the heights above them, so a bar that changes its height
  // moves everything under it.
  EXPECT_FLOAT_EQ(top->Pos.y, bar->Size.y + top_bar->Size.y);
  EXPECT_FLOAT_EQ(stage->Pos.y, bar->Size.y + top_bar->Size.y + top->Size.y);
  EXPECT_NEAR(stage->Pos.y + stage->Size.y + console->Size.y, 800.02f, 1.0f);  // window sizes are whole points
  EXPECT_EQ(app->console.height, console->Size.y);  // the layout reads the panel's height from the state
  EXPECT_EQ(left->Size.x, 264);
  EXPECT_EQ(right->Size.x, 264);
  EXPECT_EQ(right->Pos.x, 1280 - 264);
  EXPECT_EQ(stage->Pos.x, 264);
  // The stage takes what the side panels leave: 1280 − 528 = 752 points.
  EXPECT_EQ(stage->Size.x, 1280 - 2 * 264);
  EXPECT_EQ(left->Size.y, stage->Size.y);
  // Other workspaces keep the area under the menu bar and the top bar.
  app->workspace = Workspace::Sheets;
  // Drawn twice after the switch, for the same reason as above: WasActive describes the frame
  // before the latest.
  draw();
  draw();
  const ImGuiWindow* workspace = ImGui::FindWindowByName("##workspace");
  ASSERT_NE(workspace, nullptr);
  EXPECT_TRUE(workspace->WasActive);
  EXPECT_NEAR(bar->Size.y + top_bar->Size.y + workspace->Size.y + console->Size.y, 800.02f, 1.0f);
  EXPECT_FLOAT_EQ(workspace->Pos.y, bar->Size.y + top_bar->Size.y);
  // app.environment reports this frame's window.
  queue_command_json(*app, host, "app.environment", nlohmann::json::object());
  const std::string text = take_finished_commands(*app).at(0).output.text;
  EXPECT_NE(text.find("pixelsPerPoint       1.5\nwindow               1280×800.03125 points"), std::string::npos)
      << text;
}

// Visits the registered workspaces in their list order with empty state. Showing one must not
// start work or playback, or an untouched application would keep redrawing.
TEST_F(AppFrameTest, EveryWorkspaceDrawsWithoutWork) {
  for (std::size_t w = 0; w < app->workspaces.size(); ++w) {
    app->workspace = app->workspaces[w].tab;
    draw();
    draw();
    EXPECT_FALSE(app->next_frame_ms) << w;
  }
}

// The flag is set before the frame and must be cleared within it. With no image open, the request
// ends in a log line, which serves as proof that it was carried out.
TEST_F(AppFrameTest, TheSdfRecipeRequestIsTakenRightAfterTheWorkspaceIsDrawn) {
  app->workspace = Workspace::Sdf;
  app->sdf.save_recipe_requested = true;
  draw();
  EXPECT_FALSE(app->sdf.save_recipe_requested);
  ASSERT_FALSE(app->log.entries().empty());
  EXPECT_EQ(app->log.entries().back().text, "SDF: No image: open one in Images.");
  // The second frame must add no line; a request flag left set would repeat the message each
  // frame.
  const std::size_t lines = app->log.entries().size();
  draw();
  EXPECT_EQ(app->log.entries().size(), lines) << "asked once, done once";
}

// A workspace added through the seam alone: registered with one line, it gets its tab, its frame
// update, its panels when shown, a say in whether the application is settled, and its answers.
struct StandInWorkspace {
  // Records the callbacks in the order they arrive, so a test can check their order as well as
  // their number.
  std::vector<std::string> calls;
  bool busy = false;
  // A start of its own, between those of SDF and Scenes.
  static constexpr std::uint64_t kRequestStart = 0xC000000000;
  std::uint64_t next_request_id = kRequestStart;

  // The callbacks hold a pointer to this object, so it must stay at its address for as long as the
  // application may call them.
  WorkspaceSeam seam() {
    WorkspaceSeam seam;
    seam.tab = Workspace{"extra"};
    seam.word = "Extra";
    seam.update = [this](App&, Host&, double) { calls.push_back("update"); };
    seam.busy = [this](const App&) { return busy; };
    seam.request_start = kRequestStart;
    // Notes only save replies, together with their id. A reply without a path is written as "-",
    // so a cancelled choice would still be visible in the record.
    seam.on_reply = [this](App&, Host&, std::uint64_t id, DialogReply& reply) {
      if (auto* saved = std::get_if<dialog::SavePicked>(&reply))
        calls.push_back("saved " + std::to_string(id) + " " + (saved->path ? saved->path->string() : "-"));
    };
    seam.panels = [this](App&, Host&) {
      calls.push_back("panels");
      ImGui::TextUnformatted("extra");
    };
    return seam;
  }
};

// Images is showing at first, so only update is called. Once the new tab is selected, update comes
// before panels within the same frame.
TEST_F(AppFrameTest, AnEighthWorkspaceIsDrawnPolledForBusyAndAnswered) {
  StandInWorkspace extra;
  app->workspaces.push_back(extra.seam());

  draw();
  EXPECT_EQ(extra.calls, (std::vector<std::string>{"update"})) << "updated every frame, drawn only when shown";
  app->workspace = Workspace{"extra"};
  draw();
  // Forgets the earlier calls, so that the comparison below covers exactly one frame. The draw
  // before it is still needed for WasActive.
  extra.calls.clear();
  draw();
  EXPECT_EQ(extra.calls, (std::vector<std::string>{"update", "panels"}));
  const ImGuiWindow* area = ImGui::FindWindowByName("##workspace");
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(area->WasActive);

  EXPECT_TRUE(app->is_idle());
  extra.busy = true;
  EXPECT_FALSE(is_settled(*app));
  draw();
  EXPECT_EQ(app->next_frame_ms, 30.0) << "a busy workspace keeps frames coming";
  extra.busy = false;

  const std::uint64_t id = app->requests->issue(extra.next_request_id);
  extra.calls.clear();
  route_dialog_reply(*app, host, dialog::SavePicked{id, std::filesystem::path("/out/e")});
  // The same id a second time: a request is answered once, so this reply is dropped and
  // "/out/again" never reaches the record.
  route_dialog_reply(*app, host, dialog::SavePicked{id, std::filesystem::path("/out/again")});
  EXPECT_EQ(extra.calls, (std::vector<std::string>{"saved " + std::to_string(id) + " /out/e"}));
}

}  // namespace
}  // namespace vantolin::ui
