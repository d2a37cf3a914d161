// Tests of the Animations screen's decisions and texts, without a window.
#include "vantolin-ui/animations/ui/texts.h"

#include <gtest/gtest.h>

#include "vantolin-ui/animations/open_clip.h"
#include "vantolin-ui/animations/worker.h"
#include "vantolin-ui/tests/clip_fixture.h"
#include "vantolin-ui/text/number_texts.h"

namespace vantolin::ui {
namespace {

using testing::bones;
using testing::clip_glb;
using testing::ClipShape;

// Shared state for the TEST_F cases below: a workspace without a window and a message log.
// GoogleTest builds a new fixture for each test, so clips, rigs and the clock value in w.now never
// carry over from one test to the next.
struct AnimationsScreen : ::testing::Test {
  AnimationsWorkspace w{AnimationsRemote::run_inline(animations_runner(nullptr)), nullptr};
  core::MessageLog log;

  // A failed open is recorded and answered with 0. EXPECT is needed here because ASSERT can only
  // be used in functions that return void.
  std::uint64_t open(const ClipShape& shape, const std::string& name = "walk.glb") {
    auto id = open_clip_glb(w, name, "/c/" + name, clip_glb(shape), log);
    EXPECT_TRUE(id.ok()) << (id.ok() ? "" : id.error());
    return id.ok() ? *id : 0;
  }
  // A made-up result for the clip, as if its run had answered.
  core::AnimationGlbResult& give_result(ClipEntry& clip) {
    auto out = std::make_shared<core::AnimationGlbResult>();
    // The run records the clip's settings as they are now, so a test must change the settings
    // before calling this. The clip's result shares ownership of the object, which keeps the
    // returned reference usable until the next give_result for the same clip replaces it.
    clip.result = ClipResult{ClipRun{clip.settings, std::nullopt}, out, nullptr};
    return *out;
  }
  RigEntry& add_rig(RigSource source, std::string name, std::set<std::string> joints, bool skin = true) {
    w.rigs.push_back(indexed_rig(source, std::move(name), std::move(joints), skin));
    return w.rigs.back();
  }
  static std::string value_of(const std::vector<ResultRow>& rows, const std::string& label) {
    for (const ResultRow& row : rows)
      if (row.label == label) return row.value;
    // A text instead of an error lets a test check that a row is absent with the same comparison
    // it uses for a value.
    return "(missing)";
  }
};

// The value goes to the nearest multiple of the step: 1.07 by 0.05 is 21.4 steps, so it lands on
// 21 × 0.05 = 1.05. The comparison is exact, not approximate, because the point is that no
// floating-point noise remains.
TEST(AnimationsScreenTexts, SlidersLandOnTheirStepWithoutNoise) {
  struct Case {
    double value, step, want;
    int decimals;
  } cases[] = {
      {0.30000000000000004, 0.01, 0.3, 2}, {0.2999, 0.01, 0.3, 2}, {0.123456, 0.0001, 0.1235, 4},
      {0.0216, 0.001, 0.022, 3},           {1.07, 0.05, 1.05, 2},  {0.7, 0.02, 0.7, 2},
      {0.7 + 1e-12, 0.001, 0.7, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(step_decimals(c.step), c.decimals) << c.step;
    EXPECT_EQ(snap_to_step(c.value, c.step), c.want) << c.value << " by " << c.step;
  }
  // 0.1 × 3 is 0.30000000000000004 in doubles: the text form is what lands.
  EXPECT_EQ(snap_to_step(0.1 * 3, 0.01), 0.3);
}

// 0.875 and 0.375 are exact in binary, so 87.5 and 37.5 are true halves and must go up to 88 and
// 38, while 37.4 goes down to 37.
TEST(AnimationsScreenTexts, PercentagesRoundHalfUpFromTheFloor) {
  const std::pair<double, std::uint64_t> cases[] = {{0.875, 88}, {2.0 / 3, 67}, {0.6, 60}, {0.375, 38},
                                                    {0.374, 37}, {0, 0},        {1, 100}};
  for (const auto& [fraction, percent] : cases) EXPECT_EQ(percent_half_up(fraction), percent) << fraction;
}

TEST(AnimationsScreenTexts, TheInactiveLabelOnlyWhileOnWithoutItsCondition) {
  EXPECT_EQ(conditional_label("Add a bind-pose animation", false, true), "Add a bind-pose animation (inactive)");
  EXPECT_EQ(conditional_label("Add a bind-pose animation", false, false), "Add a bind-pose animation");
  EXPECT_EQ(conditional_label("Add a bind-pose animation", true, true), "Add a bind-pose animation");
}

// Spaces stay with the plain text around the arrow, so joining the runs gives back the original
// string.
TEST(AnimationsScreenTexts, ArrowsSplitIntoMonospaceRuns) {
  const std::vector<ArrowRun> one = arrow_runs("12 → 4");
  ASSERT_EQ(one.size(), 3u);
  EXPECT_EQ(one[0].text, "12 ");
  EXPECT_FALSE(one[0].mono);
  EXPECT_EQ(one[1].text, "→");
  EXPECT_TRUE(one[1].mono);
  EXPECT_EQ(one[2].text, " 4");
  EXPECT_EQ(arrow_runs("no arrow").size(), 1u);
  const std::vector<ArrowRun> bare = arrow_runs("→");
  ASSERT_EQ(bare.size(), 1u) << "empty pieces add nothing";
  EXPECT_TRUE(bare[0].mono);
}

// The bar is keys after divided by keys before: 1 of 4 gives 0.25, and 5 of 2 is capped at 1. Zero
// keys before cannot be divided by, so the bar is empty when there are none after either and full
// when there are some.
TEST(AnimationsScreenTexts, TrackRowsAndBars) {
  EXPECT_TRUE(track_dimmed(core::TrackStatus::Dead));
  EXPECT_TRUE(track_dimmed(core::TrackStatus::Unassigned));
  EXPECT_TRUE(track_dimmed(core::TrackStatus::Removed));
  for (auto kept : {core::TrackStatus::Kept, core::TrackStatus::Collapsed, core::TrackStatus::Decimated,
                    core::TrackStatus::Cubic, core::TrackStatus::Undecimated})
    EXPECT_FALSE(track_dimmed(kept));
  EXPECT_EQ(key_bar_fraction(0, 0), 0.0f);
  EXPECT_EQ(key_bar_fraction(0, 3), 1.0f);
  EXPECT_EQ(key_bar_fraction(4, 1), 0.25f);
  EXPECT_EQ(key_bar_fraction(2, 5), 1.0f) << "more keys after fill the bar, no more";
  EXPECT_EQ(track_bytes(0), "0 B");
  EXPECT_EQ(track_bytes(2048), "2.0 KB");
  EXPECT_EQ(path_letter(core::TargetPath{core::TargetPath::Weights{}}), "W");
  EXPECT_EQ(path_letter(core::TargetPath{core::TargetPath::Other{"pointer"}}), "?");
}

// The bracket depends on the bytes before: 0 to 0 has no percentage, 0 to 100 is new, and 400 to
// 100 is 75% less. The second argument only appends the optimizing mark.
TEST(AnimationsScreenTexts, TheTracksSummary) {
  core::ClipReport outcome;
  outcome.tracks_before = 3;
  outcome.tracks_after = 2;
  outcome.keys_before = 12000;
  outcome.keys_after = 4000;
  EXPECT_EQ(tracks_summary(outcome, false), "Tracks · unnamed — 3 → 2 tracks, 12,000 → 4,000 keys, 0 B → 0 B (—)");
  outcome.name = "run";
  outcome.bytes_after = 100;
  EXPECT_EQ(tracks_summary(outcome, true),
            "Tracks · run — 3 → 2 tracks, 12,000 → 4,000 keys, 0 B → 100 B (new) · optimizing…");
  outcome.bytes_before = 400;
  EXPECT_EQ(tracks_summary(outcome, false), "Tracks · run — 3 → 2 tracks, 12,000 → 4,000 keys, 400 B → 100 B (−75%)");
}

TEST(AnimationsScreenTexts, TotalsSayOneFileOneAnimationWithoutPlurals) {
  ClipTotals t;
  EXPECT_EQ(totals_texts(t).size, "Size —");
  EXPECT_EQ(totals_texts(t).keys, "Keys — · 0 files, 0 animations");
  // Bytes halve from 2048 to 1024, which gives −50%, and keys go from 1,500 to 500, a drop of
  // 66.7% shown as −67%.
  t = {1, 2048, 1024, 1500, 500, 1};
  const TotalsTexts texts = totals_texts(t);
  EXPECT_EQ(texts.before, "2.0 KB · 1,500 keys");
  EXPECT_EQ(texts.after, "1.0 KB · 500 keys");
  EXPECT_EQ(texts.size, "Size −50%");
  EXPECT_EQ(texts.keys, "Keys −67% · 1 file, 1 animation");
  EXPECT_EQ(time_readout(0, 0), "0.00 / 0.00 s");
}

// Exporting needs at least one open clip, while saving also needs a selection that exists. The
// operations in the table block both.
TEST_F(AnimationsScreen, MenuActionsFollowTheClipsAndThePendingOperation) {
  EXPECT_FALSE(export_all_enabled(w));
  EXPECT_FALSE(save_clip_enabled(w));
  const std::uint64_t id = open({.nodes = bones(2), .animated = {0, 1}});
  w.selected.reset();
  EXPECT_TRUE(export_all_enabled(w));
  EXPECT_FALSE(save_clip_enabled(w)) << "none selected";
  w.selected = id;
  EXPECT_TRUE(save_clip_enabled(w));
  const PendingClipOp waiting[] = {pending_op::ExportRequested{}, pending_op::SaveRequested{id},
                                   pending_op::AwaitingFolder{}, pending_op::AwaitingSave{},
                                   pending_op::AwaitingBindPoseSave{}};
  for (const PendingClipOp& op : waiting) {
    w.pending = op;
    EXPECT_FALSE(export_all_enabled(w)) << op.index();
    EXPECT_FALSE(save_clip_enabled(w)) << op.index();
  }
  // A selected id is not enough by itself: it must still belong to an open clip.
  w.selected = 999;  // gone
  w.pending = pending_op::Idle{};
  EXPECT_FALSE(save_clip_enabled(w));
}

TEST_F(AnimationsScreen, TheRigIsReadyOnlyOnceLoadedAndTheBadgeShowsWhileItLoads) {
  const std::uint64_t id = open({.nodes = bones(2), .animated = {0, 1}});
  // Opening schedules a job, and a job that is due would make the badge busy by itself. Clearing
  // it leaves the rig load as the only thing the badge can show.
  w.clips[0].job = JobSlot{};  // nothing due
  const RigSource rig{RigSource::Kind::Model, 3};
  // The rig has both of the clip's bones, so it can be matched without a choice. It is still not
  // ready, because no load has been entered for it in rig_models.
  add_rig(rig, "hero.glb", {"bone0", "bone1"});
  w.selected = id;
  EXPECT_FALSE(preview_rig_ready(w));
  EXPECT_FALSE(animations_badge_busy(w));
  // A default RigLoad counts as loading, so the badge turns busy while the rig is not yet ready.
  w.rig_models[rig] = RigLoad{};
  EXPECT_FALSE(preview_rig_ready(w));
  EXPECT_TRUE(animations_badge_busy(w));
  w.rig_models[rig].state = RigLoad::State::Loaded;
  EXPECT_TRUE(preview_rig_ready(w));
  EXPECT_FALSE(animations_badge_busy(w));
  // The rig stays loaded, so this shows that a due clip job keeps the badge busy on its own.
  w.clips[0].job.due = 1.0;
  EXPECT_TRUE(animations_badge_busy(w));
}

TEST_F(AnimationsScreen, StoringTheWorkingCopyOnlyWhenItDiffers) {
  const std::uint64_t id = open({.nodes = bones(2), .animated = {0, 1}});
  w.now = 5;
  ClipEntry& clip = w.clips[0];
  // The generation shows whether a new run was scheduled: it must stay the same for equal settings
  // and go up by exactly one for an edit.
  const std::uint64_t generation = clip.job.generation;
  core::AnimationOptimizeSettings same = clip.settings;
  EXPECT_FALSE(store_changed_settings(w, id, clip.settings, same)) << "a value entered again unchanged";
  EXPECT_EQ(clip.job.generation, generation);
  core::AnimationOptimizeSettings edited = clip.settings;
  edited.root_bone = "bone1";
  EXPECT_TRUE(store_changed_settings(w, id, clip.settings, edited));
  EXPECT_EQ(clip.settings.root_bone, "bone1");
  EXPECT_EQ(clip.job.generation, generation + 1);
  // The run is due 0.2 s after w.now, so an edit at 5 is due at 5.2.
  EXPECT_EQ(clip.job.due, 5.2);
}

TEST_F(AnimationsScreen, SettingsGoToEveryOtherClipEachScheduled) {
  // With no clips open there is nothing to copy from or to, and the count is 0.
  EXPECT_EQ(copy_clip_settings_to_all(w), 0u);
  const std::uint64_t a = open({.nodes = bones(2), .animated = {0, 1}}, "a.glb");
  open({.nodes = bones(2), .animated = {0, 1}}, "b.glb");
  open({.nodes = bones(2), .animated = {0, 1}}, "c.glb");
  w.selected = a;
  w.clips[0].settings.decimate = true;
  w.clips[0].settings.root_bone = "bone0";
  // The rig choice belongs to the workspace and not to a clip's settings, so copying must leave it
  // as it is.
  w.rig_choice = RigSource{RigSource::Kind::Clip, 77};
  w.now = 2;
  const std::uint64_t selected_generation = w.clips[0].job.generation;
  EXPECT_EQ(copy_clip_settings_to_all(w), 2u);
  // Starts at 1 because clip 0 is the selected one the settings come from.
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(w.clips[i].settings, w.clips[0].settings);
    EXPECT_EQ(w.clips[i].job.due, 2.2);
  }
  EXPECT_EQ(w.clips[0].job.generation, selected_generation) << "the selected clip itself is not re-run here";
  EXPECT_EQ(w.rig_choice, (RigSource{RigSource::Kind::Clip, 77}));
  EXPECT_EQ(applied_to_others_line(1), "Applied the settings to 1 other clip file.");
  EXPECT_EQ(applied_to_others_line(2), "Applied the settings to 2 other clip files.");
}

TEST_F(AnimationsScreen, ResultRows) {
  const std::uint64_t id = open({.nodes = bones(2), .animated = {0, 1}});
  w.selected = id;
  ClipEntry& clip = w.clips[0];
  // The rows describe a result only while the settings ask for a change. With default settings the
  // size row says that the file is left as it is, as the end of this test checks.
  clip.settings.decimate = true;
  core::AnimationGlbResult& out = give_result(clip);
  out.file_bytes_before = 2048;
  out.bytes.resize(1024);
  out.clip_count = 1;
  // 4 tracks less 3 dead and 2 removed would be −1, so the row must stop at 0.
  out.tracks_before = 4;
  out.dead_tracks = 3;
  out.removed_tracks = 2;
  out.keys_before = 10;
  out.keys_after = 4;
  out.max_rotation_error = 0.25;
  out.max_translation_error = 0.01;
  std::vector<ResultRow> rows = result_rows(w, clip);
  EXPECT_EQ(value_of(rows, "Size"), "2.0 KB → 1.0 KB (−50%)");
  EXPECT_EQ(value_of(rows, "Tracks"), "4 → 0") << "more removed than there were";
  EXPECT_EQ(value_of(rows, "Keys"), "10 → 4");
  EXPECT_EQ(value_of(rows, "Rotation error"), "0.250°");
  EXPECT_EQ(value_of(rows, "Position error"), "0.0100") << "no rig size, no share";
  EXPECT_EQ(value_of(rows, "Rig"), "none");
  EXPECT_EQ(value_of(rows, "Root"), "(missing)");
  EXPECT_EQ(value_of(rows, "Mesh"), "(missing)");

  // Without a size before, there is neither a number to show nor a base for a percentage, so both
  // become dashes.
  out.file_bytes_before = 0;
  // With a rig size the position error also gets a share: 0.01 of 2 is 0.50%.
  out.rig_size = 2;
  out.root_name = "hips";
  out.has_meshes = true;
  add_rig({RigSource::Kind::Model, 1}, "hero.glb", {"bone0", "bone1"});
  rows = result_rows(w, clip);
  EXPECT_EQ(value_of(rows, "Size"), "— → 1.0 KB (—)");
  EXPECT_EQ(value_of(rows, "Position error"), "0.0100 (0.50% of the rig)");
  EXPECT_EQ(value_of(rows, "Rig"), "hero.glb, 100% of the bones");
  EXPECT_EQ(value_of(rows, "Root"), "hips");
  EXPECT_EQ(value_of(rows, "Mesh"), "kept, byte for byte");
  w.rig_choice = RigSource{RigSource::Kind::Model, 1};
  EXPECT_EQ(value_of(result_rows(w, clip), "Rig"), "hero.glb (chosen), 100% of the bones");
  // A choice that matches no listed rig is ignored, so the row goes back to the rig found by its
  // bones, without the "(chosen)" mark.
  w.rig_choice = RigSource{RigSource::Kind::Model, 9};  // not in the list
  EXPECT_EQ(value_of(result_rows(w, clip), "Rig"), "hero.glb, 100% of the bones");

  clip.settings = {};
  EXPECT_EQ(value_of(result_rows(w, clip), "Size"), "— — the file as it is");
}

TEST_F(AnimationsScreen, TheRotationBudgetWarning) {
  open({.nodes = bones(2), .animated = {0, 1}});
  ClipEntry& clip = w.clips[0];
  struct Case {
    double error;
    bool decimate;
    bool warns;
  } cases[] = {{1.06, true, true}, {1.04, true, false}, {1.06, false, false}};
  for (const Case& c : cases) {
    clip.settings.decimate = c.decimate;
    give_result(clip).max_rotation_error = c.error;
    bool warned = false;
    for (const ResultNote& note : result_notes(clip)) warned |= note.warning;
    EXPECT_EQ(warned, c.warns) << c.error << " " << c.decimate;
  }
  // A new result replaces the one from the last case, so its rotation error of 1.06 is gone and
  // only the two track counts can add notes.
  core::AnimationGlbResult& out = give_result(clip);
  out.cubic_tracks = 2;
  out.undecimated_tracks = 1;
  const std::vector<ResultNote> notes = result_notes(clip);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].text, "2 cubic-spline track(s) left alone");
  EXPECT_EQ(notes[1].text, "1 translation track(s) not decimated — no rig size");
}

