// The playback controls of a scene mesh: each transition of the workspace's one playback, and the controls
// drawn in a windowless context.
#include "vantolin-ui/scenes/playback_actions.h"

#include <gtest/gtest.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/scenes/ui/scene_playback.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/panel_window.h"
#include "vantolin-ui/tests/scene_anim_fixture.h"

namespace vantolin::ui {
namespace {

namespace pa = playback_action;

// Every test starts with the animated bundle open and nothing playing. In it, "strip" has clips to
// choose from, while "quad" offers none.
class ScenePlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::put_anim_bundle(host, "/b/rig");
    app.openers.scene(app, host, "/b/rig");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the scene
    // without checking it again.
    ASSERT_TRUE(app.scenes.scene);
  }
  void act(PlaybackAction action, const std::string& mesh = "strip") {
    apply_playback_action(app.scenes, mesh, action);
  }
  // Valid only while a playback exists: after an action that creates one and before Stop.
  ScenePlayback& playback() { return *app.scenes.playback; }

  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
};

TEST_F(ScenePlaybackTest, ControlsCreateToggleAndStop) {
  EXPECT_EQ(chooser_selection(app.scenes, "strip"), 0u);  // the first clip while nothing plays
  EXPECT_EQ(chooser_selection(app.scenes, "quad"), std::nullopt);
  // With no playback yet, this creates one on the first clip and starts it; the next PlayPause
  // only pauses it.
  act(pa::PlayPause{});
  ASSERT_TRUE(app.scenes.playback);
  EXPECT_EQ(playback().clip, 0u);
  EXPECT_TRUE(playback().playing);
  act(pa::PlayPause{});
  EXPECT_FALSE(playback().playing);
  // Moved off zero so that the reset made by Choose can be seen.
  playback().time = 0.4;
  act(pa::Choose{2});  // a new span starts at once, from its beginning
  EXPECT_EQ(playback().clip, 2u);
  EXPECT_EQ(playback().time, 0);
  EXPECT_TRUE(playback().playing);
  EXPECT_EQ(chooser_selection(app.scenes, "strip"), 2u);
  act(pa::AsOpened{true});
  EXPECT_TRUE(playback().as_opened);
  EXPECT_EQ(playback().clip, 2u);

  // Another mesh's controls see no playback: theirs replaces it; Stop of another mesh does nothing.
  act(pa::Stop{}, "quad");
  ASSERT_TRUE(app.scenes.playback);
  // The workspace has a single playback, so acting on "quad" discards the one of "strip", its clip
  // included.
  act(pa::AsOpened{true}, "quad");
  EXPECT_EQ(playback().mesh, "quad");
  EXPECT_TRUE(playback().as_opened);
  EXPECT_EQ(playback().clip, std::nullopt);
  // Choosing from "strip" again makes a new playback, so the as_opened set for "quad" does not
  // carry over.
  act(pa::Choose{std::nullopt});
  EXPECT_EQ(playback().mesh, "strip");
  EXPECT_FALSE(playback().as_opened);
  act(pa::Stop{});
  EXPECT_FALSE(app.scenes.playback);
}

TEST_F(ScenePlaybackTest, ScrubbingHoldsTheClockAndResumesAsItWas) {
  act(pa::Choose{1});  // walk: 20 frames at 30 fps
  for (bool was_playing : {true, false}) {
    playback().playing = was_playing;
    act(pa::ScrubBegin{});
    EXPECT_FALSE(playback().playing);
    EXPECT_EQ(playback().scrub_resume, was_playing);
    // By now playing is already false, so storing it again would lose the fact that the clip was
    // running.
    act(pa::ScrubBegin{});  // a second begin keeps the first answer
    EXPECT_EQ(playback().scrub_resume, was_playing);
    playback().last_input_time = 1;
    advance_scene_playback(app.scenes, 2);
    // Scrub times are held to the clip's span: 5 becomes its end, 20 / 30 ≈ 0.667 s, and -1
    // becomes 0, while 0.25 is kept.
    act(pa::Scrub{5});
    EXPECT_DOUBLE_EQ(playback().time, 20.0 / 30);
    act(pa::Scrub{-1});
    EXPECT_EQ(playback().time, 0);
    act(pa::Scrub{0.25});
    EXPECT_EQ(playback().time, 0.25);
    // Gives back the earlier playing state and clears scrub_resume, which leaves the next round
    // free to store its own answer.
    act(pa::ScrubEnd{});
    EXPECT_EQ(playback().playing, was_playing);
    EXPECT_FALSE(playback().scrub_resume);
  }
}

TEST_F(ScenePlaybackTest, ControlsDrawAndReport) {
  std::optional<PlaybackAction> asked;
  // Each control returns an action only in the frame it is used. `asked` is written just for those
  // frames, so later idle frames do not erase it.
  testing::PanelWindow panel([&] {
    std::optional<PlaybackAction> got;
    if (auto a = scene_clip_chooser(app.scenes, "strip")) got = a;
    if (auto a = scene_play_buttons(app.scenes, "strip")) got = a;
    if (auto a = scene_reduced_choice(app.scenes, "strip")) got = a;
    if (got) asked = got;
  });
  std::string text = panel.texts();
  for (const char* piece : {"idle (0–19, loops)", "Play", "Stop", "Reduced", "As opened"})
    EXPECT_NE(text.find(piece), std::string::npos) << piece << " in " << text;
  ASSERT_TRUE(panel.click(testing::PanelWindow::id({"Play"})));
  ASSERT_TRUE(asked);
  EXPECT_TRUE(std::holds_alternative<pa::PlayPause>(*asked));
  // Drawing only reports the action; the button turns to "Pause" once it is applied here.
  apply_playback_action(app.scenes, "strip", *asked);
  asked.reset();
  EXPECT_NE(panel.texts().find("Pause"), std::string::npos);
  ASSERT_TRUE(panel.click(testing::PanelWindow::id({"As opened"})));
  ASSERT_TRUE(asked);
  EXPECT_TRUE(std::get<pa::AsOpened>(*asked).value);
}

}  // namespace
}  // namespace vantolin::ui
