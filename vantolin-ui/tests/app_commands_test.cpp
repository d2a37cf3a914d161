// Tests of the application commands through the command queue, as the console, script and MCP call them.
#include "vantolin-ui/commands/shell/app_commands.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/ascii.h"
#include "vantolin-core/tests/anim_fixture.h"
#include "vantolin-ui/app/idle.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/dialog_routing.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/clip_fixture.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::ui {
namespace {

// Runs the application commands against a real App without worker threads and a fake host, and
// checks their answers word for word together with the state they leave. A test sets up the app's
// state or the host's files by hand, queues a command and takes the finished results. The helpers
// differ in how much they run: one expects the answer from the call itself, one runs only the
// command queue, and one runs whole frames until a given call answers. Taken results do not come
// back, so a test must take them before it counts the next ones.
class AppCommandsTest : public ::testing::Test {
 protected:
  // Queues one call and gives its id.
  std::uint64_t call(std::string_view name, const CommandArgs& args = nlohmann::json::object()) {
    // Queueing also polls the command once, so a command that can finish at once has its result
    // waiting before any frame is run.
    return queue_command_json(app, host, name, args);
  }
  // The output of a call that finishes at once.
  CommandOutput now(std::string_view name, const CommandArgs& args = nlohmann::json::object()) {
    // The id is dropped because the one finished result must be this call's. A result left untaken
    // by an earlier call would make the count below fail.
    call(name, args);
    auto results = take_finished_commands(app);
    EXPECT_EQ(results.size(), 1u) << name;
    // The count above is a non-fatal check, as gtest's fatal ones need a function returning void.
    // An empty list therefore still gets here and must not reach back().
    return results.empty() ? CommandOutput{} : results.back().output;
  }
  // One frame's run of the queue; the results that finished in it.
  std::vector<CommandResult> poll() {
    // Only the queue runs here, not the rest of a frame, so jobs and dialogs stand still and each
    // poll sees just the state the test has set by hand.
    run_command_queue(app, host);
    return take_finished_commands(app);
  }
  // Frames until the call answers: its output.
  CommandOutput answer_of(std::uint64_t id) {
    // Finished results are looked at before the frame is run, so an answer given during the call
    // itself is found without moving the clock. Results of other ids met on the way are taken and
    // dropped. The limit of 20 makes a call that never answers a failure and not a hang.
    for (int frame = 0; frame < 20; ++frame) {
      for (const CommandResult& result : take_finished_commands(app))
        if (result.id == id) return result.output;
      // The clock is a member, so time keeps going forward when one test waits for several answers
      // in a row.
      clock += 0.1;
      update_app_state(app, host, FrameInput{.now = clock});
    }
    ADD_FAILURE() << "no answer";
    return {};
  }
  double clock = 0;

