// The anim.* commands on a headless App: clips opened from files made in code and optimised
// inline, the resolver, the settings texts and clamps, the track report and the file commands.
#include "vantolin-ui/commands/animations/anim_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/number_text.h"
#include "vantolin-core/model/anim/clip.h"
#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-ui/animations/open_clip.h"
#include "vantolin-ui/dialog_routing.h"
#include "vantolin-ui/models/open.h"
#include "vantolin-ui/tests/clip_fixture.h"
#include "vantolin-ui/tests/command_rig.h"

namespace vantolin::ui {
namespace {

using testing::bones;
using testing::clip_glb;
using testing::ClipShape;

// The text after the last newline is pushed even when it is empty, so the result has at least one
// element and one more than the number of newlines: "a\n\nb" gives "a", "", "b". The export tests
// count the blank line before the total this way, and back() on the result is valid.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The condition assigns end before the body or the step reads it. A text that ends in a newline
  // leaves start equal to the size, where find reports npos and the substr below yields "" instead
  // of throwing.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  out.push_back(text.substr(start));
  return out;
}

// Opens clips straight into the workspace and sends commands through the queue. The tests compare
// whole answers, so a change of wording in a command shows up here as a failure. State carries
// over between commands in one test, and many later expectations rest on what an earlier call
// stored.
class AnimCommands : public testing::CommandRig {
 protected:
  // Opens a generated clip without going through a file or a command, and gives back its id, or 0
  // after a recorded failure. The default shape is two bones, both animated, with no mesh, so such
  // a clip adds nothing to the list of rigs.
  std::uint64_t open(const std::string& name, const ClipShape& shape = {.nodes = bones(2), .animated = {0, 1}}) {
    const std::vector<std::uint8_t> bytes = clip_glb(shape);
    auto id = open_clip_glb(app.animations, name, "/clips/" + name, bytes, app.log);
    // The function returns a value, which rules out the ASSERT_ macros, as they return void. The
    // failure is recorded and the test goes on with id 0. The error is read only when there is
    // one.
    EXPECT_TRUE(id.ok()) << (id.ok() ? "" : id.error());
    return id.ok() ? *id : 0;
  }
  // The index is the 0-based place in the list, not the clip's id, and at() throws past the end.
  // After a removal the places shift, so fetch the entry anew rather than keep a reference across
  // an open or a remove.
  ClipEntry& clip(std::size_t i) { return app.animations.clips.at(i); }
  // A command over frames, with each folder dialog answered by `folder` (none: cancelled).
  CommandOutput run(std::string_view name, const CommandArgs& args = nlohmann::json::object()) {
    // Each pass looks for the answer first, then moves the clock, updates the app and hands back
    // the dialog replies, so a reply routed in one frame is acted on in the next. Unlike text()
    // and failure(), this returns the whole output, which for a failed command starts with the
    // command's name.
    const std::uint64_t id = queue_command_json(app, host, name, args);
    // Up to 299 frames of 0.1 s each, about 30 simulated seconds, so a command that never finishes
    // ends the test instead of hanging it.
    for (int frame = 1; frame < 300; ++frame) {
      for (const CommandResult& result : take_finished_commands(app))
        if (result.id == id) return result.output;
      clock_base += 0.1;
      update_app_state(app, host, FrameInput{.now = clock_base});
      for (DialogReply& reply : host.take_replies()) {
        // Only a folder reply is altered, and only when the test has set a folder. Otherwise the
        // host's own reply passes through unchanged, which the commands take as a cancelled
        // dialog.
        if (auto* picked = std::get_if<dialog::FolderPicked>(&reply); picked && folder) picked->path = *folder;
        route_dialog_reply(app, host, std::move(reply));
      }
    }
    ADD_FAILURE() << name << " never answered";
    return {};
  }
  std::optional<std::filesystem::path> folder;
};

// Checks how a clip is looked up from text: an id of the form clipN first, then a 1-based index
// when the text is all digits, then a name without regard to case. The same names serve the whole
// table, so each row singles out one of these rules.
TEST(ClipResolver, IdsNamesAndIndices) {
  AnimationsWorkspace animations = testing::inline_animations();
  // "walk.glb" and "Walk.glb" differ only in case, to make a name ambiguous. The fifth clip is
  // named "clip3", which is also the id form of the third, "b.glb".
  const char* names[] = {"a.glb", "walk.glb", "b.glb", "Walk.glb", "clip3", "c.glb", "seventh.glb", "d.glb"};
  for (std::uint64_t i = 0; i < std::size(names); ++i) {
    ClipEntry& entry = animations.clips.emplace_back();
    entry.id = i + 1;
    entry.name = names[i];
  }
  struct Case {
    std::optional<std::string> text;
    // The alternative held decides which branch of the loop runs: a number expects success with
    // that id, a string expects failure with exactly that message.
    std::variant<std::uint64_t, std::string> want;  // an id, or the message
  };
  // Messages are split after \x93 because a hex escape swallows every hex digit that follows, and
  // "\x938" would be one escape too large for a char. The 23-digit row does not fit 64 bits and is
  // still reported as an index with its digits intact. A sign or a trailing space makes the text a
  // name, so "+2" and "2 " match nothing.
  const Case cases[] = {
      {std::nullopt, "no clip selected \xE2\x80\x94 name one, or give its index"},
      {"", "no clip selected \xE2\x80\x94 name one, or give its index"},
      {"clip3", 3u},  // the id form wins over the clip named clip3
      {"Clip3", 5u},  // not the id form: the name, lower-cased
      {"007", 7u},
      {"0",
       "clip index 0 out of range (1\xE2\x80\x93"
       "8)"},
      {"9",
       "clip index 9 out of range (1\xE2\x80\x93"
       "8)"},
      {"99999999999999999999999",
       "clip index 99999999999999999999999 out of range (1\xE2\x80\x93"
       "8)"},
      {"WALK.GLB", "clip name \"WALK.GLB\" is ambiguous \xE2\x80\x94 use an index or id"},
      {"SEVENTH.glb", 7u},
      {"+2", "no clip matching \"+2\""},
      {"2 ", "no clip matching \"2 \""},
  };
  for (const Case& c : cases) {
    const auto got = resolve_clip(animations, c.text);
    if (const auto* id = std::get_if<std::uint64_t>(&c.want)) {
      ASSERT_TRUE(got.ok()) << c.text.value_or("(none)") << ": " << got.error();
      EXPECT_EQ(*got, *id) << c.text.value_or("(none)");
    } else {
      ASSERT_FALSE(got.ok()) << c.text.value_or("(none)");
      EXPECT_EQ(got.error(), std::get<std::string>(c.want));
    }
  }
  // A selected clip counts only while it is open.
  animations.selected = 4;
  // Id 4 is "Walk.glb", found through the selection because no text was given.
  EXPECT_EQ(*resolve_clip(animations, std::nullopt), 4u);
  // Erases the selected clip from the list directly and leaves selected at 4, to show that a stale
  // selection resolves to an error. Empty text takes the same path as no text.
  animations.clips.erase(animations.clips.begin() + 3);
  EXPECT_FALSE(resolve_clip(animations, "").ok());
  // With nothing open the range in the message reads 1 to 0, and the lookup still answers with an
  // error.
  EXPECT_EQ(resolve_clip(AnimationsWorkspace(testing::inline_animations()), "1").error(),
            "clip index 1 out of range (1\xE2\x80\x93"
            "0)");
}

// The text counts from 1 and the result from 0, so "1" finds index 0. "42" is the third name, yet
// as a number it lies outside 1 to 3 and finds nothing. To reach that animation a caller has to
// pass "3".
TEST(ClipResolver, AnimationsByNumberOrName) {
  const std::vector<std::string> names{"Idle", "run", "42"};
  EXPECT_EQ(find_animation(names, "1"), 0u);
  EXPECT_EQ(find_animation(names, "RUN"), 1u);
  EXPECT_EQ(find_animation(names, "0"), std::nullopt);
  EXPECT_EQ(find_animation(names, "4"), std::nullopt);
  EXPECT_EQ(find_animation(names, "42"), std::nullopt) << "all digits is a number, never a name";
}

// Commands differ on an empty workspace: the list, the rig and the export answer normally, while
// those that need a clip fail. The bind-pose path is absolute and free, so its failure comes from
// the missing rig.
TEST_F(AnimCommands, NothingOpen) {
  EXPECT_EQ(text("anim.list"), "No clips open.");
  EXPECT_EQ(text("anim.rig"), "rig: none");
  EXPECT_EQ(failure("anim.info"), "no clip selected \xE2\x80\x94 name one, or give its index");
  EXPECT_EQ(failure("anim.animation"), "no clip selected");
  EXPECT_EQ(text("anim.export"), "Export cancelled \xE2\x80\x94 nothing was written.");
  EXPECT_TRUE(host.requests.empty()) << "no dialog without a clip";
  EXPECT_EQ(failure("anim.bindpose", {{"path", "/out/b.glb"}}),
            "no rig \xE2\x80\x94 open the character\xE2\x80\x99s .glb, or a clip file that carries its mesh");
}

TEST_F(AnimCommands, SettingsAreClampedAndSummarised) {
  open("walk.glb");
  const std::string defaults =
      "passes: dead off, collapse off, decimate off (rot 0.5\xC2\xB0, pos 0.002, scl 0.005), quantize off, "
      "dropUnassigned off; fixes: none";
  EXPECT_EQ(clip_settings_summary({}), defaults);
  EXPECT_EQ(text("anim.optimize", {{"target", "walk.glb"}}), "walk.glb: " + defaults + ".");
  // A set due time is what marks the clip for another run, so the command stores the record even
  // when no setting was passed.
  EXPECT_TRUE(clip(0).job.due) << "even an unchanged record is scheduled";

  using S = core::AnimationOptimizeSettings;
  struct Case {
    std::string command;
    nlohmann::json args;
    std::function<double(const S&)> field;
    double want;
    std::string shown;  // in the summary
  };
  // The rows run in order on one clip and their effects add up. The last row passes no loop word
  // and shows "loop blend 5%" only because the row before it set the loop to blend. Between them
  // the rows pin the limits: rotation 0.01 to 5, position 0.0001 to 0.02, blend 0.05 to 0.5, and
  // scale from 0.001 up.
  const Case cases[] = {
      {"anim.optimize", {{"rotDeg", 10}}, [](const S& s) { return s.rot_deg; }, 5, "rot 5\xC2\xB0"},
      {"anim.optimize", {{"rotDeg", 0}}, [](const S& s) { return s.rot_deg; }, 0.01, "rot 0.01\xC2\xB0"},
      {"anim.optimize", {{"posRel", 1}}, [](const S& s) { return s.pos_rel; }, 0.02, "pos 0.02"},
      {"anim.optimize", {{"posRel", 0}}, [](const S& s) { return s.pos_rel; }, 0.0001, "pos 0.0001"},
      {"anim.optimize", {{"sclEps", 0}}, [](const S& s) { return s.scl_eps; }, 0.001, "scl 0.001"},
      {"anim.fix",
       {{"loop", "blend"}, {"loopBlend", 0.9}},
       [](const S& s) { return s.loop_blend; },
       0.5,
       "fixes: loop blend 50%"},
      {"anim.fix", {{"loopBlend", 0.01}}, [](const S& s) { return s.loop_blend; }, 0.05, "fixes: loop blend 5%"},
  };
  for (const Case& c : cases) {
    const std::string answer = text(c.command, c.args);
    EXPECT_DOUBLE_EQ(c.field(clip(0).settings), c.want) << c.args.dump();
    EXPECT_NE(answer.find(c.shown), std::string::npos) << answer;
  }
  // A direct call gets past the registry's check of the words: a word that is not one is ignored,
  // and so is a value of another kind.
  const auto direct = [&](CommandOutcome (*handler)(App&, Host&, const CommandArgs&), nlohmann::json args) {
    const CommandOutcome outcome = handler(app, host, args);
    EXPECT_TRUE(std::holds_alternative<CommandOutcome::Done>(outcome.value)) << args.dump();
  };
  // Four unusable values: two words in the wrong case, a string for a number and a number for a
  // flag. The checks that follow compare with what the table left behind, Blend and 0.05, so they
  // would notice a fall back to the defaults.
  direct(anim_fix_command, {{"loop", "Blend"}, {"root", "ALL"}, {"loopBlend", "big"}, {"startAtZero", 1}});
  EXPECT_EQ(clip(0).settings.loop_fix, core::LoopFix::Blend) << "unchanged, not off";
  EXPECT_EQ(clip(0).settings.root_motion, core::RootMotion::Keep);
  EXPECT_DOUBLE_EQ(clip(0).settings.loop_blend, 0.05);
  EXPECT_FALSE(clip(0).settings.start_at_zero);
  // A target of 7 is a number, not a string, and is passed over. The handler then needs a
  // selection to work on, so one is set here.
  app.animations.selected = clip(0).id;
  // The string "1" does not count as a number, so rotDeg keeps the 0.01 from the table's second
  // row.
  direct(anim_optimize_command, {{"target", 7}, {"rotDeg", "1"}});
  EXPECT_DOUBLE_EQ(clip(0).settings.rot_deg, 0.01) << "a target that is no string is the selected clip";
  // Turns off the loop fix left by the table, or the "fixes: none" expected further down would not
  // hold.
  text("anim.fix", {{"loop", "off"}});

  text("anim.fix", {{"rootBone", "Hips"}});
  EXPECT_EQ(clip(0).settings.root_bone, "Hips");
  EXPECT_NE(text("anim.fix", {}).find("fixes: none"), std::string::npos) << "the bone shows only with root motion";
  EXPECT_NE(text("anim.fix", {{"root", "lateral"}, {"startAtZero", true}, {"dropScale", true}})
                .find("fixes: start at zero, root lateral (Hips), drop scale."),
            std::string::npos);
  // "auto" in any case is stored as the empty string, which stands for a bone still to be found.
  // It is not kept as a bone name.
  text("anim.fix", {{"rootBone", "AUTO"}});
  EXPECT_EQ(clip(0).settings.root_bone, "");
  // Neither argument mentions root motion, so the Lateral set two calls earlier must survive. A
  // fix command changes just the fields it is given.
  text("anim.fix", {{"bindPose", true}, {"animationOnly", true}});
  EXPECT_EQ(clip(0).settings.root_motion, core::RootMotion::Lateral);
  EXPECT_TRUE(clip(0).settings.add_bind_pose && clip(0).settings.strip_geometry);
}

// With all set, the target's complete settings go to the other clips, not merely the arguments of
// that call. The second call passes no setting at all and still reports two clips. The count
// leaves out the target itself.
TEST_F(AnimCommands, AllGivesEveryOtherClipTheSettings) {
  open("a.glb");
  open("b.glb");
  open("c.glb");
  const std::string first = text("anim.optimize", {{"target", "2"}, {"decimate", true}, {"all", true}});
  EXPECT_TRUE(first.starts_with("b.glb: passes: dead off, collapse off, decimate on")) << first;
  EXPECT_NE(text("anim.optimize", {{"target", "2"}, {"all", true}}).find(" Applied to 2 other clip files."),
            std::string::npos);
  EXPECT_EQ(app.animations.selected, clip(1).id);
  EXPECT_NE(app.workspace, Workspace::Animations) << "--all selects without switching the tab";
  for (const ClipEntry& c : app.animations.clips) EXPECT_TRUE(c.settings.decimate) << c.name;
  // Leaves two clips open. The next call names no target and works on b.glb, which the earlier
  // calls selected, so one other clip is counted and the noun becomes singular.
  text("anim.remove", {{"target", "c.glb"}});
  EXPECT_NE(text("anim.optimize", {{"all", true}}).find(" Applied to 1 other clip file."), std::string::npos);
}

// Follows two clips from the state before any result through one finished run, and checks the list
// and the report at both ends. Sizes are taken from the clips' own bytes, so the test does not
// depend on how large the generated files are.
TEST_F(AnimCommands, ListInfoAndTheOptimisedResult) {
  open("walk.glb", {.nodes = bones(3), .animated = {0, 1}, .animations = 2});
  open("idle.glb", {.nodes = bones(2), .animated = {0}, .animations = 1});
  const std::string walk_size = core::format_byte_size(clip(0).bytes->size());
  // Before the first result: the default settings leave the file as it is.
  const std::vector<std::string> info = lines_of(text("anim.info", {{"target", "walk.glb"}}));
  ASSERT_EQ(info.size(), 4u);
  EXPECT_EQ(info[0], "walk.glb  [clip1]");
  // The size after the arrow equals the one before it while there is no result. The bone count is
  // 2 although the file has three nodes, since only two of them are animated.
  EXPECT_EQ(info[1], "  " + walk_size + " \xE2\x86\x92 " + walk_size + ", rig none, 2 bones");
  EXPECT_EQ(info[3], "  not optimized yet \xE2\x80\x94 app.wait");

  // Selects the clip that is not going to be edited. The star stays on idle.glb in the later list,
  // which shows that naming a target without all does not move the selection.
  text("anim.select", {{"target", "idle.glb"}});
  text("anim.optimize", {{"target", "walk.glb"}, {"collapse", true}});
  // Has to be read before wait(), since a finished run adds the second size to this line.
  EXPECT_EQ(lines_of(text("anim.list"))[0], "  1. walk.glb \xE2\x80\x94 2 animations, 1.00s, " + walk_size)
      << "a clip whose run has not finished shows no arrow";
  wait();
  ASSERT_TRUE(clip(0).result && clip(0).result->output);
  const std::string after = core::format_byte_size(clip(0).result->output->bytes.size());
  const std::vector<std::string> list = lines_of(text("anim.list"));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], "  1. walk.glb \xE2\x80\x94 2 animations, 1.00s, " + walk_size + " \xE2\x86\x92 " + after);
  EXPECT_TRUE(list[1].starts_with("* 2. idle.glb \xE2\x80\x94 1 animation, 1.00s")) << list[1];
  EXPECT_EQ(list[2], "rig: none");

  const std::vector<std::string> report = lines_of(text("anim.info", {{"target", "1"}}));
  // Six lines: name, sizes, settings, totals and one for each of the two animations.
  ASSERT_EQ(report.size(), 6u);
  EXPECT_EQ(report[2],
            "  passes: dead off, collapse on, decimate off (rot 0.5\xC2\xB0, pos 0.002, scl 0.005), "
            "quantize off, dropUnassigned off; fixes: none");
  // Two animated bones in two animations make the 4 tracks. Collapse is on but reports 0, so the
  // generated tracks were not taken as constant.
  EXPECT_TRUE(report[3].starts_with("  tracks 4 \xE2\x86\x92 4 (0 dead, 0 collapsed, 0 unassigned")) << report[3];
  EXPECT_TRUE(report[4].starts_with("    1. take0 \xE2\x80\x94 1.00s, tracks")) << report[4];
  EXPECT_TRUE(report[5].starts_with("    2. take1 ")) << report[5];

  EXPECT_EQ(text("anim.select", {{"target", "walk.glb"}}), "Selected walk.glb.");
  EXPECT_EQ(app.workspace, Workspace::Animations);
  // Without an argument the command reports the current animation and its place. With one it
  // switches, by number or by name in any case, and the index it stores is 0-based: take1 is
  // stored as 1.
  EXPECT_EQ(text("anim.animation"), "Playing take0 (1 of 2).");
  EXPECT_EQ(text("anim.animation", {{"which", "TAKE1"}}), "Playing take1.");
  EXPECT_EQ(app.animations.animation_index, 1u);
  EXPECT_EQ(failure("anim.animation", {{"which", "0"}}),
            "no animation \"0\" in walk.glb (1\xE2\x80\x93"
            "2)");
  EXPECT_EQ(failure("anim.animation", {{"which", "3"}}),
            "no animation \"3\" in walk.glb (1\xE2\x80\x93"
            "2)");
  // walk.glb was the selected clip. idle.glb is still open, yet the next command finds no clip, so
  // a removal does not select a neighbour.
  EXPECT_EQ(text("anim.remove", {{"target", "walk.glb"}}), "Removed walk.glb.");
  EXPECT_EQ(failure("anim.info"), "no clip selected \xE2\x80\x94 name one, or give its index");
}

