// Scene key reduction from the animation as opened, its undo step, the played span and clock, and the texts.
#include "vantolin-ui/scenes/keys.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/scenes/history.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/scene_anim_fixture.h"

namespace vantolin::ui {
namespace {

// Opens the animated bundle anew for each test, with no panel: the tests call the key, history and
// playback functions directly on the scene. A failed assertion in SetUp keeps the test body from
// running, so scene() has a scene to return.
class SceneKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::put_anim_bundle(host, "/b/rig");
    app.openers.scene(app, host, "/b/rig");
    ASSERT_TRUE(app.scenes.scene);
  }
  OpenScene& scene() { return *app.scenes.scene; }
  // The lookup gives a const mesh; the cast lets a test change rates, frames and clips in place,
  // without recording an undo step.
  qesh::QeshModel& strip() { return const_cast<core::BundleMesh*>(find_scene_mesh(scene(), "strip"))->model; }

  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
};

TEST_F(SceneKeysTest, EveryReductionStartsFromTheAnimationAsOpened) {
  // A copy, because the reductions below replace the live animation.
  const qesh::QeshAnimation opened = *strip().animation;
  const auto first = reduce_scene_keys(scene(), "strip", 0.5, 0.25);
  ASSERT_TRUE(first);
  EXPECT_LT(first->translationKeysAfter + first->rotationKeysAfter,
            first->translationKeysBefore + first->rotationKeysBefore);
  const auto coarse = reduce_scene_keys(scene(), "strip", 5, 2);
  ASSERT_TRUE(coarse);
  EXPECT_EQ(coarse->translationKeysBefore, first->translationKeysBefore);  // not the reduced count
  // Wider tolerances can't leave more rotation keys than narrower ones did.
  EXPECT_LE(coarse->rotationKeysAfter, first->rotationKeysAfter);
  const auto again = reduce_scene_keys(scene(), "strip", 0.5, 0.25);
  ASSERT_TRUE(again);
  // The coarse pass dropped keys that the fine one needs, so an equal result here is possible only
  // if the work starts again from the opened animation.
  EXPECT_EQ(*again, *first);
  // Three steps, since each of the three calls changed the animation that was current at the time.
  EXPECT_EQ(scene().edits.undo.size(), 3u);
  EXPECT_TRUE(scene().edits.unsaved_meshes.contains("strip"));

  // Twice in a row with the same tolerances: the same report, no further step.
  EXPECT_EQ(reduce_scene_keys(scene(), "strip", 0.5, 0.25), first);
  EXPECT_EQ(scene().edits.undo.size(), 3u);

  // The report counts keys as opened apart from keys now until the reductions are undone.
  const auto report = scene_keys_report(scene(), "strip");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->keys_as_opened, first->translationKeysBefore + first->rotationKeysBefore);
  EXPECT_EQ(report->keys_now, first->translationKeysAfter + first->rotationKeysAfter);
  // True steps back and false steps forward; the answer is the name of the mesh that was changed.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(step_scene_history(scene(), true), "strip");
  EXPECT_EQ(strip().animation, opened);
  EXPECT_EQ(scene_keys_report(scene(), "strip")->keys_now, report->keys_as_opened);
  EXPECT_EQ(step_scene_history(scene(), false), "strip");
  // One redo brings back the first reduction. Its count equals the report's, which was taken after
  // the third, because both used the same tolerances.
  EXPECT_EQ(scene_keys_report(scene(), "strip")->keys_now, report->keys_now);
  // The map keeps the first animation even after undoing everything.
  EXPECT_EQ(*animation_as_opened(scene(), "strip"), opened);
}

TEST_F(SceneKeysTest, MeshesWithNothingToReduce) {
  // No animation: no report, and the kept entry says so.
  EXPECT_FALSE(reduce_scene_keys(scene(), "quad", 0.5, 0.25));
  // Two levels are checked: that an entry exists for the mesh, and then that it holds no
  // animation. An unknown mesh gets no entry at all.
  ASSERT_TRUE(animation_as_opened(scene(), "quad"));
  EXPECT_FALSE(*animation_as_opened(scene(), "quad"));
  EXPECT_FALSE(reduce_scene_keys(scene(), "nothing", 0.5, 0.25));
  EXPECT_FALSE(animation_as_opened(scene(), "nothing"));
  // An animation of zero frames counts as nothing to reduce, and the strip also drops out of the
  // list of animated meshes, which is then empty.
  strip().animation->totalFrameCount = 0;
  EXPECT_FALSE(reduce_scene_keys(scene(), "strip", 0.5, 0.25));
  EXPECT_TRUE(scene().edits.undo.empty());
  EXPECT_EQ(animated_mesh_names(scene()), std::vector<std::string>{});
}