  // Without worker threads the jobs run inline in update_app_state. An opened file therefore stays
  // busy until a test runs a frame, which lets it look at the state before and after.
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
};

std::shared_ptr<const std::vector<std::uint8_t>> bytes(std::size_t n) {
  // make_shared passes its arguments on in parentheses, so n is the number of elements and 0 their
  // value. Only the size matters to the reports: 2048 bytes read as 2.0 KB.
  return std::make_shared<const std::vector<std::uint8_t>>(n, std::uint8_t{0});
}

TEST_F(AppCommandsTest, StatusWithNothingOpenHasThreeLines) {
  const CommandOutput out = now("app.status");
  EXPECT_TRUE(out.ok);
  EXPECT_FALSE(out.image);
  EXPECT_EQ(out.text, "showing: Images\nimages:  0\nbusy:    no");
  app.workspace = Workspace::Sdf;
  // A busy job in one entry is enough for "busy: yes". Nothing is selected, so the count goes to 1
  // and no active line appears.
  app.images.entries.push_back(ImageEntry{.id = 4, .job = {.busy = true}});
  EXPECT_EQ(now("app.status").text, "showing: SDF\nimages:  1\nbusy:    yes");
}

// A preview of the image form with the facts the status report reads.
PreviewOutput preview(std::uint64_t width, std::uint64_t height, core::ImageFormat format, bool lossy = false) {
  // The image form is one alternative of PreviewOutput, and the return converts to it. A test that
  // needs more fields takes it back with std::get.
  ImagePreview image;
  image.output.width = width;
  image.output.height = height;
  image.format = format;
  image.decoded_lossy = lossy;
  return image;
}

TEST_F(AppCommandsTest, StatusOfASelectedImage) {
  ImageEntry entry;
  entry.id = 2;
  entry.name = "tree.png";
  entry.size = {64, 32};
  entry.file_bytes = bytes(2048);
  // The result is a PNG of the source's own size, but no settings are marked as changed, so the
  // report calls the output unchanged and leaves out the result's format and palette.
  entry.result = preview(64, 32, core::ImageFormat::Png);
  app.images.entries.push_back(entry);
  app.images.selection = 2;
  const std::string head = "showing: Images\nimages:  1\nbusy:    no\nactive:  tree.png — 64×32, 2.0 KB\n";
  EXPECT_EQ(now("app.status").text,
            head + "output:  unchanged — the file as it is; change a setting or load a profile to start");

  // Painted bytes replace the "unchanged" line even though the settings are still untouched, since
  // the source is then no longer what the disk holds.
  app.images.entries[0].painted_bytes = bytes(10);
  EXPECT_EQ(now("app.status").text,
            head +
                "output:  the source as a UV editor painted it — the file on disk does not have the paint until "
                "the image is saved");

  // Once the group is marked as changed the report describes the result. The painted bytes set
  // above are still there, but their line gives way to the result's lines.
  app.images.groups["images"].changed = true;
  // The result is smaller than the 64×32 source, so the output line shows that it takes its size
  // from the result while the active line keeps the source's.
  ImagePreview indexed = std::get<ImagePreview>(preview(32, 16, core::ImageFormat::Zorb));
  indexed.output.prefiltered = true;
  // 64 bytes at four to an entry give the 16 entries in the report.
  indexed.output.palette = core::StagePalette{std::vector<std::uint8_t>(64), true, 0};
  indexed.output.colour_count = 4000;
  // The coarse flag adds the note about buckets to the colour count. Without it 4000 would read as
  // an exact figure.
  indexed.output.coarse = true;
  app.images.entries[0].result = indexed;
  EXPECT_EQ(now("app.status").text,
            head +
                "output:  32×16 (box prefilter active — not the exact filter path)\n"
                "format:  ZORB\n"
                "palette: 16 entries, index 0 reserved transparent\n"
                "source colours: 4000 distinct (bucketed — the image had more than the histogram tracks exactly)");

  // Without a palette or a colour count: three result lines.
  app.images.entries[0].result = preview(64, 32, core::ImageFormat::Webp, true);
  EXPECT_EQ(now("app.status").text, head +
                                        "output:  64×32\n"
                                        "format:  WebP (lossy — the result shown is the file decoded back)\n"
                                        "palette: off (lossy output)");
  // The decoded_lossy flag is off here, and the palette line still says lossy: for JPEG that
  // follows from the format. The format line goes without the bracketed note that WebP got with
  // the flag set.
  app.images.entries[0].result = preview(64, 32, core::ImageFormat::Jpeg);
  EXPECT_EQ(now("app.status").text, head + "output:  64×32\nformat:  JPEG\npalette: off (lossy output)");
  app.images.entries[0].result = preview(64, 32, core::ImageFormat::Tga);
  EXPECT_EQ(now("app.status").text, head + "output:  64×32\nformat:  TGA\npalette: off (RGBA8 out)");
  // A distance field ships as a grey PNG of the field's size.
  app.images.entries[0].result = FieldPreview{nullptr, 70, 40, {}, "SDF: …"};
  EXPECT_EQ(now("app.status").text, head + "output:  70×40\nformat:  PNG\npalette: off (RGBA8 out)");

  // A selection whose image is gone prints neither the active nor the result lines.
  app.images.selection = 9;
  EXPECT_EQ(now("app.status").text, "showing: Images\nimages:  1\nbusy:    no");
}

TEST_F(AppCommandsTest, StatusOfAScene) {
  // The first name is empty, so the report falls back to the second one, "bundle".
  app.scenes.scene = testing::counted_scene("", "bundle", 3, 2, 5, "/art/bundle");
  // One link points at image 7, which is not in the list yet, and the other at no image. Neither
  // makes the report say that textures were re-made.
  app.scenes.texture_links = {SceneTextureLink{.id = "t0", .image = 7}, SceneTextureLink{.id = "t1"}};
  const std::string tail = "\n         /art/bundle";
  EXPECT_EQ(
      now("app.status").text,
      "showing: Images\nimages:  0\nbusy:    no\nscene:   bundle — 3 mesh(es), 2 texture(s), 5 node(s), manifest v9" +
          tail);

  // Both names empty: nothing before the dash.
  app.scenes.scene->name.clear();
  app.scenes.scene->edits.unsaved_meshes = {"a", "b"};
  // Unsaved material edits count as one more item whatever their number: two meshes and this flag
  // give "3 edited and unsaved".
  app.scenes.scene->unsaved_material_edits = true;
  app.scenes.pending_dialog = scene_dialog::ConfirmOpen{"/art/other", (1ULL << 40) + 1};
  ImageEntry texture;
  texture.id = 7;
  texture.job.generation = 3;
  app.images.entries.push_back(texture);
  // The settings group of a scene's textures goes by "scene:" and the path the scene was opened
  // from, so the path here must match the one given to counted_scene.
  app.images.groups["scene:/art/bundle"].changed = true;
  // The 3 added at the end is the generation of the linked texture's job. While the two agree the
  // textures count as saved. The later step to generation 4 leaves this stored value behind, and
  // that turns them unsaved.
  app.scenes.texture_hash = 1000003u + 3u;  // as when the scene was opened
  std::string text = now("app.status").text;
  EXPECT_NE(text.find("\nscene:    — 3 mesh(es), 2 texture(s), 5 node(s), manifest v9, 3 edited and unsaved, "
                      "textures re-made in Images, working" +
                      tail),
            std::string::npos)
      << text;
  // A new run since: the re-made textures are unsaved.
  app.images.entries[0].job.generation = 4;
  text = now("app.status").text;
  EXPECT_NE(text.find("textures re-made in Images (unsaved), working"), std::string::npos) << text;
}

TEST_F(AppCommandsTest, StatusOfModelsAndClips) {
  ModelEntry one;
  one.before_scene = std::make_shared<const DrawScene>();
  one.source = bytes(2048);
  // 1280 of 2048 bytes is 1.25 KB, shown as 1.3 KB, and (1280 - 2048) / 2048 gives the -37.5%.
  one.optimized = core::OptimizeOutput{.output = std::vector<std::uint8_t>(1280)};
  one.before_counts = ModelCounts{12000, 0};
  one.after_counts = ModelCounts{3000, 0};
  app.models.models.push_back(one);
  const std::string head = "showing: Images\nimages:  0\nbusy:    no\n";
  EXPECT_EQ(now("app.status").text, head + "models:  1 mesh\n         2.0 KB → 1.3 KB (-37.5%), 12,000 → 3,000 tris");

  // The missing before_scene is what makes the report say "optimizing"; a model with a preview and
  // no result, as further down, does not. With no source bytes the sizes stay as they were, and
  // its 100 triangles are added on both sides: 12,100 → 3,100.
  ModelEntry fresh;  // just opened: no preview, no result; its after figures are its before ones
  fresh.before_counts = ModelCounts{100, 0};
  app.models.models.push_back(fresh);
  EXPECT_EQ(now("app.status").text,
            head + "models:  2 meshes, optimizing\n         2.0 KB → 1.3 KB (-37.5%), 12,100 → 3,100 tris");

  app.models.models.clear();
  // A total of 0 bytes has no percentage, so the report prints a dash in its place.
  app.models.models.push_back(ModelEntry{.before_scene = std::make_shared<const DrawScene>()});  // source total 0 bytes
  EXPECT_EQ(now("app.status").text, head + "models:  1 mesh\n         0 B → 0 B (—), 0 → 0 tris");
  app.models.models.clear();

  ClipEntry clip;
  // 1000 bytes stay below 1024 and print as plain bytes, while the 1120 of the output become 1.1
  // KB. The growth of 120 in 1000 is the 12.0%.
  clip.bytes = std::make_shared<const std::vector<std::uint8_t>>(1000);
  clip.settings.decimate = true;
  auto output = std::make_shared<core::AnimationGlbResult>();
  output->bytes.resize(1120);
  output->keys_before = 1500;
  output->keys_after = 900;
  output->clip_count = 1;
  clip.result = ClipResult{{}, output, nullptr};
  app.animations.clips.push_back(clip);
  EXPECT_EQ(now("app.status").text,
            head + "anims:   1 clip file, 1 animation, no rig\n         1000 B → 1.1 KB (12.0%), 1,500 → 900 keys");
  clip.job.busy = true;
  // The entry already in the list shares the first output, so changing that one would change both
  // files. A copy with two animations gives 1 + 2 = 3 in the total.
  auto two = std::make_shared<core::AnimationGlbResult>(*output);
  two->clip_count = 2;
  clip.result->output = two;
  // Both files add up: 2000 → 2240 bytes, 1,500 + 1,500 keys before and 900 + 900 after. One busy
  // file is enough for the whole block to say "optimizing".
  app.animations.clips.push_back(clip);
  EXPECT_EQ(now("app.status").text, head +
                                        "anims:   2 clip files, 3 animations, no rig, optimizing\n"
                                        "         2.0 KB → 2.2 KB (12.0%), 3,000 → 1,800 keys");
}

// The blocks keep the report's order whatever the tabs' order, and a workspace added through the
// seam puts its lines where its place says, its closing lines after the active image's.
TEST_F(AppCommandsTest, StatusBlocksFollowTheirPlacesNotTheTabs) {
  ModelEntry model;
  model.before_scene = std::make_shared<const DrawScene>();
  model.before_counts = ModelCounts{10, 0};
  app.models.models.push_back(model);
  // A clip file with no result yet still counts as a file, with 0 animations, 0 bytes and 0 keys.
  app.animations.clips.push_back(ClipEntry{});
  ImageEntry image;
  image.id = 3;
  image.name = "a.png";
  // The image's error is among the closing lines, so it is printed after the models and clips
  // although the active line stands above them.
  image.error = "bad settings";
  app.images.entries.push_back(image);
  app.images.selection = 3;
  WorkspaceSeam extra;
  extra.tab = Workspace{"extra"};
  extra.status = [](const App&, std::vector<std::string>& lines) { lines.push_back("extra:   between"); };
  // Blocks are sorted by place, and equal places keep the order of the workspace list. This puts
  // the added block after the models and before the clips, though its tab is the last.
  extra.status_place = 2;
  extra.status_closing = [](const App&, std::vector<std::string>& lines) { lines.push_back("extra:   last"); };
  app.workspaces.push_back(extra);  // after Models in the list: after its block at the same place
  EXPECT_EQ(now("app.status").text,
            "showing: Images\nimages:  1\nbusy:    no\nactive:  a.png — 0×0, 0 B\n"
            "models:  1 mesh\n         0 B → 0 B (—), 10 → 10 tris\n"
            "extra:   between\n"
            "anims:   1 clip file, 0 animations, no rig\n         0 B → 0 B (—), 0 → 0 keys\n"
            "error:   bad settings\nextra:   last");
}

// The poll made while queueing counts as the first settled one, so a wait in an idle app takes one
// more poll and no more.
TEST_F(AppCommandsTest, WaitAnswersOnTheSecondConsecutiveSettledPoll) {
  const std::uint64_t id = call("app.wait");
  // The queue polled it once at once: settled, but the first poll never answers.
  EXPECT_TRUE(take_finished_commands(app).empty());
  // A command that has not answered stays in the queue and is polled again. It leaves only once it
  // has its result.
  ASSERT_EQ(app.commands.queue.size(), 1u);
  const auto results = poll();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].id, id);
  EXPECT_EQ(results[0].output.text, "Idle.");
  EXPECT_TRUE(results[0].output.ok);
  EXPECT_TRUE(app.commands.queue.empty());
}