TEST_F(AnimationsScreen, RigTextsAndTheAutoChoice) {
  const std::uint64_t id = open({.nodes = bones(8), .animated = {0, 1, 2, 3, 4, 5, 6, 7}});
  EXPECT_EQ(rig_auto_text(w), "Find one by its bones") << "no clip selected";
  w.selected = id;
  // The rig has 7 of the clip's 8 bones. That is 87.5%, which rounds half up to the 88% in the
  // text.
  add_rig({RigSource::Kind::Model, 1}, "hero.glb", {"bone0", "bone1", "bone2", "bone3", "bone4", "bone5", "bone6"});
  EXPECT_EQ(rig_auto_text(w), "Found: hero.glb (88% of the bones)");
  w.rig_choice = RigSource{RigSource::Kind::Clip, 42};  // gone
  EXPECT_FALSE(rig_chosen(w));
  EXPECT_EQ(rig_auto_text(w), "Found: hero.glb (88% of the bones)") << "a gone choice shows auto";
  // Once a listed rig is chosen, the automatic entry no longer names a match and goes back to its
  // general wording.
  w.rig_choice = RigSource{RigSource::Kind::Model, 1};
  EXPECT_EQ(rig_auto_text(w), "Find one by its bones");
  const RigEntry model = indexed_rig({RigSource::Kind::Model, 1}, "hero.glb", {}, true);
  const RigEntry own = indexed_rig({RigSource::Kind::Clip, id}, "walk.glb", {}, false);
  // The id passed along is the clip being looked at. A rig from a clip file is called "this clip
  // file" only when its own id is the same, which is why id + 1 changes the wording.
  EXPECT_EQ(rig_text(model, id), "hero.glb (Models)");
  EXPECT_EQ(rig_text(own, id), "walk.glb (this clip file) — no skin");
  EXPECT_EQ(rig_text(own, id + 1), "walk.glb (clip file) — no skin");
}