TEST_F(AnimCommands, PlaybackAndSeek) {
  open("walk.glb");
  text("anim.select", {{"target", "1"}});
  // The preview lasts as long as its longer side: 2 s here.
  auto clips = std::make_shared<std::vector<PreviewClip>>(*clip(0).preview_clips);
  clips->at(0).duration = 2;
  clip(0).preview_clips = clips;
  struct Case {
    double t;
    std::string answer;
    double playhead;
  };
  // The answer repeats the time asked for, while the playhead is brought into the 2 s length: 7.5
  // wraps to 1.5 after three rounds, -1 stops at 0 instead of wrapping to 1, and 2 stays at the
  // end instead of becoming 0.
  const Case cases[] = {
      {7.5, "At 7.500 s, paused.", 1.5}, {-1, "At -1.000 s, paused.", 0}, {2, "At 2.000 s, paused.", 2}};
  for (const Case& c : cases) {
    // Switched on again for each row, so that the later check shows this very seek pausing
    // playback.
    app.animations.playing = true;
    EXPECT_EQ(text("anim.seek", {{"time", c.t}}), c.answer);
    EXPECT_DOUBLE_EQ(app.animations.playhead, c.playhead) << c.t;
    EXPECT_FALSE(app.animations.playing);
  }
  EXPECT_EQ(text("anim.play"), "Playing.");
  EXPECT_TRUE(app.animations.playing);
  EXPECT_EQ(text("anim.pause"), "Paused.");
  EXPECT_EQ(text("anim.seamless", {{"on", true}}), "Seamless loop preview on.");
  EXPECT_TRUE(app.animations.seamless);
  EXPECT_EQ(failure("anim.seek"), "missing required argument \"time\"");
}