TEST_F(AppCommandsTest, AnUnsettledPollStartsTheCountAgain) {
  call("app.wait");  // settled poll 1
  // A rerun that is asked for but not started is enough to make the app unsettled; the entry's job
  // is not busy.
  app.images.entries.push_back(ImageEntry{.id = 2, .job = {.rerun = true}});
  EXPECT_TRUE(poll().empty());  // unsettled: back to 0
  app.images.entries.clear();
  EXPECT_TRUE(poll().empty());  // settled poll 1
  const auto results = poll();  // settled poll 2
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].output.text, "Idle.");
}

TEST_F(AppCommandsTest, WaitReturnsDuringAnExportThatKeepsTheAppBusy) {
  // Settled and idle are two different questions. The export keeps is_idle() false to the end of
  // the test, and the wait still answers on its second poll.
  app.models.export_state = model_export::ExportAll{};
  call("app.wait");
  const auto results = poll();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].output.text, "Idle.");
  EXPECT_FALSE(app.is_idle());
}

TEST_F(AppCommandsTest, WorkspaceShowsTheNamedWorkspace) {
  struct Case {
    const char* word;
    Workspace workspace;
    const char* answer;
  };
  const Case cases[] = {
      {"images", Workspace::Images, "Showing Images."},    {"sheets", Workspace::Sheets, "Showing Sheets."},
      {"envmaps", Workspace::EnvMaps, "Showing EnvMaps."}, {"sdf", Workspace::Sdf, "Showing SDF."},
      {"models", Workspace::Models, "Showing Models."},    {"scenes", Workspace::Scenes, "Showing Scenes."},
  };
  // Each case starts from Animations, which is not in the table, so a command that changed nothing
  // could not pass.
  for (const Case& c : cases) {
    app.workspace = Workspace::Animations;
    const CommandOutput out = now("app.workspace", {{"workspace", c.word}});
    EXPECT_EQ(out.text, c.answer);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(app.workspace, c.workspace) << c.word;
  }
}