TEST_F(AnimationsScreen, ClipLinesAndTheAfterSizeMap) {
  const std::uint64_t one = open({.nodes = bones(2), .animated = {0, 1}}, "one.glb");
  open({.nodes = bones(2), .animated = {0, 1}, .animations = 2, .mesh = true}, "two.glb");
  // The references are taken after both clips are open, because adding a clip may move the entries
  // already in the list.
  ClipEntry& first = w.clips[0];
  ClipEntry& second = w.clips[1];
  const std::uint64_t size = first.bytes->size();
  // The map holds a pair for each clip id: whether the size after is known, and that size in
  // bytes. It is a snapshot, so it has to be built again after each change to settings or results.
  auto sizes = after_size_map(w);
  EXPECT_EQ(sizes.at(one), std::pair(true, size)) << "unchanged settings are ready at once";
  ClipLine line = clip_line(first, sizes.at(one));
  EXPECT_EQ(line.count_and_size, "1 animation · " + format_size_or_dash(size));
  EXPECT_FALSE(line.after) << "the same size, no arrow";
  EXPECT_FALSE(line.mesh);

  // Settings that ask for a change need a result before the size is known, so the clip is pending
  // until give_result supplies one.
  second.settings.decimate = true;
  sizes = after_size_map(w);
  EXPECT_FALSE(sizes.at(second.id).first) << "pending";
  line = clip_line(second, sizes.at(second.id));
  // The first 13 characters end just before the separator dot, so the check does not depend on the
  // size of the made-up file.
  EXPECT_EQ(line.count_and_size.substr(0, 13), "2 animations ");
  EXPECT_FALSE(line.after);
  EXPECT_TRUE(line.mesh);
  give_result(second).bytes.resize(10);
  sizes = after_size_map(w);
  EXPECT_EQ(clip_line(second, sizes.at(second.id)).after, "10 B");
}