// Uses a report filled in by hand in place of a real run, to control the order, the limits and
// each word of a line.
TEST_F(AnimCommands, TrackReportOrderLimitsAndWords) {
  open("walk.glb");
  text("anim.select", {{"target", "1"}});
  EXPECT_EQ(text("anim.tracks"), "walk.glb: not optimized yet \xE2\x80\x94 app.wait.");
  auto output = std::make_shared<core::AnimationGlbResult>();
  // This reference stays good because no second report is added. The clip's result later shares
  // the same object, so edits made through it, such as the resize below, show in the next answer
  // without storing the result again.
  core::ClipReport& a = output->clip_reports.emplace_back();
  a.tracks_before = 12000;
  a.tracks_after = 11000;
  a.keys_before = 30;
  a.keys_after = 20;
  a.bytes_before = 2048;
  a.bytes_after = 1024;
  // More tracks than the largest limit of 10000, so the cap itself can be seen. From the fourth on
  // the sizes run from 5 to 7 bytes.
  for (std::uint64_t i = 0; i < 12000; ++i) {
    core::TrackReport& t = a.tracks.emplace_back();
    t.node_name = "bone" + std::to_string(i);
    t.bytes_before = i < 3 ? 10 : 5 + i % 3;  // three equal biggest first, in report order
  }
  // Entries 1 to 3 are replaced with sizes of 100, 90 and 80 bytes, larger than all the rest, so
  // hips, hand and foot lead the report in that order.
  a.tracks[1] = {"hips", {core::Interpolation::Step{}}, {core::TargetPath::Rotation{}}, 10, 2, 100, 16, 0.125, true,
                 true,   core::TrackStatus::Decimated};
  a.tracks[2] = {"hand",
                 {core::Interpolation::Other{"LINEAR"}},
                 {core::TargetPath::Other{"pointer"}},
                 4,
                 0,
                 90,
                 0,
                 0.5,
                 false,
                 false,
                 core::TrackStatus::Dead};
  // Kept with the same keys and bytes, and marked as quantized but not as fixed. It is the entry
  // that the changed filter has to leave out.
  a.tracks[3] = {
      "foot", {}, {core::TargetPath::Translation{}}, 4, 4, 80, 80, 0.00004, false, true, core::TrackStatus::Kept};
  clip(0).result = ClipResult{{}, output, nullptr};

  // A fractional limit is cut down, 2.9 to 2, which gives the heading, two tracks and the line for
  // the remaining 12000 - 2 = 11998.
  const std::vector<std::string> top = lines_of(text("anim.tracks", {{"limit", 2.9}}));
  ASSERT_EQ(top.size(), 4u);
  EXPECT_EQ(top[0],
            "walk.glb \xC2\xB7 animation 1: 12000 \xE2\x86\x92 11000 tracks, keys 30 \xE2\x86\x92 20, "
            "2.0 KB \xE2\x86\x92 1.0 KB");
  EXPECT_EQ(top[1],
            "  hips.rotation [STEP]: keys 10\xE2\x86\x92"
            "2, 100 B\xE2\x86\x92"
            "16 B, decimated, quantized, fixed, err 0.125\xC2\xB0");
  // A dropped track shows no error even though its report holds 0.5. An interpolation of "LINEAR"
  // adds no bracketed mark, unlike STEP above.
  EXPECT_EQ(top[2],
            "  hand.pointer: keys 4\xE2\x86\x92"
            "0, 90 B\xE2\x86\x92"
            "0 B, dropped");
  EXPECT_EQ(top[3], "  \xE2\x80\xA6 11998 more (--limit)");
  // A limit of 0 is raised to 1: heading, one track and the "more" line.
  EXPECT_EQ(lines_of(text("anim.tracks", {{"limit", 0}})).size(), 3u) << "at least one";
  EXPECT_EQ(lines_of(text("anim.tracks", {{"limit", 100000}})).size(), 10002u) << "at most 10000";
  // Only quantized is not a change.
  const std::vector<std::string> changed = lines_of(text("anim.tracks", {{"changed", true}}));
  // The heading, hips and hand. No "more" line follows, because the filtered list fits the limit.
  ASSERT_EQ(changed.size(), 3u);
  EXPECT_TRUE(changed[2].starts_with("  hand.")) << changed[2];

  // Shows the default limit of 40: 45 tracks leave 5 more, and the whole answer is 1 + 40 + 1 = 42
  // lines.
  a.tracks.resize(45);
  EXPECT_EQ(lines_of(text("anim.tracks", {{"animation", "1"}})).back(), "  \xE2\x80\xA6 5 more (--limit)");
  EXPECT_EQ(lines_of(text("anim.tracks")).size(), 42u);
  EXPECT_EQ(failure("anim.tracks", {{"animation", "run"}}), "no animation \"run\" in walk.glb");
  // An index past the reports, as can happen when the selection and the result disagree, is
  // answered with the 1-based number 4 instead of reading beyond the list.
  app.animations.animation_index = 3;
  EXPECT_EQ(text("anim.tracks"), "walk.glb: no animation 4.");
}