// Each tab's word, as the console and the queue take it, from another workspace.
TEST_F(AppCommandsTest, EveryTabsWordShowsItsWorkspace) {
  ASSERT_EQ(app.workspaces.size(), 7u);
  for (const WorkspaceSeam& seam : app.workspaces) {
    // The starting workspace is always another than the one asked for, so that the check at the
    // end proves a change.
    app.workspace = seam.tab == Workspace::Images ? Workspace::Scenes : Workspace::Images;
    // The command takes the tab's word in lower case, while the answer keeps its own spelling:
    // "sdf" is answered with "Showing SDF."
    submit_console_line(app, host, "app.workspace " + core::ascii_lower(seam.word));
    const auto results = take_finished_commands(app);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].output.ok) << results[0].output.text;
    EXPECT_EQ(results[0].output.text, "Showing " + std::string(seam.word) + ".");
    EXPECT_EQ(app.workspace, seam.tab) << seam.word;
  }
}

// The help names every word the command takes, in tab order.
TEST(AppWorkspaceHelp, NamesEveryTabsWord) {
  // The description is put together from the workspace list, so adding, renaming or moving a tab
  // changes the text expected here.
  const std::vector<CommandSpec> rows = app_commands(builtin_workspaces());
  const auto spec =
      std::find_if(rows.begin(), rows.end(), [](const CommandSpec& r) { return r.name == "app.workspace"; });
  ASSERT_NE(spec, rows.end());
  EXPECT_EQ(spec->description,
            "Show a workspace: images, sheets, envmaps, sdf, models, animations or scenes. Each keeps what it has "
            "loaded while another is showing.");
}

TEST_F(AppCommandsTest, BadWorkspaceWordsAreRefusedAndChangeNothing) {
  app.workspace = Workspace::Models;
  const std::string choices = "one of: images, sheets, envmaps, sdf, models, animations, scenes";
  // Words must match exactly: a missing letter, capitals, an empty word and the start of a valid
  // word are all refused. There is no matching by prefix or without regard to case.
  for (const char* word : {"animation", "SDF", "", "image"}) {
    const CommandOutput out = now("app.workspace", {{"workspace", word}});
    EXPECT_FALSE(out.ok) << word;
    EXPECT_NE(out.text.find(choices), std::string::npos) << out.text;
  }
  // The argument is required, so leaving it out is a failure and not a question about the current
  // workspace, unlike perf.verbose without its argument.
  const CommandOutput missing = now("app.workspace");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(app.workspace, Workspace::Models);

  // The console line reports the word as the parser sees it.
  submit_console_line(app, host, "app.workspace animation");
  const auto results = take_finished_commands(app);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].output.ok);
  EXPECT_NE(results[0].output.text.find("must be one of: images, sheets, envmaps, sdf, models, animations, scenes"),
            std::string::npos)
      << results[0].output.text;
  EXPECT_EQ(app.workspace, Workspace::Models);
}