TEST_F(AnimationsScreen, AnimationRowsNameTheUnnamedByPosition) {
  open({.nodes = bones(2), .animated = {0, 1}, .animations = 2});
  ClipEntry& clip = w.clips[0];
  // An empty name is replaced by the position counted from 1, so the clip at index 0 becomes
  // "animation 1".
  clip.summary.clips[0].name = "";
  std::vector<AnimationRow> rows = animation_rows(clip);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, "animation 1");
  EXPECT_EQ(rows[1].name, "take1");
  EXPECT_EQ(rows[1].detail, "1.00s · 4 keys");
  core::AnimationGlbResult& out = give_result(clip);
  core::ClipReport report;
  report.duration_after = 1;
  report.keys_before = 2;
  report.keys_after = 1;
  report.bytes_before = 32;
  report.bytes_after = 16;
  // Once there is a result, the rows come from its reports, with values before and after. The
  // first report has no name either and must get the same positional name as it had from the
  // summary.
  out.clip_reports = {report, report};
  out.clip_reports[1].name = "bind_pose";
  out.clip_reports[1].added = true;
  rows = animation_rows(clip);
  EXPECT_EQ(rows[0].name, "animation 1");
  EXPECT_EQ(rows[0].detail, "1.00s · 2 → 1 keys · 32 B → 16 B");
  EXPECT_TRUE(rows[1].added);
}