TEST_F(SceneKeysTest, UndoListAtItsCapLosesItsOldest) {
  for (std::size_t i = 0; i < kSceneUndoSteps; ++i)
    record_scene_edit(scene(), scene_edit::Keys{"old" + std::to_string(i), {}});
  ASSERT_TRUE(reduce_scene_keys(scene(), "strip", 0.5, 0.25));
  ASSERT_EQ(scene().edits.undo.size(), kSceneUndoSteps);
  // The list was full with "old0" onwards, so the new step pushes "old0" out and the size stays at
  // the cap.
  EXPECT_EQ(std::get<scene_edit::Keys>(scene().edits.undo.front()).mesh, "old1");
  EXPECT_EQ(std::get<scene_edit::Keys>(scene().edits.undo.back()).mesh, "strip");
}

TEST_F(SceneKeysTest, SpanDurationAndClock) {
  struct Case {
    const char* what;
    std::uint16_t rate;
    std::uint32_t frames;
    std::optional<std::size_t> clip;
    double duration;
  };
  // Becomes clip 3, after the strip's own three, with its end before its start.
  strip().clips.push_back(testing::anim_clip("back", 12, 5, false));
  const Case cases[] = {
      {"whole timeline", 30, 60, std::nullopt, 2.0},
      {"no frames lasts one", 30, 0, std::nullopt, 1.0 / 30},
      {"a frame rate of 0", 0, 60, std::nullopt, 0},
      {"walk", 30, 60, 1, 20.0 / 30},
      {"an end before the start is one frame", 30, 60, 3, 1.0 / 30},
      {"a clip out of range plays the timeline", 30, 60, 9, 2.0},
  };
  for (const Case& c : cases) {
    strip().animation->frameRate = c.rate;
    strip().animation->totalFrameCount = c.frames;
    app.scenes.playback = new_scene_playback("strip", c.clip);
    // Both ends of a clip count: walk runs from 20 to 39, which is 20 frames, and at 30 per second
    // lasts 20/30 s. The whole timeline is 60/30, or 2 s.
    EXPECT_DOUBLE_EQ(playback_duration(*app.scenes.playback, scene()), c.duration) << c.what;
  }
  // The label shows the stored frames as they are, even though the clip plays as a single frame.
  EXPECT_EQ(clip_label(&strip().clips[3], &*strip().animation), "back (12–5, holds)");

  // A frame rate of 0: the clock stays while the input time moves on.
  strip().animation->frameRate = 0;
  app.scenes.playback = new_scene_playback("strip", std::nullopt);
  // The first call has no earlier time to measure from; the second brings half a second, which
  // must not move a clock without a frame rate.
  advance_scene_playback(app.scenes, 1.0);
  advance_scene_playback(app.scenes, 1.5);
  EXPECT_EQ(app.scenes.playback->time, 0);
  EXPECT_EQ(app.scenes.playback->last_input_time, 1.5);

  strip().animation->frameRate = 30;
  strip().animation->totalFrameCount = 60;
  // Refers into app.scenes.playback, so the playback must not be replaced while p is in use.
  ScenePlayback& p = *app.scenes.playback;
  p.time = 0.5;
  p.last_input_time.reset();
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (double now : {3.0, 3.0, 2.0, inf, nan}) {  // first frame, 0, negative, infinite, NaN intervals
    advance_scene_playback(app.scenes, now);
    EXPECT_EQ(p.time, 0.5) << now;
  }
  p.last_input_time = 10;
  // 1.75 s pass from 0.5, giving 2.25, and the 2 s timeline wraps that to 0.25.
  advance_scene_playback(app.scenes, 11.75);
  EXPECT_DOUBLE_EQ(p.time, 0.25);  // wraps at 2 s
  p.playing = false;
  // A paused clock still takes note of the input time. Otherwise the ten seconds would be added on
  // resuming, instead of the 0.125 s that make 0.375.
  advance_scene_playback(app.scenes, 21.75);  // paused for ten seconds
  p.playing = true;
  advance_scene_playback(app.scenes, 21.875);
  EXPECT_DOUBLE_EQ(p.time, 0.375);
  p.scrub_resume = true;  // the slider is held
  advance_scene_playback(app.scenes, 22.5);
  EXPECT_DOUBLE_EQ(p.time, 0.375);
}