// Two clips carry a mesh and can serve as rigs, one of them without a skin; walk.glb has no mesh
// and is not offered. With nothing chosen, hero.glb is found although clip2 has the same bones.
TEST_F(AnimCommands, RigsByIdNameAndAuto) {
  open("hero.glb", {.nodes = bones(3), .animated = {0, 1, 2}, .mesh = true, .skin_joints = {0, 1, 2}});
  // The name equals the id form of the second clip, so the id and the name lead to the same rig.
  open("clip2", {.nodes = bones(3), .animated = {0, 1}, .mesh = true});
  open("walk.glb", {.nodes = bones(3), .animated = {0, 1, 2}});
  text("anim.select", {{"target", "walk.glb"}});
  EXPECT_EQ(text("anim.rig"),
            "rig: hero.glb (found), 100% of the bones\n"
            "  hero.glb \xE2\x80\x94 a clip file with its mesh\n"
            "  clip2 \xE2\x80\x94 a clip file with its mesh, no skin");
  EXPECT_EQ(text("anim.rig", {{"rig", "clip2"}}), "Rig: clip2.") << "the id of the second clip";
  EXPECT_EQ(text("anim.rig", {{"rig", "CLIP2"}}), "Rig: clip2.") << "the name, lower-cased";
  EXPECT_EQ(lines_of(text("anim.list")).back(), "rig: clip2 (chosen), 100% of the bones");
  EXPECT_EQ(text("anim.rig", {{"rig", "Auto"}}),
            "Rig: found by its bones from now on \xE2\x80\x94 anim.rig says which once the clips have re-optimized.");
  EXPECT_FALSE(app.animations.rig_choice);
  EXPECT_EQ(failure("anim.rig", {{"rig", "nobody"}}), "no rig \"nobody\" (have: hero.glb, clip2)");
  text("anim.rig", {{"rig", "hero.glb"}});
  // Closing the chosen rig must not leave the clips without one: the search by bones takes over
  // and settles on clip2, shown as found, not chosen.
  text("anim.remove", {{"target", "hero.glb"}});
  EXPECT_EQ(lines_of(text("anim.rig"))[0], "rig: clip2 (found), 100% of the bones") << "the chosen rig is gone";
}