// The first scrub step remembers whether the clip was playing and pauses it. Later steps find it
// already paused and must not overwrite that memory, or a playing clip would stay stopped after
// release.
TEST_F(AnimationsScreen, AScrubPausesAndResumesOnlyIfPlaying) {
  for (const bool was_playing : {true, false}) {
    w.playing = was_playing;
    w.scrub_resume.reset();
    scrub_step(w, true, 0.5, 2);
    EXPECT_FALSE(w.playing);
    EXPECT_EQ(w.playhead, 0.5);
    scrub_step(w, true, 9.0, 2);
    EXPECT_EQ(w.playhead, 2) << "past the end lands on the length";
    scrub_step(w, true, -1.0, 2);
    EXPECT_EQ(w.playhead, 0);
    EXPECT_FALSE(w.playing);
    // Letting go gives no position, so the playhead stays put. The remembered state is restored
    // and then cleared, ready for the next scrub.
    scrub_step(w, false, std::nullopt, 2);
    EXPECT_EQ(w.playing, was_playing);
    EXPECT_FALSE(w.scrub_resume);
  }
  // Here scrub_resume is already empty, so a step without dragging has nothing to restore and must
  // not pause a playing clip.
  w.playing = true;
  scrub_step(w, false, std::nullopt, 2);
  EXPECT_TRUE(w.playing) << "no scrub, no change";
}