TEST_F(AppCommandsTest, EnvironmentHeadlessAndWithAGpuAndAWindow) {
  std::vector<std::string> lines;
  const std::string text = now("app.environment").text;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  // The report has no newline at its end, so the loop stops before the last line and it is added
  // here.
  lines.push_back(text.substr(start));
  ASSERT_EQ(lines.size(), 9u) << text;
  EXPECT_EQ(lines[0], "version              3.10.0");
  EXPECT_TRUE(lines[1] == "build                release" || lines[1] == "build                debug") << lines[1];
  EXPECT_EQ(lines[2], "os                   linux");
  // The labels are padded to 21 characters and the values start after them. The architecture
  // depends on the machine that runs the test, so only "unknown" is ruled out.
  EXPECT_EQ(lines[3].substr(0, 21), "arch                 ");
  EXPECT_NE(lines[3].substr(21), "unknown");
  EXPECT_EQ(lines[4], "gpuBackend           none");
  EXPECT_EQ(lines[5], "gpuAdapter           none (headless)");
  EXPECT_EQ(lines[6], std::string("guiToolkit           Dear ImGui ") + IMGUI_VERSION);
  EXPECT_EQ(lines[7], "pixelsPerPoint       unknown (headless)");
  EXPECT_EQ(lines[8], "window               none (headless)");

  app.gpu = GpuDescription{"OpenGL 3.3", "llvmpipe (LLVM 15.0.6, 256 bits)"};
  // These fractions are exact in binary, 900.03125 being 900 + 1/32, so the report must print all
  // their digits and may neither round them nor add zeros.
  app.screen = ScreenMetrics{1.25f, 1440.5f, 900.03125f};
  const std::string with = now("app.environment").text;
  EXPECT_NE(with.find("\ngpuBackend           OpenGL 3.3\n"), std::string::npos) << with;
  EXPECT_NE(with.find("\ngpuAdapter           llvmpipe (LLVM 15.0.6, 256 bits)\n"), std::string::npos) << with;
  EXPECT_NE(with.find("\npixelsPerPoint       1.25\nwindow               1440.5×900.03125 points"), std::string::npos)
      << with;
}

TEST_F(AppCommandsTest, VerboseTimingReportsAndSwitches) {
  // Without an argument the command only reports the state and leaves it alone, as the second such
  // call shows after the switch to on.
  EXPECT_EQ(now("perf.verbose").text, "Verbose timing off.");
  EXPECT_FALSE(app.images.verbose_timings);
  EXPECT_EQ(now("perf.verbose", {{"on", true}}).text, "Verbose timing on.");
  EXPECT_TRUE(app.images.verbose_timings);
  EXPECT_EQ(now("perf.verbose").text, "Verbose timing on.");
  EXPECT_EQ(now("perf.verbose", {{"on", false}}).text, "Verbose timing off.");
  EXPECT_FALSE(now("perf.verbose", {{"on", "yes"}}).ok);  // not a boolean: refused by the queue
  EXPECT_FALSE(app.images.verbose_timings);
}

TEST_F(AppCommandsTest, OpenWaitsForTheDialogsAnswer) {
  call("app.open");
  // The fake host records the request and gives no answer on its own, so the command stays in the
  // queue until the test sets the flag.
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<dialog::Open>(host.requests[0]));
  EXPECT_TRUE(app.dialogs.awaiting_open);
  EXPECT_FALSE(app.dialogs.open_answered);
  EXPECT_TRUE(poll().empty());
  EXPECT_TRUE(poll().empty());
  // The reply routing sets the answered flag once the chosen paths are opened.
  app.dialogs.open_answered = true;
  const auto results = poll();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].output.text, "Open dialog closed.");
  // Finishing clears both flags. An answered flag left set would let the next app.open finish
  // before its own dialog is answered.
  EXPECT_FALSE(app.dialogs.awaiting_open);
  EXPECT_FALSE(app.dialogs.open_answered);
}

TEST_F(AppCommandsTest, ImportOfAFileThatDoesNotReadFailsWithTheReadError) {
  const CommandOutput out = now("app.import", {{"path", "/art/missing.png"}});
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.text, "app.import: No such file or directory");
  // A read error goes back in the answer alone. A file that is read and then refused, as in the
  // next test, also leaves a line in the log.
  EXPECT_TRUE(app.log.empty());
}

TEST_F(AppCommandsTest, ImportOfAFileThatDoesNotOpenIsNoSuccess) {
  // The name says PNG but the three bytes are no image, so the file passes the choice by extension
  // and fails when it is decoded.
  host.fs.files["/art/tree.png"] = {1, 2, 3};
  host.fs.files["/art/notes.txt"] = {1};
  const CommandOutput image = now("app.import", {{"path", "/art/tree.png"}});
  EXPECT_FALSE(image.ok);
  EXPECT_EQ(image.text,
            "app.import: tree.png did not open: tree.png is not an image this tool reads — PNG, TGA, JPEG, WebP or "
            "ZORB.");
  const CommandOutput other = now("app.import", {{"path", "/art/notes.txt"}});
  EXPECT_FALSE(other.ok);
  EXPECT_EQ(other.text,
            "app.import: notes.txt did not open: notes.txt is not a file Vantolin opens — PNG, TGA, JPEG, WebP, "
            ".zorb, .glb, a scene or a .zip of one.");
  // One line for each refused file. The log has the bare reason, and the command's answer puts its
  // own name and "did not open" before it.
  ASSERT_EQ(app.log.size(), 2u);
  EXPECT_EQ(app.log.entries()[1].text,
            "notes.txt is not a file Vantolin opens — PNG, TGA, JPEG, WebP, .zorb, .glb, a scene or a .zip of one.");
  EXPECT_EQ(app.workspace, Workspace::Images);
}

