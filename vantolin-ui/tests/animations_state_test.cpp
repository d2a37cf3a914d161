/*
 * Checks the animation workspace's state functions and the rig matching rules by calling them
 * directly, with no frame loop: time passes here when a test writes `w.now`. Clips come either
 * from `open`, which sends a generated GLB through the real open path, or from hand-filled
 * `ClipEntry` values where a test needs exact durations or reports. Edits go through functions
 * that raise `job.generation` and set `job.due`, and the tests read both back. The rig tests feed
 * `resolve_clip_rig` plain lists, or fill `model_rigs` and call `rebuild_rigs`, which has to run
 * before `w.rigs` reflects a changed model list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vantolin-ui/animations/open_clip.h"
#include "vantolin-ui/animations/rig_resolve.h"
#include "vantolin-ui/animations/start_env.h"
#include "vantolin-ui/animations/worker.h"
#include "vantolin-ui/animations/workspace.h"
#include "vantolin-ui/tests/clip_fixture.h"

namespace vantolin::ui {
namespace {

using testing::bones;
using testing::clip_glb;
using testing::ClipShape;
using testing::first_nodes;

AnimationsWorkspace workspace() { return testing::inline_animations(); }

// Returns 0 when opening fails. The failure is recorded with EXPECT because gtest's ASSERT macros
// need a void function, so a caller goes on running after a failed open.
std::uint64_t open(AnimationsWorkspace& w, const ClipShape& shape, const std::string& name = "walk.glb") {
  core::MessageLog log;
  auto id = open_clip_glb(w, name, "/clips/" + name, clip_glb(shape), log);
  EXPECT_TRUE(id.ok()) << (id.ok() ? "" : id.error());
  return id.ok() ? *id : 0;
}

PreviewClip clip_of(double duration) {
  PreviewClip clip;
  clip.duration = duration;
  return clip;
}

TEST(AnimationsState, EditsInABurstRaiseTheGenerationEachTimeAndLeaveOneDueTime) {
  AnimationsWorkspace w = workspace();
  const std::uint64_t id = open(w, {.nodes = bones(2), .animated = {0, 1}});
  ClipEntry& clip = w.clips[0];
  // Opening already counts as generation 1, so the two edits below end at 3.
  ASSERT_EQ(clip.job.generation, 1u);
  w.now = 5.0;
  core::AnimationOptimizeSettings settings;
  settings.decimate = true;
  set_clip_settings(w, id, settings);
  w.now = 5.1;
  settings.rot_deg = 1;
  set_clip_settings(w, id, settings);
  EXPECT_EQ(clip.job.generation, 3u);
  ASSERT_TRUE(clip.job.due);
  // The due time is the last edit plus 0.2 s: 5.1 + 0.2 = 5.3. The first edit's 5.2 has been
  // replaced, so a burst leads to one run.
  EXPECT_DOUBLE_EQ(*clip.job.due, 5.3);
  EXPECT_EQ(clip.settings.rot_deg, 1);

  // An unknown id must change nothing. Had the default settings reached the clip, `decimate` would
  // be off again and the generation would be 4.
  set_clip_settings(w, id + 7, core::AnimationOptimizeSettings{});
  EXPECT_EQ(clip.job.generation, 3u);
  EXPECT_TRUE(clip.settings.decimate);
}

TEST(AnimationsState, ApplyingToAllClipsGivesEachACopyAndOneDueTime) {
  AnimationsWorkspace w = workspace();
  core::AnimationOptimizeSettings settings;
  settings.drop_scale = true;
  // With no clips open the call reports 0 changed clips, and the settings are not kept for clips
  // opened later: both clips below still need the second call.
  EXPECT_EQ(apply_settings_to_all_clips(w, settings), 0u);
  open(w, {.nodes = bones(1), .animated = {0}}, "a.glb");
  open(w, {.nodes = bones(1), .animated = {0}}, "b.glb");
  w.now = 2;
  EXPECT_EQ(apply_settings_to_all_clips(w, settings), 2u);
  for (const ClipEntry& clip : w.clips) {
    EXPECT_TRUE(clip.settings.drop_scale);
    EXPECT_EQ(clip.job.generation, 2u);
    EXPECT_DOUBLE_EQ(*clip.job.due, 2.2);
  }
}

TEST(AnimationsState, SeekingPausesAndWrapsIntoTheLongerSide) {
  AnimationsWorkspace w = workspace();
  struct Case {
    double t;
    bool selected;
    double expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {{-3, true, 0},  {7.5, true, 1.5},  {3, true, 3},
                        {nan, true, 0}, {7.5, false, 7.5}, {-1, false, 0}};
  ClipEntry clip;
  clip.id = 4;
  clip.preview_clips = std::make_shared<const std::vector<PreviewClip>>(std::vector{clip_of(2)});
  auto output = std::make_shared<core::AnimationGlbResult>();
  output->clip_reports.resize(1);
  clip.result = ClipResult{{}, output, std::make_shared<const std::vector<PreviewClip>>(std::vector{clip_of(3)})};
  w.clips.push_back(clip);
  for (const Case& c : cases) {
    w.selected = c.selected ? std::optional<std::uint64_t>(4) : std::nullopt;
    // Set again for every row, so that each seek has to do the pausing itself.
    w.playing = true;
    seek_preview(w, c.t);
    EXPECT_FALSE(w.playing);
    EXPECT_DOUBLE_EQ(w.playhead, c.expected) << c.t << (c.selected ? " selected" : " none selected");
  }
}

TEST(AnimationsState, AnAddedAnimationHasNoBeforeSide) {
  AnimationsWorkspace w = workspace();
  ClipEntry clip;
  clip.id = 1;
  clip.preview_clips = std::make_shared<const std::vector<PreviewClip>>(std::vector{clip_of(1)});
  auto output = std::make_shared<core::AnimationGlbResult>();
  output->clip_reports.resize(2);
  output->clip_reports[1].added = true;
  // The added report still carries a valid index into the before clips. `added` has to win over
  // it, or the 1 s clip would appear as the before side of an animation the file never had.
  output->clip_reports[1].clip_index = 0;
  clip.result = ClipResult{
      {}, output, std::make_shared<const std::vector<PreviewClip>>(std::vector{clip_of(0.5), clip_of(1 / 30.0)})};
  w.clips.push_back(clip);
  w.selected = 1;
  SelectedClips first = selected_clip_results(w);
  ASSERT_TRUE(first.before && first.after);
  EXPECT_EQ(first.before->duration, 1);
  EXPECT_EQ(first.after->duration, 0.5);
  // The index picks from the after side: entry 1 is the 1/30 s clip, whose report is the added
  // one.
  w.animation_index = 1;
  SelectedClips added = selected_clip_results(w);
  EXPECT_FALSE(added.before);
  ASSERT_TRUE(added.after);
  EXPECT_DOUBLE_EQ(added.after->duration, 1 / 30.0);
}

TEST(AnimationsState, ClosingAClipClearsItsSelectionRigAndRigModel) {
  AnimationsWorkspace w = workspace();
  const std::uint64_t a = open(w, {.nodes = bones(2), .animated = {1}, .mesh = true}, "a.glb");
  const std::uint64_t b = open(w, {.nodes = bones(2), .animated = {1}}, "b.glb");
  // The loaded rig is put in by hand, under the key of a's own mesh, so that closing a has
  // something to remove.
  w.rig_models[RigSource{RigSource::Kind::Clip, a}] = RigLoad{};
  w.selected = a;
  // Closing a clip that is not selected leaves the selection alone.
  close_clip(w, b);
  EXPECT_EQ(w.selected, a);
  close_clip(w, a);
  EXPECT_FALSE(w.selected);
  EXPECT_TRUE(w.rig_models.empty());
  // Only a had a mesh, so no rig is left once it is gone; the rig list is brought up to date by
  // the close itself, without a call to `rebuild_rigs` here.
  EXPECT_TRUE(w.rigs.empty());
  close_clip(w, 99);  // nothing
}

TEST(AnimationsState, OneRigPerContentKeyAndAVanishedChoiceFallsBack) {
  AnimationsWorkspace w = workspace();
  const ClipShape shape{.nodes = bones(3), .animated = {1, 2}, .mesh = true, .skin_joints = {1, 2}};
  const std::uint64_t id = open(w, shape);
  const std::string key = w.clips[0].content_key;
  auto model = [&](std::uint64_t model_id, std::string label) {
    return ModelRig{"m" + std::to_string(model_id), std::move(label), nullptr, model_id, {"bone1"}, {}, false};
  };
  w.model_rigs = {model(10, key), model(11, key), model(12, "1:00000000")};
  rebuild_rigs(w);
  ASSERT_EQ(w.rigs.size(), 3u);
  EXPECT_EQ(w.rigs[0].source, (RigSource{RigSource::Kind::Clip, id}));
  EXPECT_EQ(w.rigs[1].source, (RigSource{RigSource::Kind::Model, 11}));
  EXPECT_EQ(w.rigs[2].source, (RigSource{RigSource::Kind::Model, 12}));
  EXPECT_TRUE(w.rigs[0].has_skin);
  // The joints are the names of all three nodes, bone0 included, although the skin lists only
  // nodes 1 and 2.
  EXPECT_EQ(w.rigs[0].joints, (std::set<std::string>{"bone0", "bone1", "bone2"}));

  // Model 12 is last in the list, so `pop_back` removes exactly the chosen rig. The rebuild then
  // has to clear the choice, which would otherwise name a rig that is no longer listed.
  w.rig_choice = RigSource{RigSource::Kind::Model, 12};
  w.model_rigs.pop_back();
  rebuild_rigs(w);
  EXPECT_FALSE(w.rig_choice);
}

TEST(AnimationsState, TotalsCountTheFileUntilAResultIsNeeded) {
  AnimationsWorkspace w = workspace();
  open(w, {.nodes = bones(2), .animated = {0, 1}, .animations = 2});
  ClipTotals totals = clip_totals(w);
  EXPECT_EQ(totals.clips, 1u);
  EXPECT_EQ(totals.animations, 2u);
  // 2 animations * 2 animated nodes * 2 keys = 8.
  EXPECT_EQ(totals.keys_before, 8u);
  EXPECT_EQ(totals.keys_after, 8u);
  EXPECT_EQ(totals.bytes_after, totals.bytes_before);
  auto output = std::make_shared<core::AnimationGlbResult>();
  output->bytes.resize(10);
  output->keys_before = 8;
  output->keys_after = 3;
  output->clip_count = 2;
  w.clips[0].result = ClipResult{{}, output, nullptr};
  EXPECT_EQ(clip_totals(w).bytes_after, totals.bytes_before) << "every pass off: the file as opened";
  // One pass switched on means the file as opened no longer stands for the output, so the totals
  // move to the result's 10 bytes and 3 keys. The result's `run` is still the default one, so
  // totals do not ask for matching settings as `clip_export_bytes` does.
  w.clips[0].settings.collapse_constant = true;
  totals = clip_totals(w);
  EXPECT_EQ(totals.bytes_after, 10u);
  EXPECT_EQ(totals.keys_after, 3u);
}

// ---- Rig resolution --------------------------------------------------------------------

// Indexed as `rebuild_rigs` makes them; the entries written out in full below match through `joints`.
RigEntry rig(std::uint64_t model, std::size_t covered, bool skin = false, std::size_t from = 0) {
  // The names follow those of `bones`: `rig(2, 7)` holds bone0 to bone6 and so covers 7 of the 10
  // nodes of `bones(10)`.
  std::set<std::string> joints;
  for (std::size_t i = from; i < from + covered; ++i) joints.insert("bone" + std::to_string(i));
  return indexed_rig({RigSource::Kind::Model, model}, "rig" + std::to_string(model), std::move(joints), skin);
}

TEST(RigResolution, TheBestCoverageOfAtLeastSixTenthsWins) {
  const std::vector<std::string> ten = bones(10);
  // The 0 says that the clip brings no mesh of its own, which leaves the choice to coverage. The
  // id 1 does not tie it to model rig 1, because a `RigSource` also compares its kind.
  const ClipQuery clip{ten, 1, 0};
  const RigSource a{RigSource::Kind::Model, 1}, b{RigSource::Kind::Model, 2};
  struct Case {
    const char* what;
    std::vector<RigEntry> rigs;
    std::optional<RigSource> rig;
    double coverage;
  };
  // Coverage is the share of the clip's nodes found in the rig, and 0.6 itself is enough. It is
  // reported even when no rig wins, as in the row with 0.5. The skin flag decides between equal
  // coverages and nothing else: 0.9 without a skin beats 0.8 with one.
  const Case cases[] = {
      {"10 of 10 beats 7", {rig(2, 7), rig(1, 10)}, a, 1.0},
      {"5 of 10 in both", {rig(1, 5), rig(2, 5)}, std::nullopt, 0.5},
      {"6 of 10 is enough", {rig(1, 6)}, a, 0.6},
      {"a tie goes to the earlier", {rig(1, 8), rig(2, 8)}, a, 0.8},
      {"unless only the later has a skin", {rig(1, 8), rig(2, 8, true)}, b, 0.8},
      {"a skin does not beat a better coverage", {rig(1, 9), rig(2, 8, true)}, a, 0.9},
      {"no candidates", {}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const RigPick pick = resolve_clip_rig(c.rigs, std::nullopt, clip);
    EXPECT_EQ(pick.rig, c.rig) << c.what;
    EXPECT_DOUBLE_EQ(pick.coverage, c.coverage) << c.what;
  }
  EXPECT_FALSE(resolve_clip_rig(std::vector{rig(1, 10)}, std::nullopt, ClipQuery{{}, 1, 0}).rig) << "names no node";
}

TEST(RigResolution, OwnMeshAndChosenRig) {
  const std::vector<std::string> ten = bones(10);
  RigEntry own{{RigSource::Kind::Clip, 5}, "walk.glb", {"bone0", "bone1"}, true, {}};
  const std::vector<RigEntry> rigs{rig(1, 10), own};
  // The clip's own rig holds 2 of 10 nodes, far below 0.6, and rig 1 holds all 10. The own mesh
  // still wins, so neither the threshold nor the ranking applies to it.
  const RigPick mine = resolve_clip_rig(rigs, std::nullopt, ClipQuery{ten, 5, 1});
  EXPECT_EQ(mine.rig, own.source) << "a file with its mesh plays on itself";
  EXPECT_DOUBLE_EQ(mine.coverage, 0.2);
  EXPECT_FALSE(resolve_clip_rig(std::vector{rig(1, 10)}, std::nullopt, ClipQuery{ten, 5, 1}).rig)
      << "and on nothing else by itself";
  // An explicit choice goes before the clip's own mesh.
  const RigPick chosen = resolve_clip_rig(rigs, RigSource{RigSource::Kind::Model, 1}, ClipQuery{ten, 5, 1});
  EXPECT_EQ(chosen.rig, (RigSource{RigSource::Kind::Model, 1}));
  EXPECT_DOUBLE_EQ(chosen.coverage, 1.0);
  const RigPick none = resolve_clip_rig(rigs, own.source, ClipQuery{});
  EXPECT_EQ(none.rig, own.source) << "a chosen rig holds with no clip";
  EXPECT_EQ(none.coverage, 0);
  EXPECT_FALSE(resolve_clip_rig(rigs, std::nullopt, ClipQuery{}).rig);
  // Model 9 is not in the list, so the choice is ignored. The query says there is no mesh this
  // time, because with one the automatic pick would have been no rig at all.
  const RigPick gone =
      resolve_clip_rig(std::vector{rig(1, 10)}, RigSource{RigSource::Kind::Model, 9}, ClipQuery{ten, 5, 0});
  EXPECT_EQ(gone.rig, (RigSource{RigSource::Kind::Model, 1})) << "a vanished choice gives way to the automatic pick";
}

TEST(RigResolution, UnnamedNodesMatchOnlyTheSameNodeWords) {
  AnimationsWorkspace w = workspace();
  open(w, {.nodes = {"", "", "hip"}, .animated = {0, 1, 2}});
  EXPECT_EQ(w.clips[0].summary.node_names, (std::vector<std::string>{"node_0", "node_1", "hip"}));
  // Both rigs pass the 0.6 mark: "plain" holds 2 of the 3 names, about 0.67, and "words" all 3.
  // The second wins on coverage, although it comes later.
  w.model_rigs = {ModelRig{"plain", "x", nullptr, 1, {"hip", "node_0"}, {}, false},
                  ModelRig{"words", "y", nullptr, 2, {"hip", "node_0", "node_1"}, {}, false}};
  rebuild_rigs(w);
  const RigPick pick = clip_rig(w, &w.clips[0]);
  EXPECT_EQ(pick.rig, (RigSource{RigSource::Kind::Model, 2}));
}

TEST(RigResolution, WhenSettingsLeaveTheFileUnchanged) {
  using S = core::AnimationOptimizeSettings;
  // Builds settings with a single pass on, so that each row answers for that pass alone.
  auto with = [](auto set) {
    S s;
    set(s);
    return s;
  };
  struct Case {
    const char* what;
    S settings;
    bool rig_found, has_mesh, unchanged;
  };
  // The passes from decimate to root motion change the file even with neither rig nor mesh.
  // Dropping dead tracks, dropping unassigned bones and adding a bind pose count as changes when a
  // rig was found, and stripping geometry when there is a mesh.
  const Case cases[] = {
      {"every pass off", S{}, true, true, true},
      {"decimate", with([](S& s) { s.decimate = true; }), false, false, false},
      {"collapse", with([](S& s) { s.collapse_constant = true; }), false, false, false},
      {"quantize", with([](S& s) { s.quantize_rotations = true; }), false, false, false},
      {"start at zero", with([](S& s) { s.start_at_zero = true; }), false, false, false},
      {"drop scale", with([](S& s) { s.drop_scale = true; }), false, false, false},
      {"loop", with([](S& s) { s.loop_fix = core::LoopFix::End; }), false, false, false},
      {"root motion", with([](S& s) { s.root_motion = core::RootMotion::All; }), false, false, false},
      {"dead tracks without a rig", with([](S& s) { s.drop_dead_tracks = true; }), false, true, true},
      {"dead tracks with a rig", with([](S& s) { s.drop_dead_tracks = true; }), true, false, false},
      {"unassigned with a rig", with([](S& s) { s.drop_unassigned_bones = true; }), true, false, false},
      {"bind pose without a rig", with([](S& s) { s.add_bind_pose = true; }), false, false, true},
      {"bind pose with a rig", with([](S& s) { s.add_bind_pose = true; }), true, false, false},
      {"strip with a mesh", with([](S& s) { s.strip_geometry = true; }), false, true, false},
      {"strip without a mesh", with([](S& s) { s.strip_geometry = true; }), true, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(settings_leave_unchanged(c.settings, c.rig_found, c.has_mesh), c.unchanged) << c.what;
}

TEST(RigResolution, ReadyAndExportBytesFollowTheRule) {
  AnimationsWorkspace w = workspace();
  open(w, {.nodes = bones(2), .animated = {0, 1}, .mesh = true});
  ClipEntry& clip = w.clips[0];
  // Ready before any run has finished: with every pass off, the file as opened is the result.
  EXPECT_TRUE(clip_result_ready(w, clip));
  const std::optional<RigSource> own = RigSource{RigSource::Kind::Clip, clip.id};
  EXPECT_EQ(clip_export_bytes(clip, own), *clip.bytes);
  clip.settings.strip_geometry = true;
  EXPECT_FALSE(clip_result_ready(w, clip));
  EXPECT_FALSE(clip_export_bytes(clip, own));
  auto output = std::make_shared<core::AnimationGlbResult>();
  output->bytes = {1, 2, 3};
  output->animation_bytes = {9};
  clip.result = ClipResult{{}, output, nullptr};
  // Ready and exportable are different questions. Any result makes the clip ready, while an export
  // also needs the result's `run` to match the current settings and rig.
  EXPECT_TRUE(clip_result_ready(w, clip));
  EXPECT_FALSE(clip_export_bytes(clip, own)) << "made with other settings";
  clip.result->run = ClipRun{clip.settings, own};
  // The export takes `bytes`, not `animation_bytes`.
  EXPECT_EQ(clip_export_bytes(clip, own), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(clip_export_bytes(clip, std::nullopt)) << "made on another rig";
}

TEST(AnimationsStartVariables, TheChosenAnimationAndADecimationForEveryClip) {
  AnimationsWorkspace chosen = workspace();
  chosen.animation_index = 7;
  chosen.playhead = 3;
  chosen.playing = false;
  // Besides choosing the animation, the call puts the playhead back to 0 and starts playback,
  // whatever the state before.
  apply_start_animation(chosen, 2);
  EXPECT_EQ(chosen.animation_index, 2u);
  EXPECT_EQ(chosen.playhead, 0);
  EXPECT_TRUE(chosen.playing);

  AnimationsWorkspace w = workspace();
  open(w, {.nodes = bones(1), .animated = {0}});
  open(w, {.nodes = bones(1), .animated = {0}}, "b.glb");
  // Turns on decimation and rotation quantizing together and stores the value as given, sign
  // included. Each clip goes from generation 1 to 2, so the call counts as one edit per clip.
  apply_start_anim_decimate(w, -0.1);
  ASSERT_EQ(w.clips.size(), 2u);
  for (const ClipEntry& clip : w.clips) {
    EXPECT_TRUE(clip.settings.decimate);
    EXPECT_TRUE(clip.settings.quantize_rotations);
    EXPECT_EQ(clip.settings.rot_deg, -0.1);
    EXPECT_EQ(clip.job.generation, 2u);
  }
}

}  // namespace
}  // namespace vantolin::ui