TEST_F(AnimationsScreen, TheEmptyStateMessages) {
  EXPECT_EQ(preview_message(w), "Drop a .glb with animation in it here, or click “Open…”");
  // The clip is made without a mesh, so it does not count as a rig to play itself on.
  const std::uint64_t id = open({.nodes = bones(8), .animated = {0, 1, 2, 3, 4, 5, 6, 7}});
  w.selected.reset();
  EXPECT_EQ(preview_message(w), "Select a clip to play it.");
  w.selected = id;
  EXPECT_EQ(preview_message(w),
            "No rig to play the clip on — open the character’s .glb (it lands in Models), or a "
            "clip file that carries its mesh.");
  // 3 of 8 bones are 37.5%, shown as 38%. That is too few for an automatic match, so the message
  // only names how close the nearest rig came.
  add_rig({RigSource::Kind::Model, 1}, "prop.glb", {"bone0", "bone1", "bone2"});
  EXPECT_EQ(preview_message(w),
            "No rig has this clip’s bones (the closest has 38%) — open the character’s .glb, or "
            "choose one anyway on the right.");
  const RigSource rig{RigSource::Kind::Model, 1};
  // An explicit choice skips the bone match, so the same poorly fitting rig is now accepted, and
  // the message moves on to its loading state.
  w.rig_choice = rig;
  EXPECT_EQ(preview_message(w), "Reading the rig…");
  w.rig_models[rig] = RigLoad{RigLoad::State::Failed, nullptr};
  EXPECT_EQ(preview_message(w), "The rig could not be drawn — the console says why.");
}

}  // namespace
}  // namespace vantolin::ui