TEST_F(AppCommandsTest, AnImportedImageShowsInImagesAndTheWaitEndsOnceItsResultIsIn) {
  const SharedBytes png = testing::png_file(6, 4);
  host.fs.files["/art/p.png"] = *png;
  // Starting from another workspace makes the switch to Images the import's own doing.
  app.workspace = Workspace::Models;
  const CommandOutput opened = now("app.import", {{"path", "/art/p.png"}});
  EXPECT_TRUE(opened.ok);
  EXPECT_EQ(opened.text, "Opened p.png. The Images workspace is showing.");
  EXPECT_EQ(app.workspace, Workspace::Images);
  ASSERT_EQ(app.images.entries.size(), 1u);
  EXPECT_EQ(app.images.entries[0].path, "/art/p.png");
  // The import answers as soon as the image is open, not when its result is ready. No frame has
  // run yet, so the job is still busy and the status below has no output line.
  EXPECT_TRUE(app.images.entries[0].job.busy);
  // Opened into an empty selection, the image is the one shown.
  ASSERT_TRUE(app.images.selection);
  EXPECT_EQ(*app.images.selection, app.images.entries[0].id);
  // The size shown is the file's, whatever the encoder made of the fixture.
  EXPECT_EQ(now("app.status").text, "showing: Images\nimages:  1\nbusy:    yes\nactive:  p.png \u2014 6\u00d74, " +
                                        std::to_string(png->size()) + " B");

  // The inline worker answers in the first frame; the wait ends on the second settled poll.
  const std::uint64_t wait = call("app.wait");
  std::vector<CommandResult> finished;
  // The wait was queued while the job was busy, so its count starts only after the result is in.
  // The loop stops at the first answer, and five frames are the most it may take.
  for (int frame = 1; frame <= 5 && finished.empty(); ++frame) {
    update_app_state(app, host, FrameInput{.now = frame * 0.1});
    finished = take_finished_commands(app);
  }
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].id, wait);
  EXPECT_EQ(finished[0].output.text, "Idle.");
  EXPECT_TRUE(app.images.entries[0].result);
  // rfind from position 0 tests only the start of the text, as the lines after it depend on what
  // the encoder made of the fixture.
  EXPECT_EQ(now("app.status").text.rfind("showing: Images\nimages:  1\nbusy:    no\nactive:  p.png", 0), 0u);
}

// A triangle model whose vertex count is `count`: 2^32 in its 36-byte buffer opens, and then does
// not load on the models worker.
std::vector<std::uint8_t> triangle_model(const std::string& count) {
  // The count comes as text and goes into the JSON as it is written, so it can be a number that
  // does not fit in 32 bits; cut to 32 bits, 2^32 would be 0. The buffer holds three corners of 12
  // bytes each, which only a count of 3 matches.
  core::testing::BinBytes bin;
  bin.f32({0, 0, 0, 1, 0, 0, 0, 1, 0});
  return core::testing::make_glb(
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
      R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"buffers":[{"byteLength":36}],)"
      R"("bufferViews":[{"buffer":0,"byteLength":36}],"accessors":[{"bufferView":0,"componentType":5126,"count":)" +
          count + R"(,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}]})",
      bin.bytes);
}

// A clip file whose triangle claims nine corners: the clip opens, its mesh does not load.
std::vector<std::uint8_t> clip_with_a_mesh_past_its_view() {
  std::vector<std::uint8_t> glb = testing::clip_glb({.nodes = testing::bones(2), .animated = {1}, .mesh = true});
  const std::string from = R"("count":3,"type":"VEC3")";
  // The JSON lies in the file as plain text and can be searched byte by byte.
  auto at = std::search(glb.begin(), glb.end(), from.begin(), from.end());
  EXPECT_NE(at, glb.end());
  // Eight characters, "count" with its quotes and the colon, come before the digit. One digit
  // replaces another, so no length or offset in the file moves. Nine corners need 108 bytes where
  // the triangle has 36.
  at[8] = '9';
  return glb;
}

TEST_F(AppCommandsTest, AnImportedModelAnswersOnceItHasLoadedOrWithWhyItDidNot) {
  host.fs.files["/art/acc_count_2p32.glb"] = triangle_model("4294967296");
  host.fs.files["/art/parts.glb"] = triangle_model("3");
  host.fs.files["/art/walk.glb"] = clip_with_a_mesh_past_its_view();
  // A model that does not load makes the import fail. For the clip file the import succeeds, as
  // its animation did open, and the trouble with its mesh is added to the answer.
  const struct {
    const char* path;
    bool ok;
    std::string text;
  } cases[] = {
      {"/art/acc_count_2p32.glb", false,
       "app.import: Failed to load acc_count_2p32.glb: accessor 0 reads past the end of buffer 0."},
      {"/art/parts.glb", true, "Opened parts.glb. The Models workspace is showing."},
      {"/art/walk.glb", true,
       "Opened walk.glb. The Animations workspace is showing. Its mesh did not load in Models: accessor 2 reads "
       "past the end of buffer 0."},
  };
  for (const auto& c : cases) {
    const std::uint64_t id = call("app.import", {{"path", c.path}});
    EXPECT_TRUE(take_finished_commands(app).empty()) << c.path << " answered before it loaded";
    const CommandOutput out = answer_of(id);
    EXPECT_EQ(out.ok, c.ok) << c.path;
    EXPECT_EQ(out.text, c.text);
  }
  // The model that did not load stays open, as the console has said.
  EXPECT_EQ(app.models.models.size(), 3u);
}

