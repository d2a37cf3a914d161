// scene.save, scene.export and scene.capture as the script and MCP call them: refusals that write
// nothing, a save that waits for Images, and a capture that waits for the 3D view to be drawn.
#include "vantolin-ui/commands/scenes/scene_file_commands.h"

#include <gtest/gtest.h>

#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-ui/scenes/ui/viewport.h"
#include "vantolin-ui/tests/command_rig.h"
#include "vantolin-ui/tests/scene_fixtures.h"
#include "vantolin-ui/view3d/capture.h"

namespace vantolin::ui {
namespace {

// The three escaped bytes are the UTF-8 form of an em dash. Save and export share this text, while
// capture has its own.
constexpr const char* kNoScene = "no scene is open \xE2\x80\x94 app.import a scene.json first";

// Runs commands on the tiny bundle and follows one by its id across frames. A command may finish
// within the call or some frames later, so answer() looks at once and then steps with frame(),
// while a test that cares about the exact frame calls frame() itself. Both discard finished
// results of other ids, so follow one command at a time.
class SceneFileCommandsTest : public testing::CommandRig {
 protected:
  void open_tiny() {
    testing::put_tiny_bundle(host, "/b/tiny");
    app.openers.scene(app, host, "/b/tiny");
    wait();
  }
  // One frame; the finished result of `id`, if it finished in it.
  std::optional<CommandOutput> frame(std::uint64_t id) {
    // The shared clock moves on by 0.1 with each frame, so time never stands still between two
    // updates.
    update_app_state(app, host, FrameInput{.now = (clock_base += 0.1)});
    for (CommandResult& result : take_finished_commands(app))
      if (result.id == id) return std::move(result.output);
    return std::nullopt;
  }
  // The result of `id` as the call left it, else after up to `limit` frames.
  std::optional<CommandOutput> answer(std::uint64_t id, int limit = 5) {
    for (CommandResult& result : take_finished_commands(app))
      if (result.id == id) return std::move(result.output);
    for (int i = 0; i < limit; ++i)
      if (auto out = frame(id)) return out;
    return std::nullopt;
  }
  std::map<std::string, Bytes> files_under(const std::string& folder) const {
    std::map<std::string, Bytes> out;
    // The slash added to the prefix keeps a sibling such as /out/copy2 out of /out/copy. Keys are
    // relative to the folder, so /b/tiny/tex.zorb is listed as tex.zorb and two folders can be
    // compared.
    for (const auto& [path, bytes] : host.fs.files)
      if (path.starts_with(folder + "/")) out[path.substr(folder.size() + 1)] = bytes;
    return out;
  }
};

TEST_F(SceneFileCommandsTest, WithoutASceneNothingRuns) {
  EXPECT_EQ(failure("scene.save", {{"dir", "/out/a"}}), kNoScene);
  EXPECT_EQ(failure("scene.export", {{"path", "/out/a.glb"}}), kNoScene);
  EXPECT_EQ(failure("scene.capture"),
            "no scene is open \xE2\x80\x94 app.import a bundle's scene.json or its folder first");
  // A refused capture must not switch the workspace, though a capture with a scene open does.
  EXPECT_EQ(app.workspace, Workspace::Images);
}

TEST_F(SceneFileCommandsTest, ExportWritesOnlyANewAbsoluteGlb) {
  open_tiny();
  testing::put_file(host, "/out/kept.glb", Bytes{'k', 'e', 'e', 'p'});
  // A directory with a .glb name has to be refused as existing too, not just a file.
  host.fs.dirs.insert("/out/folder.glb");
  struct Case {
    std::string path, error;
  };
  for (const Case& c :
       {Case{"out/s.glb", "\"out/s.glb\" is not an absolute path"}, Case{"", "\"\" is not an absolute path"},
        Case{"/out/s.gltf", "the path has to end in .glb"}, Case{"/out/s.glb.png", "the path has to end in .glb"},
        Case{"/out/kept.glb", "/out/kept.glb already exists \xE2\x80\x94 a command never overwrites"},
        Case{"/out/folder.glb", "/out/folder.glb already exists \xE2\x80\x94 a command never overwrites"},
        Case{"/out/kept.glb/s.glb", "could not write /out/kept.glb/s.glb: Not a directory"}})
    EXPECT_EQ(failure("scene.export", {{"path", c.path}}), c.error) << c.path;
  EXPECT_EQ(host.fs.files.at("/out/kept.glb"), (Bytes{'k', 'e', 'e', 'p'}));
  // The one file is kept.glb, so none of the refused paths left anything behind.
  EXPECT_EQ(files_under("/out").size(), 1u);

  app.log.clear();
  // The upper-case ending is accepted, and the file keeps the name as given.
  const std::string line = text("scene.export", {{"path", "/out/S.GLB"}});
  ASSERT_TRUE(host.fs.files.count("/out/S.GLB"));
  // The rounding is worked out here by hand, apart from whole_kilobytes: adding 512 before the
  // division rounds halves up, so 1536 gives 2048 / 1024 = 2.
  const std::size_t kb = (host.fs.files.at("/out/S.GLB").size() + 512) / 1024;
  EXPECT_EQ(line, "Exported 1 mesh(es), 2 triangle(s) and 1 texture(s) to /out/S.GLB (" + std::to_string(kb) + " KB)");
  ASSERT_EQ(app.log.size(), 1u);
  EXPECT_EQ(app.log.entries()[0].text, line);
  // Typed on the console the path takes the rest of the line, blanks and all.
  submit_console_line(app, host, "scene.export /out/with  blank.glb");
  EXPECT_TRUE(host.fs.files.count("/out/with blank.glb"));
}

TEST_F(SceneFileCommandsTest, SaveRefusesWhatItWouldOverwriteAndWritesNothing) {
  open_tiny();
  // A copy taken before the refusals, against which the folder is compared afterwards, contents
  // included.
  const auto source = files_under("/b/tiny");
  testing::put_file(host, "/out/full/other.txt", Bytes{1});
  struct Case {
    std::string dir, error;
  };
  for (const Case& c :
       {Case{"copy", "\"copy\" is not an absolute path"},
        Case{"/b/tiny/",
             "that is the directory the scene was opened from \xE2\x80\x94 scene.save never overwrites; "
             "Save Scene As\xE2\x80\xA6 in the app does, after asking"},
        Case{"/out/full",
             "/out/full already holds 1 file(s) \xE2\x80\x94 scene.save writes only into a new or empty directory"}}) {
    // The trailing slash in the second case checks that the scene's own folder is recognised
    // however it is spelled. The texts here carry the command's name in front, which is added in
    // the comparison below.
    const std::optional<CommandOutput> out = answer(queue_command_json(app, host, "scene.save", {{"dir", c.dir}}));
    ASSERT_TRUE(out) << c.dir;
    EXPECT_FALSE(out->ok);
    EXPECT_EQ(out->text, "scene.save: " + c.error);
  }
  EXPECT_EQ(files_under("/b/tiny"), source);
  EXPECT_EQ(files_under("/out"), (std::map<std::string, Bytes>{{"full/other.txt", Bytes{1}}}));
}

TEST_F(SceneFileCommandsTest, SaveWaitsWhileADialogWaitsAndAnswersOnceTheFilesAreWritten) {
  open_tiny();
  // The texture re-made in Images, and a question of the window still unanswered.
  EXPECT_EQ(text("image.select", {{"target", "1"}}).rfind("Selected tex.zorb", 0), 0u);
  EXPECT_EQ(text("palette.set", {{"size", 2}}).rfind("Palette updated.", 0), 0u);
  // Any open question of the window will do to hold the save back; this one is set directly
  // instead of being raised through the interface.
  app.scenes.pending_dialog = scene_dialog::ConfirmOpen{"/b/other", app.scenes.next_request_id};
  const std::uint64_t id = queue_command_json(app, host, "scene.save", {{"dir", "/out/copy"}});
  // Ten frames pass without an answer or a file. Once the question is cleared, the very next frame
  // has to finish the save.
  EXPECT_FALSE(answer(id, 10));
  EXPECT_TRUE(files_under("/out/copy").empty());
  app.scenes.pending_dialog = std::monostate{};
  const std::optional<CommandOutput> out = frame(id);
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->ok) << out->text;
  // The newlines on both sides check that the report is a line of its own within a longer answer.
  EXPECT_NE(out->text.find("\nSaved 3 file(s) to /out/copy\n"), std::string::npos) << out->text;
  const auto written = files_under("/out/copy");
  ASSERT_EQ(written.size(), 3u);
  // The texture is the Images result; the mesh comes back as it was.
  EXPECT_NE(written.at("tex.zorb"), host.fs.files.at("/b/tiny/tex.zorb"));
  EXPECT_EQ(written.at("quad.qesh"), host.fs.files.at("/b/tiny/quad.qesh"));
}

TEST_F(SceneFileCommandsTest, CaptureShowsThe3dViewWaitsTwoFramesAndReturnsThePng) {
  open_tiny();
  // Both the workspace and the view mode start out wrong, so the checks after the call show that
  // the command itself changed them. The selection gives the overlay something to draw.
  app.workspace = Workspace::Images;
  app.scenes.view_mode = 1;  // the UV editor alone
  app.scenes.selected_node = 0;
  update_scene_draw_list(app.scenes, app.images, 16.0 / 10);
  ASSERT_TRUE(app.scenes.view.scene);
  const std::uint64_t id = queue_command_json(app, host, "scene.capture", nlohmann::json::object());
  EXPECT_EQ(app.workspace, Workspace::Scenes);
  EXPECT_EQ(app.scenes.view_mode, 2);
  // The view as its widget leaves it on the two frames drawn next.
  for (int drawn = 0; drawn < 2; ++drawn) {
    // No widget is drawn in this test, so the loop sets the size and raises the frame count by
    // hand. After the first pass the count has risen by one and no capture is queued yet; the job
    // appears in the frame that follows the second rise.
    EXPECT_FALSE(app.captures->busy()) << drawn;
    EXPECT_FALSE(frame(id));
    app.scenes.view.pixel_size = std::pair{64u, 40u};
    ++app.scenes.view.frame_count;
  }
  EXPECT_FALSE(frame(id));
  std::vector<CaptureJob> jobs = app.captures->hand_out();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].width, 64u);
  EXPECT_EQ(jobs[0].height, 40u);
  const auto* view = std::get_if<SingleViewFrame>(&jobs[0].content);
  ASSERT_TRUE(view);
  // The job must refer to the same scene the view draws, with the same background, so that the
  // picture matches the screen.
  EXPECT_EQ(view->scene, app.scenes.view.scene);
  EXPECT_EQ(view->clear, kViewClearColor);
  EXPECT_FALSE(view->grid_lines.empty());
  EXPECT_FALSE(view->overlay_lines.empty());  // the selected node's box
  // Handing the job out does not finish the command; it waits until finish() delivers the pixels
  // for the job's id.
  EXPECT_FALSE(frame(id));

  CaptureImage image{std::vector<std::uint8_t>(64 * 40 * 4, 200), 64, 40};
  // One channel of the first pixel differs from the rest, so the decoded PNG shows that pixel
  // first and the next one, starting at index 4, still at 200.
  image.rgba[0] = 0;
  app.captures->finish(jobs[0].id, std::move(image));
  const std::optional<CommandOutput> out = frame(id);
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->ok) << out->text;
  // The literal is split because a hex escape takes in every hex digit after it: unsplit, \x97
  // would run on into the 40.
  EXPECT_EQ(out->text,
            "Captured the scene 64\xC3\x97"
            "40.");
  EXPECT_EQ(out->file_name, "scene.png");
  ASSERT_TRUE(out->image);
  const auto png = core::decode_png(out->image->png);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 64u);
  EXPECT_EQ(png->height, 40u);
  EXPECT_EQ(png->rgba[0], 0);
  EXPECT_EQ(png->rgba[4], 200);
}

