/*
 * Drives unattended scripts through script_step with a fake host and compares the text they write
 * with what is expected. A small harness registers three test commands beside the application's
 * own, then repeats one frame: run the command queue, collect the finished commands, hand them to
 * the script step. The tests read the shared output stream, the script's failed flag and the files
 * in a scratch folder. Anything a test changes on the script, such as its output folder, has to be
 * set before the frames run.
 */
#include "vantolin-app/script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/tests/scratch.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;

// The result claims 2 by 1 pixels, which is where the "image 2×1" in the report comes from. The
// three bytes are no real picture; the tests look only at the reported line and at whether a file
// exists.
ui::CommandSpec image_command() {
  ui::CommandSpec spec;
  spec.name = "test.image";
  spec.description = "Returns a tiny image.";
  spec.args = {ui::ArgSpec{"File name.", ui::ArgKind::string(), "name", false, false}};
  spec.handler = [](ui::App&, ui::Host&, const ui::CommandArgs& args) -> ui::CommandOutcome {
    ui::CommandOutput out;
    out.text = "Image.";
    out.image = ui::CommandImage{{1, 2, 3}, 2, 1};
    // The file name stays unset without the argument, so the default capture.png is exercised too.
    if (args.contains("name")) out.file_name = args["name"].get<std::string>();
    return ui::done(std::move(out));
  };
  return spec;
}

// The text carries no command name; the "ERROR test.fail: " before it in the expected output is
// added when the failure is reported.
ui::CommandSpec failing_command() {
  ui::CommandSpec spec;
  spec.name = "test.fail";
  spec.description = "Always fails.";
  spec.handler = [](ui::App&, ui::Host&, const ui::CommandArgs&) { return ui::failed("It broke."); };
  return spec;
}

// A path that takes the rest of a line, and a target after it.
ui::CommandSpec save_command() {
  ui::CommandSpec spec;
  spec.name = "test.save";
  spec.description = "Names what it would write.";
  spec.args = {ui::ArgSpec{"Path.", ui::ArgKind::string(), "path", true, true},
               ui::ArgSpec{"Target.", ui::ArgKind::string(), "target", false, false}};
  spec.handler = [](ui::App&, ui::Host&, const ui::CommandArgs& args) -> ui::CommandOutcome {
    // The fallback word makes the split visible: "<- selected" means no word was left over for the
    // target.
    return ui::done(args["path"].get<std::string>() + " <- " + args.value("target", std::string("selected")));
  };
  return spec;
}

// Owns everything one script needs, so each instance starts with an empty output and a fresh
// failed flag. The members are initialised before the constructor body, which is why the body can
// already add to the registry.
struct ScriptRun {
  explicit ScriptRun(std::vector<std::string> lines) {
    app.commands.registry.push_back(image_command());
    app.commands.registry.push_back(failing_command());
    app.commands.registry.push_back(save_command());
    script.commands = std::move(lines);
  }
  // Frames until the script ends (or a limit), like the shell drives it.
  int run(bool idle = true, int limit = 100) {
    // Frames count from 1, so the result is the number of the frame in which the script ended; -1
    // means the limit was reached first.
    for (int frame = 1; frame <= limit; ++frame) {
      // The queue runs before the script step, so a line queued by the step in frame 30 can answer
      // in frame 31 at the earliest.
      ui::run_command_queue(app, host);
      auto finished = ui::take_finished_commands(app);
      if (script_step(script, app, host, idle, finished, out)) return frame;
    }
    return -1;
  }
  ui::App app{ui::start_with_workspaces(ui::AppStart{.spawn_workers = false})};
  ui::testing::FakeHost host;
  UnattendedScript script;
  std::ostringstream out;
};

TEST(Script, StartsAfterThirtyIdleFramesAndReportsInOrder) {
  ScriptRun run({"help help", "nosuch.cmd", "echo hello   world"});
  const int ended = run.run();
  EXPECT_EQ(ended, 31) << "lines start in frame 30 and report in the next queue run";
  const std::string text = run.out.str();
  EXPECT_EQ(text.find("> help help\n"), 0u) << text;
  // The heading repeats the line with its three spaces, while echo answers with its words joined
  // by one.
  const auto unknown = text.find("> nosuch.cmd\nUnknown command.\n> echo hello   world\nhello world\n");
  ASSERT_NE(unknown, std::string::npos) << text;
}

// Each line is followed by its own answer, in the script's order, whichever answers first: a
// name that is no command answers at once, a deferred command later.
TEST(Script, EveryLineIsFollowedByItsOwnAnswerInScriptOrder) {
  ScriptRun run({"echo a", "nosuch", "app.wait", "nosuch.two", "test.fail", "echo b"});
  run.run();
  EXPECT_EQ(run.out.str(),
            "> echo a\na\n> nosuch\nUnknown command.\n> app.wait\nIdle.\n> nosuch.two\nUnknown command.\n"
            "> test.fail\nERROR test.fail: It broke.\n> echo b\nb\n");
  EXPECT_TRUE(run.script.failed);
}

TEST(Script, WaitsWhileTheApplicationIsBusy) {
  ScriptRun run({"echo hi"});
  // Sixty frames is twice the usual wait, so busy frames clearly do not count towards the start.
  EXPECT_EQ(run.run(/*idle=*/false, 60), -1);
  EXPECT_EQ(run.out.str(), "");
  EXPECT_EQ(run.script.commands.size(), 1u);
}