TEST_F(SceneKeysTest, PlayedAnimationFrameAndPose) {
  ScenePlayback p = new_scene_playback("strip", 1);  // walk, 20–39
  p.time = 10.0 / 30;
  // Ten thirtieths of a second at 30 frames per second are 10 frames, counted from walk's start at
  // 20.
  EXPECT_DOUBLE_EQ(*playback_frame(p, scene()), 30);
  ASSERT_TRUE(reduce_scene_keys(scene(), "strip", 5, 2));
  EXPECT_NE(playback_animation(p, scene())->tracks, animation_as_opened(scene(), "strip")->value().tracks);
  p.as_opened = true;
  // The addresses are compared: playback uses the kept animation itself and not a copy of it.
  EXPECT_EQ(playback_animation(p, scene()), &animation_as_opened(scene(), "strip")->value());

  // Posed: the swaying middle bone moves the far corners off the rest pose; the draw id is the mesh's.
  const auto posed = posed_scene_mesh(p, scene());
  ASSERT_TRUE(posed);
  const auto& draw = scene().draw_meshes.at("strip");
  EXPECT_EQ(posed->draw_id, draw->id);
  ASSERT_EQ(posed->vertices.positions.size(), draw->mesh->positions.size());
  // The largest shift of a single coordinate between the rest pose and the posed mesh.
  double moved = 0;
  for (std::size_t i = 0; i < draw->mesh->positions.size(); ++i)
    moved = std::max(moved, double(std::abs(posed->vertices.positions[i] - draw->mesh->positions[i])));
  EXPECT_GT(moved, 0.05);
  // The quad has no animation and gives no pose. Nor does the strip once its corner attributes are
  // emptied below.
  EXPECT_FALSE(posed_scene_mesh(new_scene_playback("quad", std::nullopt), scene()));
  strip().cornerAttributes = {};
  EXPECT_FALSE(posed_scene_mesh(p, scene()));
}

TEST(SceneKeyTexts, SummaryAndLabels) {
  // With no keys at all the percentage must be 0 and not the result of dividing by zero.
  core::KeyReductionStats none;
  EXPECT_EQ(key_reduction_summary(none),
            "0 → 0 keys (0% fewer), animation 0.0 KB → 0.0 KB; at most 0.000 mm and 0.000° from the original");
  // The two kinds of key are added: 5 + 3 before, 4 + 3 after. 1587 bytes are 1.55 KB and print as
  // 1.5, as the exact value lies just under the half; 0.0625 is an exact tie and goes up to 0.063.
  // The channel notes appear because their counts aren't zero.
  core::KeyReductionStats r{.translationKeysBefore = 5,
                            .translationKeysAfter = 4,
                            .rotationKeysBefore = 3,
                            .rotationKeysAfter = 3,
                            .bytesBefore = 2048,
                            .bytesAfter = 1587,
                            .maxTranslationError = 0.12345,
                            .maxRotationError = 0.0625,
                            .channelsLeftAlone = 2,
                            .channelsKeptWhole = 1};
  // 1 − 7/8 is 12.5%: half rounds away from zero.
  EXPECT_EQ(key_reduction_summary(r),
            "8 → 7 keys (13% fewer), animation 2.0 KB → 1.5 KB; at most 0.123 mm and 0.063° from the original; 2 "
            "channel(s) with BEZIER or CONSTANT keys left as they were; 1 channel(s) kept whole (over tolerance "
            "between frames)");
  qesh::QeshAnimation sixty;
  sixty.totalFrameCount = 60;
  qesh::QeshAnimation empty;
  empty.totalFrameCount = 0;
  const qesh::QeshClip walk = testing::anim_clip("walk", 20, 39, true);
  EXPECT_EQ(clip_label(&walk, &sixty), "walk (20–39, loops)");
  // No clip means the whole timeline, whose last frame is 60 − 1. With no frames or no animation
  // the end stays at 0 instead of going below it.
  EXPECT_EQ(clip_label(nullptr, &sixty), "whole timeline (0–59, loops)");
  EXPECT_EQ(clip_label(nullptr, &empty), "whole timeline (0–0, loops)");
  EXPECT_EQ(clip_label(nullptr, nullptr), "whole timeline (0–0, loops)");
}

TEST(SceneKeyTexts, TracksEqualOnlyKeyForKey) {
  const qesh::QeshModel model = testing::skinned_strip_model();
  const auto& tracks = model.animation->tracks;
  EXPECT_TRUE(animation_unchanged(tracks, tracks));
  // auto drops the reference, so this and the copies below can be changed without touching the
  // model's tracks.
  auto nan = tracks;
  nan[1].rotationKeys[3].value[1] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(animation_unchanged(nan, nan));  // a NaN never equals itself
  auto tagged = tracks;
  // The key's mode counts too: times and values are still equal here, yet the tracks differ.
  tagged[0].translationKeys[2].mode = 1;
  EXPECT_FALSE(animation_unchanged(tracks, tagged));
  auto shorter = tracks;
  shorter[2].translationKeys.pop_back();
  EXPECT_FALSE(animation_unchanged(tracks, shorter));
  // Two missing animations are the same; a missing one never equals a present one.
  EXPECT_TRUE(same_animation(std::nullopt, std::nullopt));
  EXPECT_FALSE(same_animation(model.animation, std::nullopt));
}

}  // namespace
}  // namespace vantolin::ui