// A triangle drawn twice through GPU instancing whose attributes disagree on the count: loading it
// warns so.
std::vector<std::uint8_t> model_with_uneven_instances() {
  // The order of these writes sets the offsets in the JSON below: the triangle starts at byte 0,
  // the translations at 36 and the scale at 60. Adding or moving a write means changing the views
  // too.
  core::testing::BinBytes bin;
  bin.f32({0, 0, 0, 1, 0, 0, 0, 1, 0});  // the triangle
  bin.f32({0, 0, 0, 2, 0, 0});           // two translations
  bin.f32({1, 1, 1});                    // one scale
  return core::testing::make_glb(
      R"({"asset":{"version":"2.0"},"extensionsUsed":["EXT_mesh_gpu_instancing"],"scene":0,"scenes":[{"nodes":[0]}],)"
      R"("nodes":[{"mesh":0,"extensions":{"EXT_mesh_gpu_instancing":{"attributes":{"TRANSLATION":1,"SCALE":2}}}}],)"
      R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"buffers":[{"byteLength":84}],)"
      R"("bufferViews":[{"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":24},)"
      R"({"buffer":0,"byteOffset":60,"byteLength":12}],"accessors":[)"
      R"({"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},)"
      R"({"bufferView":1,"componentType":5126,"count":2,"type":"VEC3"},)"
      R"({"bufferView":2,"componentType":5126,"count":1,"type":"VEC3"}]})",
      bin.bytes);
}

// What loading the model warned of comes with the answer, once it has loaded.
TEST_F(AppCommandsTest, AnImportedModelAnswersWithTheWarningsOfItsLoading) {
  // The second instance has a translation but no scale. That is only a warning: the model loads,
  // and the answer is a success with the warning on a line of its own.
  host.fs.files["/art/rows.glb"] = model_with_uneven_instances();
  const std::uint64_t id = call("app.import", {{"path", "/art/rows.glb"}});
  const CommandOutput out = answer_of(id);
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(out.text,
            "Opened rows.glb. The Models workspace is showing.\n  warning: node 0: EXT_mesh_gpu_instancing attributes "
            "disagree on the instance count; the short ones are padded with identity");
}

TEST_F(AppCommandsTest, ImportOfAScenePathWaitsForTheScenesWorkspace) {
  const std::string not_ours =
      " is not a file Vantolin opens — PNG, TGA, JPEG, WebP, .zorb, .glb, a scene or a .zip of one.";
  // The reason depends on the path. A last part with no extension, or with nothing after its dot,
  // is refused as a kind of file, while scene.json and the .qesh file are looked for and not
  // found. The answer repeats the whole path, and a refusal names only its last part.
  const std::pair<const char*, std::string> cases[] = {
      {"/art/bundle", "bundle" + not_ours},
      {"/art/scene.json", "No such file or directory"},
      {"/art/odd.", "odd." + not_ours},
      {"C:\\art\\hero.qesh", "No such file or directory"},
  };
  for (const auto& [path, why] : cases) {
    app.scenes.pending_dialog = scene_dialog::ConfirmOpen{"/art/x", 1};  // an answer is awaited
    call("app.import", {{"path", path}});
    EXPECT_TRUE(take_finished_commands(app).empty()) << path;
    EXPECT_TRUE(poll().empty()) << path;
    // With the question gone and no new scene open, the next poll has to report the failure.
    app.scenes.pending_dialog = std::monostate{};
    const auto results = poll();
    ASSERT_EQ(results.size(), 1u) << path;
    EXPECT_FALSE(results[0].output.ok);
    EXPECT_EQ(results[0].output.text, std::string("app.import: no scene bundle opened from ") + path + ": " + why);
  }
}

TEST_F(AppCommandsTest, ASceneThatFailsToOpenAfterTheQuestionGivesItsReason) {
  testing::put_file(host, "/art/loose/readme.txt", {'r'});
  // The declined round comes second on purpose of the check: the app is the same, so a reason kept
  // from the failed attempt before it would show up in its answer.
  for (const bool discard : {true, false}) {
    app.scenes.scene = testing::counted_scene("Old", "old", 0, 0, 0, "/art/old");
    // Unsaved edits are what make the app ask before it replaces the open scene, so both rounds
    // need a scene that has some.
    app.scenes.scene->unsaved_material_edits = true;
    const std::uint64_t id = call("app.import", {{"path", "/art/loose"}});
    EXPECT_TRUE(take_finished_commands(app).empty());
    for (DialogReply& reply : host.take_replies()) {
      // The host's own answer is overwritten with the one under test. The reply then goes through
      // the same routing as a real one, and only after that can the import finish.
      if (auto* confirmed = std::get_if<dialog::Confirmed>(&reply)) confirmed->yes = discard;
      route_dialog_reply(app, host, std::move(reply));
    }
    const CommandOutput out = answer_of(id);
    EXPECT_FALSE(out.ok);
    // Declined, nothing was tried: the console has the question, not a reason.
    EXPECT_EQ(out.text, discard ? "app.import: no scene bundle opened from /art/loose: No scene.json in /art/loose — "
                                  "that directory is not an exported scene bundle."
                                : "app.import: no scene bundle opened from /art/loose — the console says why");
  }
}

TEST_F(AppCommandsTest, ImportOfASceneThatOpenedReportsIt) {
  app.scenes.pending_dialog = scene_dialog::ConfirmOpen{"/art/x", 1};
  call("app.import", {{"path", "/art/bundle"}});
  // The answer comes on a later frame, and the scene opens.
  app.scenes.pending_dialog = std::monostate{};
  app.scenes.scene = testing::counted_scene("Harbour", "bundle", 4, 1, 9, "/art/bundle");
  // The import knows a new scene by this counter, not by a scene being open. Setting the scene
  // without raising it would leave the import reporting a failure.
  app.scenes.scene_generation += 1;
  const auto results = poll();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].output.ok);
  EXPECT_EQ(results[0].output.text,
            "Opened Harbour: 4 mesh(es), 1 texture(s), 9 node(s). The Scenes workspace is showing.");
}