TEST_F(AnimCommands, SaveWritesTheNewResultAndNeverOverwrites) {
  open("walk.glb", {.nodes = bones(3), .animated = {0, 1, 2}, .animations = 2});
  wait();
  EXPECT_EQ(failure("anim.save", {{"path", "out/o.glb"}, {"target", "1"}}), "\"out/o.glb\" is not an absolute path");
  // The file system is held in memory by the fake host. This entry serves twice: as a file that
  // must not be overwritten, and as a non-directory in the middle of the next path.
  host.fs.files["/out/taken.glb"] = {1, 2, 3};
  const CommandOutput taken = run("anim.save", {{"path", "/out/taken.glb"}, {"target", "1"}});
  EXPECT_FALSE(taken.ok);
  EXPECT_EQ(taken.text, "anim.save: /out/taken.glb already exists \xE2\x80\x94 a command never overwrites");
  EXPECT_EQ(host.fs.files["/out/taken.glb"], (std::vector<std::uint8_t>{1, 2, 3}));
  // A write that fails names the path it could not write, and why.
  EXPECT_EQ(failure("anim.save", {{"path", "/out/taken.glb/o.glb"}, {"target", "1"}}),
            "could not write /out/taken.glb/o.glb: Not a directory");
  // Picks the very next write to fail by its number. Setting it back to 0 afterwards turns the
  // failure off, or the later saves could be hit.
  host.fs.fail_at_write = host.fs.writes + 1;
  EXPECT_EQ(failure("anim.save", {{"path", "/out/full.glb"}, {"target", "1"}}),
            "could not write /out/full.glb: No space left on device");
  host.fs.fail_at_write = 0;

  // Queued straight after the change: it waits for the run the change starts.
  text("anim.optimize", {{"target", "1"}, {"collapse", true}});
  const CommandOutput saved = run("anim.save", {{"path", "/out/o.glb"}, {"target", "walk.glb"}});
  ASSERT_TRUE(saved.ok) << saved.text;
  ASSERT_TRUE(clip(0).result && clip(0).result->output);
  // Proves the saved bytes come from a run made with the new setting and not from the result that
  // was ready before the change.
  EXPECT_TRUE(clip(0).result->run.settings.collapse_constant);
  const std::vector<std::uint8_t>& written = host.fs.files["/out/o.glb"];
  EXPECT_EQ(written, clip(0).result->output->bytes);
  EXPECT_EQ(saved.text, "Wrote walk.glb \xE2\x86\x92 /out/o.glb  " + core::format_byte_size(clip(0).bytes->size()) +
                            " \xE2\x86\x92 " + core::format_byte_size(written.size()) + ".");
  EXPECT_TRUE(core::read_clips(written).ok());

  // A track the written file could not hold is named in the answer, not dropped in silence.
  auto output = std::make_shared<core::AnimationGlbResult>(*clip(0).result->output);
  output->left_out = {"walk: hip translation is left out — a key time is not a finite number"};
  clip(0).result->output = output;
  const CommandOutput named = run("anim.save", {{"path", "/out/named.glb"}, {"target", "walk.glb"}});
  ASSERT_TRUE(named.ok) << named.text;
  EXPECT_EQ(lines_of(named.text).size(), 2u) << named.text;
  EXPECT_EQ(lines_of(named.text)[1], output->left_out[0]);
}