TEST(Script, EmptyScriptEndsOnItsFirstFrame) {
  // With no lines there is nothing to wait for, so the thirty idle frames are skipped.
  ScriptRun run({});
  EXPECT_EQ(run.run(), 1);
}

TEST(Script, BadArgumentsAndFailuresDoNotStopIt) {
  ScriptRun run({"test.fail", "test.image --name", "echo after"});
  run.run();
  const std::string text = run.out.str();
  EXPECT_NE(text.find("> test.fail\nERROR test.fail: It broke.\n"), std::string::npos) << text;
  EXPECT_NE(text.find("> test.image --name\nERROR test.image: flag \"--name\" needs a value\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("> echo after\nafter\n"), std::string::npos) << text;
}

// Refused arguments are answered in script order, with the command's name like every failure.
TEST(Script, RefusedArgumentsAnswerInTheirTurn) {
  ScriptRun run({"echo one", "test.fail", "image.select", "test.image --name", "echo three"});
  run.run();
  EXPECT_EQ(run.out.str(),
            "> echo one\none\n> test.fail\nERROR test.fail: It broke.\n"
            "> image.select\nERROR image.select: missing required argument \"target\"\n"
            "> test.image --name\nERROR test.image: flag \"--name\" needs a value\n> echo three\nthree\n");
}

TEST(Script, AQuotedPathLeavesTheNextWordToTheTarget) {
  // Closing quotes end the path, so the next word becomes the target. Unquoted, the path runs to
  // the end of the line, space included, and the target falls back.
  ScriptRun run({"test.save \"/out/arm.glb\" \"blender_arm.glb\"", "test.save /out/my arm.glb"});
  run.run();
  EXPECT_EQ(run.out.str(),
            "> test.save \"/out/arm.glb\" \"blender_arm.glb\"\n/out/arm.glb <- blender_arm.glb\n"
            "> test.save /out/my arm.glb\n/out/my arm.glb <- selected\n");
}

// Whatever fails in a script marks it failed, so that the run ends with a status of its own.
TEST(Script, AnyFailureMarksTheScriptFailed) {
  const fs::path dir = core::testing::scratch_dir("script-failed");
  const struct {
    std::vector<std::string> lines;
    const char* out_dir;
    bool failed;
  } cases[] = {
      {{"echo hi", "test.image"}, "", false},
      {{}, "", false},
      {{"nosuch.cmd", "echo hi"}, "", true},
      {{"echo hi", "test.fail"}, "", true},
      {{"image.select"}, "", true},
      {{"test.image"}, "no-such-folder", true},  // the image could not be written
  };
  for (const auto& c : cases) {
    ScriptRun run(c.lines);
    // An empty out_dir appended to the folder still names that folder, so only the last row points
    // at one that does not exist.
    run.script.out_dir = dir / c.out_dir;
    // A script that never ended would return -1, and its failed flag would prove nothing.
    ASSERT_GT(run.run(), 0);
    EXPECT_EQ(run.script.failed, c.failed) << run.out.str();
  }
}

TEST(Script, ImagesStayInsideTheOutputFolder) {
  const fs::path dir = core::testing::scratch_dir("script-images");

  ScriptRun run({"test.image", "test.image --name ../../escape.png", "test.image --name shot.png"});
  run.script.out_dir = dir;
  run.run();
  EXPECT_TRUE(fs::exists(dir / "capture.png"));
  EXPECT_TRUE(fs::exists(dir / "escape.png"));
  // This is where "../../escape.png" would land if the name were joined to the folder unchanged.
  EXPECT_FALSE(fs::exists(dir.parent_path().parent_path() / "escape.png"));
  EXPECT_TRUE(fs::exists(dir / "shot.png"));
  // The literal is split after \x97 because a hex escape takes in every hex digit that follows,
  // including the "1".
  EXPECT_NE(run.out.str().find("  image 2\xC3\x97"
                               "1 \xE2\x86\x92 " +
                               (dir / "shot.png").string() + "\n"),
            std::string::npos)
      << run.out.str();

  ScriptRun missing({"test.image"});
  missing.script.out_dir = dir / "no-such-folder";
  missing.run();
  EXPECT_NE(missing.out.str().find("  image not written to " + (dir / "no-such-folder/capture.png").string() +
                                   ": No such file or directory\n"),
            std::string::npos)
      << missing.out.str();
  // A failed write must not create the folder either.
  EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
  // Under a plain file there is no folder either, and the line says so.
  std::ofstream(dir / "plain") << "p";
  // Here a parent of the folder is a regular file, so the system reports a different reason than
  // for a missing folder.
  ScriptRun blocked({"test.image"});
  blocked.script.out_dir = dir / "plain" / "sub";
  blocked.run();
  EXPECT_NE(blocked.out.str().find("  image not written to " + (dir / "plain/sub/capture.png").string() +
                                   ": Not a directory\n"),
            std::string::npos)
      << blocked.out.str();
}

// Only the last component of a name counts; where none is usable ("..", an empty name, a trailing
// slash) the default is taken. The absolute row matters because joining an absolute path with /
// would otherwise replace "out" altogether.
TEST(Script, ImagePathTable) {
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "out/capture.png"}, {"a.png", "out/a.png"},    {"../a.png", "out/a.png"},
      {"/etc/a.png", "out/a.png"},       {"..", "out/capture.png"}, {"", "out/capture.png"},
      {"dir/", "out/capture.png"},
  };
  for (const auto& [name, path] : cases) EXPECT_EQ(script_image_path("out", name), path) << name.value_or("-");
}

}  // namespace
}  // namespace vantolin::app