TEST_F(SceneFileCommandsTest, CaptureFailsWithoutASizeAfterThirtyFramesOrWithTheRenderError) {
  open_tiny();
  const std::uint64_t id = queue_command_json(app, host, "scene.capture", nlohmann::json::object());
  // The call itself is the first of the thirty polls.
  int frames = 1;
  std::optional<CommandOutput> out;
  while (!(out = frame(id)) && frames < 100) ++frames;
  ASSERT_TRUE(out);
  // The counter starts at 1 and grows after each frame without an answer, so 30 means 29 empty
  // frames and an answer on the next. The bound of 100 ends the loop if no answer comes.
  EXPECT_EQ(frames, 30);
  EXPECT_EQ(out->text,
            "scene.capture: the 3D view has no size on screen \xE2\x80\x94 show the Scenes tab in 3D or "
            "Split first");
  // Giving up must leave no capture behind in the queue.
  EXPECT_FALSE(app.captures->busy());

  // A zero side is no size either; a real one past the wait reaches the renderer, whose error is the answer.
  for (auto [size, error] : {std::pair{std::pair{0u, 10u}, true}, {std::pair{10u, 10u}, false}}) {
    app.scenes.view.pixel_size = size;
    const std::uint64_t again = queue_command_json(app, host, "scene.capture", nlohmann::json::object());
    // Jobs are collected after each unanswered frame, because the loop does not assume in which
    // frame one appears. Finishing a job with a string instead of an image reports an error, which
    // a later frame returns as the answer. With a zero side the wait runs out first, and the bound
    // of 40 leaves room for its thirty frames.
    for (frames = 1; !(out = frame(again)) && frames < 40; ++frames) {
      for (const CaptureJob& job : app.captures->hand_out())
        app.captures->finish(job.id, std::string(kDrewNothingError));
    }
    ASSERT_TRUE(out);
    EXPECT_EQ(out->text, error ? "scene.capture: the 3D view has no size on screen \xE2\x80\x94 show the Scenes tab in "
                                 "3D or Split first"
                               : "scene.capture: the capture drew nothing");
  }
}

}  // namespace
}  // namespace vantolin::ui