// Checks that a save takes the mesh from the Models workspace when the same file is open there,
// and that the note about it reaches the log.
TEST_F(AnimCommands, SaveCarriesTheModelsMeshAndLogsItsNotes) {
  // The same file open in Models: its mesh and textures are what the clip file is written with.
  app.codecs = std::shared_ptr<const core::ImageCodecs>(&core::codecless_codecs(), [](const core::ImageCodecs*) {});
  const ClipShape shape{.nodes = bones(2), .animated = {0, 1}, .mesh = true, .skin_joints = {0, 1}};
  ASSERT_TRUE(open_model_glb(app.models, "hero.glb", std::nullopt, clip_glb(shape), app.images,
                             core::codecless_codecs(), app.log));
  open("hero.glb", shape);
  // No target is given here or in the save, so both rely on opening the clip having selected it.
  text("anim.optimize", {{"collapse", true}});
  const CommandOutput saved = run("anim.save", {{"path", "/out/hero.glb"}});
  ASSERT_TRUE(saved.ok) << saved.text;
  bool noted = false;
  for (const auto& entry : app.log.entries())
    noted = noted || entry.text == "  mesh  hero.glb: mesh and textures from Models";
  EXPECT_TRUE(noted) << "the note lines go to the log, two spaces in";
  auto written = core::read_clips(host.fs.files["/out/hero.glb"]);
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_TRUE(written->has_meshes);
  EXPECT_EQ(written->clips.size(), 1u);
}