// What opening the scene warned of comes with the answer.
TEST_F(AppCommandsTest, AnImportedSceneAnswersWithTheWarningsOfItsOpening) {
  // The texture's path leads out of the bundle's folder, where no such file was put. The scene
  // opens all the same, with 0 textures in the count and the warning on its own line.
  testing::put_tiny_bundle(host, "/art/tiny", testing::tiny_manifest("tiny", "../shared/tex.zorb"));
  call("app.import", {{"path", "/art/tiny"}});
  std::vector<CommandResult> results = take_finished_commands(app);
  // The import may finish in the call itself or on the next poll. The test accepts either, as only
  // the answer matters here.
  if (results.empty()) results = poll();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].output.text,
            "Opened tiny: 1 mesh(es), 0 texture(s), 1 node(s). The Scenes workspace is showing.\n  warning: texture "
            "'tex': marked embedded but '../shared/tex.zorb' is not in this bundle \u2014 materials using it will "
            "render untextured");
}

TEST_F(AppCommandsTest, ImportOfABundleItsSceneJsonOrItsArchiveReportsTheScene) {
  testing::put_tiny_bundle(host, "/art/tiny");
  // The archive is made from the files the host holds, so the bundle has to be put there first.
  testing::put_file(host, "/art/tiny.zip", testing::bundle_zip(host, "/art/tiny"));
  for (const char* path : {"/art/tiny/scene.json", "/art/tiny", "/art/tiny.zip"}) {
    call("app.import", {{"path", path}});
    std::vector<CommandResult> results = take_finished_commands(app);
    if (results.empty()) results = poll();
    ASSERT_EQ(results.size(), 1u) << path;
    EXPECT_EQ(results[0].output.text,
              "Opened tiny: 1 mesh(es), 1 texture(s), 1 node(s). The Scenes workspace is showing.")
        << path;
    EXPECT_EQ(app.workspace, Workspace::Scenes);
  }
  // The counter goes up with each opening, even when the same scene is opened again: three paths,
  // three generations. The status below shows the path of the last one, the archive.
  EXPECT_EQ(app.scenes.scene_generation, 3u);
  const std::string status = now("app.status").text;
  EXPECT_NE(status.find("scene:   tiny — 1 mesh(es), 1 texture(s), 1 node(s), manifest v9\n         /art/tiny.zip"),
            std::string::npos)
      << status;
}

TEST_F(AppCommandsTest, AnOpenSceneLeftFromBeforeIsNotTheImportedOne) {
  app.scenes.scene = testing::counted_scene("Old", "old", 0, 0, 0, "/art/old");
  // The counter stands at 1 before the import and is not raised, as the file is missing. The open
  // scene is therefore not taken for the result, and "Old" does not appear in the answer.
  app.scenes.scene_generation = 1;
  call("app.import", {{"path", "/art/other/scene.json"}});
  const auto results = take_finished_commands(app);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].output.text,
            "app.import: no scene bundle opened from /art/other/scene.json: No such file or directory");
}

TEST_F(AppCommandsTest, ImportTakesTheRestOfAConsoleLineAsThePath) {
  // The path argument takes the rest of the line, so the space does not end it. The file is
  // missing and the import fails, but the message shows the path as it arrived.
  submit_console_line(app, host, "app.import /art/my folder/scene.json");
  const auto results = take_finished_commands(app);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_NE(results[0].output.text.find("from /art/my folder/scene.json"), std::string::npos) << results[0].output.text;
}

TEST(AppCommandRows, NamesArgumentsAndDescriptions) {
  const std::vector<CommandSpec> rows = app_commands(builtin_workspaces());
  std::vector<std::string> names;
  for (const CommandSpec& row : rows) {
    names.push_back(row.name);
    EXPECT_FALSE(row.console_only) << row.name;
    EXPECT_NE(row.handler, nullptr) << row.name;
  }
  // The checks below go by index, so the order matters as well as the names: 3 is the import, 4
  // the workspace, 5 the environment and 6 the timing switch.
  EXPECT_EQ(names, (std::vector<std::string>{"app.status", "app.wait", "app.open", "app.import", "app.workspace",
                                             "app.environment", "perf.verbose"}));
  EXPECT_EQ(rows[1].description,
            "Block until the pipeline has settled. Call this before reading results or capturing.");
  ASSERT_EQ(rows[3].args.size(), 1u);
  EXPECT_EQ(rows[3].args[0].name, "path");
  EXPECT_TRUE(rows[3].args[0].required);
  EXPECT_TRUE(rows[3].args[0].rest);
  ASSERT_EQ(rows[4].args.size(), 1u);
  EXPECT_TRUE(rows[4].args[0].required);
  EXPECT_FALSE(rows[4].args[0].rest);
  EXPECT_EQ(rows[4].args[0].kind.choices,
            (std::vector<std::string>{"images", "sheets", "envmaps", "sdf", "models", "animations", "scenes"}));
  ASSERT_EQ(rows[6].args.size(), 1u);
  EXPECT_EQ(rows[6].args[0].kind.type, ArgKind::Type::Boolean);
  EXPECT_FALSE(rows[6].args[0].required);
  EXPECT_EQ(rows[5].description.rfind("Report the version, a debug or release build, the OS and architecture,", 0), 0u);
  EXPECT_NE(rows[5].description.find("pixels per point and the window size. None of these are visible from a "
                                     "screenshot — paste this into a bug report."),
            std::string::npos);
}

}  // namespace
}  // namespace vantolin::ui