TEST_F(AnimCommands, BindPoseOfTheRigInUse) {
  open("hero.glb", {.nodes = bones(2), .animated = {0, 1}, .mesh = true, .skin_joints = {0, 1}});
  text("anim.select", {{"target", "1"}});
  const std::string answer = text("anim.bindpose", {{"path", "/out/b.glb"}});
  const std::vector<std::uint8_t>& written = host.fs.files["/out/b.glb"];
  EXPECT_EQ(answer, "Wrote a bind-pose clip of hero.glb \xE2\x86\x92 /out/b.glb  (" +
                        core::format_byte_size(written.size()) + ").");
  auto clips = core::read_clips(written);
  ASSERT_TRUE(clips.ok()) << clips.error();
  ASSERT_EQ(clips->clips.size(), 1u);
  // The key times come back from 32-bit floats. 1/30 is therefore rounded to float and widened
  // again before the comparison, as the plain double value would differ.
  EXPECT_EQ(clips->clips[0].channels.at(0).times, (std::vector<double>{0, double(float(1.0 / 30))}));
  // A copy is needed, because written refers to the live entry in the fake file system and
  // comparing that with itself would prove nothing.
  const std::vector<std::uint8_t> before = written;
  EXPECT_EQ(failure("anim.bindpose", {{"path", "/out/b.glb"}}),
            "/out/b.glb already exists \xE2\x80\x94 a command never overwrites");
  EXPECT_EQ(host.fs.files["/out/b.glb"], before);
  EXPECT_EQ(failure("anim.bindpose", {{"path", "b.glb"}}), "\"b.glb\" is not an absolute path");
}

TEST_F(AnimCommands, ExportThroughTheFolderDialog) {
  open("a.glb");
  open("b.glb");
  open("c.glb");
  wait();
  // The workspace's own Export button asked first.
  app.animations.pending = pending_op::ExportRequested{};
  EXPECT_EQ(failure("anim.export"), "Animations is already saving or exporting \xE2\x80\x94 finish that first");
  app.animations.pending = pending_op::Idle{};
  // Steps the frames by hand and collects the results once at the end, which shows that a
  // cancelled dialog gives exactly one answer, a success and not an error.
  const std::uint64_t first = queue_command_json(app, host, "anim.export", nlohmann::json::object());
  for (int frame = 0; frame < 10; ++frame) {
    update_app_state(app, host, FrameInput{.now = clock_base += 0.1});
    for (DialogReply& reply : host.take_replies()) route_dialog_reply(app, host, std::move(reply));
  }
  const std::vector<CommandResult> results = take_finished_commands(app);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].id, first);
  EXPECT_EQ(results[0].output.text, "Export cancelled \xE2\x80\x94 nothing was written.");

  folder = "/export";
  const std::vector<std::string> lines = lines_of(run("anim.export").text);
  // One line for each of the three clips, a blank line and the total.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(lines[0].starts_with("ok    a.glb \xE2\x86\x92 a.optimized.glb")) << lines[0];
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "3 written into /export.");
  EXPECT_TRUE(host.fs.files.count("/export/c.optimized.glb"));
}

TEST_F(AnimCommands, ExportThatWritesLessThanAskedFails) {
  open("a.glb");
  open("b.glb");
  wait();
  // A regular file named as the folder takes nothing: no "ok" line, and the command fails.
  host.fs.files["/art/plain"] = Bytes{1};
  folder = "/art/plain";
  const CommandOutput none = run("anim.export");
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.text,
            "anim.export: ERROR a.glb: a.optimized.glb not written \xE2\x80\x94 Not a directory\n"
            "ERROR b.glb: b.optimized.glb not written \xE2\x80\x94 Not a directory\n\n"
            "0 written into /art/plain; 2 not written \xE2\x80\x94 Not a directory.");
  EXPECT_EQ(host.fs.files.at("/art/plain"), Bytes{1});

  // One of two refused by the folder: the other is written and named, the command still fails.
  folder = "/export";
  // A directory already holds the name b.glb would be written to. That write fails while a.glb
  // goes through, so one export shows both outcomes.
  host.fs.dirs.insert("/export/b.optimized.glb");
  const CommandOutput partial = run("anim.export");
  EXPECT_FALSE(partial.ok);
  const std::vector<std::string> lines = lines_of(partial.text);
  ASSERT_EQ(lines.size(), 4u) << partial.text;
  // The command's name is put in front of the failed answer as a whole, so it appears on the first
  // line only, here before an "ok" entry.
  EXPECT_TRUE(lines[0].starts_with("anim.export: ok    a.glb \xE2\x86\x92 a.optimized.glb")) << lines[0];
  EXPECT_EQ(lines[1], "ERROR b.glb: b.optimized.glb not written \xE2\x80\x94 Is a directory");
  EXPECT_EQ(lines[3], "1 written into /export; 1 not written \xE2\x80\x94 Is a directory.");
  EXPECT_TRUE(host.fs.files.count("/export/a.optimized.glb"));
}

}  // namespace
}  // namespace vantolin::ui
