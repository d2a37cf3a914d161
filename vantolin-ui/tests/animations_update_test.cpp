/*
 * Drives the animation workspace through whole frames, with workers that run inline and a fake
 * host that records dialog requests and holds files in memory. `open` adds a clip, and
 * `frame(now)` takes in replies, sends jobs whose due time has come, follows the open models and
 * moves the playhead. A reply is taken in by a later frame than the one that sent the job, so
 * `busy` can be seen in between. Exports travel through `w.pending`: a request waits there until
 * the clips settle, turns into a folder or save dialog, and `on_clips_export_folder` finishes the
 * folder case. Frame times have to rise, and `w.now` is set by hand before an edit, because the
 * due time is counted from it.
 */
#include <gtest/gtest.h>

#include "vantolin-ui/animations/clip_jobs.h"
#include "vantolin-ui/animations/export.h"
#include "vantolin-ui/animations/open_clip.h"
#include "vantolin-ui/animations/update.h"
#include "vantolin-ui/animations/worker.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/tests/clip_fixture.h"
#include "vantolin-ui/tests/fake_host.h"

namespace vantolin::ui {
namespace {

using testing::bones;
using testing::clip_glb;
using testing::ClipShape;

// gtest builds a new fixture for each test, so workspaces, log and host start empty. Within a test
// they carry over, which is why the tests that loop over cases clear some of them by hand.
struct Frame : ::testing::Test {
  AnimationsWorkspace w{AnimationsRemote::run_inline(animations_runner(nullptr)), nullptr};
  ModelsWorkspace models{ModelsRemote::run_inline(models_runner(ModelsWorkerContext{})), nullptr};
  ImagesWorkspace images{PipelineRemote::run_inline(pipeline_runner(nullptr, [] { return 0.0; }))};
  core::MessageLog log;
  ui::testing::FakeHost host;

  // The path matters beyond opening: an export refuses to write over it. It defaults to a place
  // under /c, away from the /out folder the exports use.
  std::uint64_t open(const ClipShape& shape, const std::string& name = "walk.glb", std::string path = "") {
    if (path.empty()) path = "/c/" + name;
    auto id = open_clip_glb(w, name, path, clip_glb(shape), log);
    EXPECT_TRUE(id.ok()) << (id.ok() ? "" : id.error());
    return id.ok() ? *id : 0;
  }
  void frame(double now) { animations_update(w, now, AnimationsAround{&models, &images, nullptr, &host}, log); }
  // Frames until nothing is out, a tenth of a second apart.
  void settle(double& now) {
    // At least 3 frames run even if everything looks settled at once, and at most 20, so a job
    // that never comes back ends the loop after 2 s of frame time and the caller's checks fail.
    // `now` is advanced in place, so the caller's next frame follows on.
    for (int i = 0; i < 20 && (i < 3 || !animations_settled(w)); ++i) frame(now += 0.1);
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& e : log.entries()) out.push_back(e.text);
    return out;
  }
  // Compares whole entries, so leading spaces and punctuation in the expected text count.
  bool logged(const std::string& text) const {
    for (const auto& e : log.entries())
      if (e.text == text) return true;
    return false;
  }
  ModelEntry& add_model(std::uint64_t id, const std::vector<std::uint8_t>& glb) {
    // The reference points into a vector, so adding another model can leave it dangling.
    ModelEntry& model = models.models.emplace_back();
    model.id = id;
    model.name = "hero" + std::to_string(id) + ".glb";
    model.content_key = "k" + std::to_string(id);
    model.source = std::make_shared<const std::vector<std::uint8_t>>(glb);
    return model;
  }
  // The clip's settings changed by a pass, so its export needs a result.
  core::AnimationOptimizeSettings collapsing() const {
    core::AnimationOptimizeSettings s;
    s.collapse_constant = true;
    return s;
  }
};

TEST_F(Frame, TwoEditsSendOneJobAfterTheSecond) {
  const std::uint64_t id = open({.nodes = bones(2), .animated = {0, 1}});
  double now = 0;
  settle(now);
  ASSERT_TRUE(w.clips[0].result);
  const std::uint64_t generation = w.clips[0].job.generation;
  // The due time is counted from `w.now`, so it is set before each edit. The first edit is due at
  // +0.2 and the second, made at +0.1, at +0.3. The frame at +0.29 is past the first time but
  // sends nothing, and the one at +0.31 does.
  w.now = now;
  set_clip_settings(w, id, collapsing());
  frame(now + 0.1);
  w.now = now + 0.1;
  set_clip_settings(w, id, collapsing());
  frame(now + 0.29);
  EXPECT_FALSE(w.clips[0].job.busy) << "due 0.2 s after the second edit";
  frame(now + 0.31);
  EXPECT_TRUE(w.clips[0].job.busy);
  EXPECT_EQ(w.clips[0].job.generation, generation + 2);
}

TEST_F(Frame, AChangeWhileOutWaitsForTheStaleReply) {
  const std::uint64_t id = open({.nodes = bones(2), .animated = {0, 1}});
  // 0.2 is late enough for the run that opening scheduled, so that job is out when the settings
  // change below.
  frame(0.2);
  ASSERT_TRUE(w.clips[0].job.busy);
  w.now = 0.2;
  set_clip_settings(w, id, collapsing());
  frame(0.45);  // the old reply comes back and is dropped; the newer run goes out
  EXPECT_FALSE(w.clips[0].result);
  double now = 0.45;
  settle(now);
  ASSERT_TRUE(w.clips[0].result);
  // The run stored with the result tells which settings made it; the reply to the first job would
  // show `collapse_constant` off.
  EXPECT_TRUE(w.clips[0].result->run.settings.collapse_constant);
}

TEST_F(Frame, RigsFollowModelsAndAClosedModelsRigGoes) {
  const auto hero = clip_glb({.nodes = bones(3), .animated = {1, 2}, .mesh = true, .skin_joints = {1, 2}});
  open({.nodes = bones(3), .animated = {1, 2}}, "walk.glb");
  add_model(5, hero);
  // One frame does the whole chain: it reads the model's rig, resolves the clip onto it and starts
  // the load of that rig.
  frame(0.0);
  ASSERT_EQ(w.model_rigs.size(), 1u);
  EXPECT_TRUE(w.model_rigs[0].has_skin);
  EXPECT_EQ(w.model_rigs[0].node_names.size(), 3u);
  const RigSource rig{RigSource::Kind::Model, 5};
  // The field is an optional inside an optional, so the expected rig is wrapped twice; a bare
  // `std::nullopt` and a recorded "no rig" are different values.
  EXPECT_EQ(w.clips[0].rig, std::optional<std::optional<RigSource>>(rig));
  ASSERT_TRUE(w.rig_models.count(rig)) << "the selected clip's rig loads";
  const auto bytes = w.model_rigs[0].glb;
  frame(0.05);
  // Compares the pointers, not the contents: a second read of the model would give a new buffer
  // and fail here.
  EXPECT_EQ(w.model_rigs[0].glb, bytes) << "read once";

  // The model stays open and its bytes stay the same, so the texture slots have to be followed
  // separately from the rig's GLB.
  models.models[0].slot_images["baseColor"] = 7;
  frame(0.1);
  EXPECT_EQ(w.model_rigs[0].texture_slots.at("baseColor"), std::optional<std::uint64_t>(7));

  models.models.clear();
  frame(0.15);
  EXPECT_TRUE(w.model_rigs.empty());
  EXPECT_FALSE(w.rig_models.count(rig));
  // The reply arrives after the model has gone. Accepting it would bring back an entry for a rig
  // that no longer exists, with no close left to remove it.
  accept_clip_reply(w, RigLoadedReply{rig, core::fail("late")});
  EXPECT_FALSE(w.rig_models.count(rig)) << "a late reply for it is dropped";
}

TEST_F(Frame, NoRigLoadsWithoutARig) {
  open({.nodes = bones(2), .animated = {0, 1}});
  w.selected.reset();
  frame(0.0);
  frame(0.1);
  EXPECT_TRUE(w.rig_models.empty());
}

TEST_F(Frame, ThePlayhead) {
  open({.nodes = bones(2), .animated = {0, 1}, .animations = 2});  // keys 0 and 1: 1 s long
  frame(10.0);
  EXPECT_EQ(w.playhead, 0) << "the first frame does not move it";
  // Playback moves by the time between frames: 10.25 - 10.0 = 0.25. The next step of 0.75 reaches
  // 1.0, the full length, which wraps to 0.
  frame(10.25);
  EXPECT_DOUBLE_EQ(w.playhead, 0.25);
  frame(11.0);
  EXPECT_NEAR(w.playhead, 0.0, 1e-12) << "wraps at the duration";
  // Paused, so the jump to 0 comes from the changed selection and not from playback.
  w.playing = false;
  w.playhead = 0.5;
  w.animation_index = 1;
  frame(11.6);
  EXPECT_EQ(w.playhead, 0) << "another animation starts at 0";
  w.playhead = 0.5;
  w.seamless = true;
  frame(12.0);
  EXPECT_EQ(w.playhead, 0) << "so does the seamless variant";
  w.playing = true;
  w.scrub_resume = true;
  frame(12.3);
  EXPECT_EQ(w.playhead, 0) << "held while scrubbing";
  w.scrub_resume.reset();
  // Only 12.6 - 12.3 = 0.3 is added. The time spent scrubbing is not made up afterwards, which
  // would give 0.6.
  frame(12.6);
  EXPECT_NEAR(w.playhead, 0.3, 1e-9);
  // A new result for the same selection keeps the place, wrapped.
  w.playhead = 1.7;
  ClipResult result = *w.clips[0].result;
  // The same clips at a new address, which makes this a new result without changing the 1 s
  // length; 1.7 then wraps to 0.7.
  result.after_clips = std::make_shared<const std::vector<PreviewClip>>(*result.after_clips);
  w.clips[0].result = result;
  // Paused, or the 0.2 s since the last frame would be added to the 0.7.
  w.playing = false;
  frame(12.8);
  EXPECT_DOUBLE_EQ(w.playhead, 0.7);
}

TEST_F(Frame, AnExportWaitsUntilAllSettle) {
  const std::uint64_t id = open({.nodes = bones(2), .animated = {0, 1}});
  // Edited at 0, so due at 0.2: the frame at 0.1 has nothing to send, and the one at 0.25 sends
  // the job but does not yet have its reply. The export request has to outlast both.
  w.now = 0;
  set_clip_settings(w, id, collapsing());
  w.pending = pending_op::ExportRequested{};
  frame(0.1);
  EXPECT_TRUE(std::holds_alternative<pending_op::ExportRequested>(w.pending));
  frame(0.25);  // the job goes out
  EXPECT_TRUE(std::holds_alternative<pending_op::ExportRequested>(w.pending));
  EXPECT_TRUE(host.requests.empty());
  double now = 0.25;
  settle(now);
  auto* folder = std::get_if<pending_op::AwaitingFolder>(&w.pending);
  ASSERT_TRUE(folder) << "exported once the result was in";
  ASSERT_EQ(folder->files.size(), 1u);
  EXPECT_EQ(*folder->files[0].bytes, w.clips[0].result->output->bytes);
  // Several frames ran while settling, yet the folder is asked for once, because the request has
  // turned into `AwaitingFolder`.
  ASSERT_EQ(host.requests.size(), 1u);
  const auto* ask = std::get_if<dialog::PickFolder>(&host.requests[0]);
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->title, "Export clips to folder");
}

TEST_F(Frame, ExportNamesKeepApart) {
  struct Case {
    std::vector<std::string> clips;
    std::vector<std::string> files;
  };
  // A final ".glb" is replaced by ".optimized.glb", and a name without it just gets the ending.
  // Names that differ only in case count as equal, since some file systems would put both into one
  // file, so the second becomes "walk.optimized-2.glb".
  const Case cases[] = {
      {{"walk.glb", "walk.gltf.glb"}, {"walk.optimized.glb", "walk.gltf.optimized.glb"}},
      {{"walk.glb", "walk.glb"}, {"walk.optimized.glb", "walk.optimized-2.glb"}},
      {{"Walk.glb", "walk.glb"}, {"Walk.optimized.glb", "walk.optimized-2.glb"}},
      {{"walk"}, {"walk.optimized.glb"}},
  };
  for (const Case& c : cases) {
    w.clips.clear();
    for (const std::string& name : c.clips) open({.nodes = bones(2), .animated = {0, 1}}, name);
    // No frame is needed first: with every pass off, the clips can be written as they were opened.
    export_all_clips(w, AnimationsAround{&models, &images, nullptr, &host}, log);
    auto* folder = std::get_if<pending_op::AwaitingFolder>(&w.pending);
    ASSERT_TRUE(folder) << c.clips[0];
    std::vector<std::string> names;
    for (const auto& file : folder->files) names.push_back(file.name);
    EXPECT_EQ(names, c.files);
    EXPECT_EQ(folder->report[0], "") << "no \"ok\" before the file is written";
    on_clips_export_folder(w, folder->request, std::filesystem::path("/out"), {}, host, log);
    ASSERT_TRUE(w.export_report);
    // `rfind` with position 0 is a "starts with" check, so whatever follows the two names is left
    // open.
    EXPECT_EQ(w.export_report->lines[0].rfind("ok    " + c.clips[0] + " → " + c.files[0] + "  ", 0), 0u)
        << w.export_report->lines[0];
    // Otherwise the next case would find files of the same names already in /out.
    host.fs.files.clear();
  }
}

TEST_F(Frame, AllPassesOffWritesTheFileAsItIs) {
  const std::uint64_t id = open({.nodes = bones(2), .animated = {0, 1}, .mesh = true});
  double now = 0;
  settle(now);
  // Every pass is off, so the bytes come back as they were opened, even though a run has finished
  // by now and left its own output.
  auto bytes = export_clip_with_mesh(w, id, AnimationsAround{&models, &images, nullptr, &host}, [](std::string) {});
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, *w.clips[0].bytes);
}

TEST_F(Frame, NothingWritableAsksNoFolder) {
  const std::uint64_t id = open({.nodes = bones(2), .animated = {0, 1}});
  w.now = 0;
  set_clip_settings(w, id, collapsing());  // needs a result that is not there yet
  // Called directly, the export does not wait as a pending `ExportRequested` does. It judges the
  // clip as it stands and fills the report even though no folder is asked for.
  export_all_clips(w, AnimationsAround{&models, &images, nullptr, &host}, log);
  EXPECT_TRUE(std::holds_alternative<pending_op::Idle>(w.pending));
  EXPECT_TRUE(host.requests.empty());
  EXPECT_TRUE(logged("  ERROR walk.glb: did not optimize — the console says why"));
  EXPECT_TRUE(logged("Nothing to export — no folder was asked for."));
  ASSERT_TRUE(w.export_report);
  EXPECT_FALSE(w.export_report->folder);
  EXPECT_EQ(w.export_report->lines,
            (std::vector<std::string>{"ERROR walk.glb: did not optimize — the console says why"}));
}

TEST_F(Frame, AFailedRerunAfterAGoodOneIsNotExportedAsOk) {
  const std::uint64_t id = open({.nodes = bones(2), .animated = {0, 1}});
  double now = 0;
  w.now = 0;
  set_clip_settings(w, id, collapsing());
  settle(now);
  ASSERT_TRUE(w.clips[0].result);
  core::AnimationOptimizeSettings other = collapsing();
  other.decimate = true;
  w.now = now;
  set_clip_settings(w, id, other);
  // From here the test plays the worker: the due time is cleared so that no real run starts, and
  // the job is marked as out with the new settings. The reply carries the current generation, so
  // it is accepted and not dropped as an old one.
  ClipEntry& clip = w.clips[0];
  clip.job.due.reset();  // stands for the job that went out and failed
  clip.job.busy = true;
  clip.in_flight = ClipRun{other, std::nullopt};
  accept_clip_reply(w, OptimizedReply{id, clip.job.generation, core::fail("broken")});
  // `accept_clip_reply` is given no log, so the message shows up once a frame has run.
  frame(now += 0.1);
  EXPECT_TRUE(logged("walk.glb: broken"));
  ASSERT_TRUE(w.clips[0].result) << "the good result stays";
  export_all_clips(w, AnimationsAround{&models, &images, nullptr, &host}, log);
  // The kept result was made without `decimate`, so it does not fit the current settings and may
  // not be written in their place.
  EXPECT_TRUE(logged("  ERROR walk.glb: did not optimize — the console says why"));
  EXPECT_TRUE(std::holds_alternative<pending_op::Idle>(w.pending));
}

struct FolderCase {
  const char* what;
  std::vector<std::string> blocked;  // file names made into folders, so their writes fail
  std::uint64_t written;
  const char* closing;
};

TEST_F(Frame, TheFolderAnswer) {
  const FolderCase cases[] = {
      {"two", {}, 2, "Exported 2 clip files into /out."},
      {"one", {"b.optimized.glb"}, 1, "Exported 1 clip file into /out."},
      {"none", {"a.optimized.glb", "b.optimized.glb"}, 0, "Exported 0 clip files into /out."},
  };
  for (const FolderCase& c : cases) {
    // Every row starts over. A folder left from the row before would block a write that should
    // work, and an old log entry could satisfy `logged`.
    w.clips.clear();
    host.fs.files.clear();
    host.fs.dirs.clear();
    log = core::MessageLog{};
    open({.nodes = bones(2), .animated = {0, 1}}, "a.glb");
    open({.nodes = bones(2), .animated = {0, 1}}, "b.glb");
    for (const std::string& name : c.blocked) host.fs.dirs.insert("/out/" + name);
    export_all_clips(w, AnimationsAround{&models, &images, nullptr, &host}, log);
    // Taken before any answer, since the answer ends this pending state. `std::get` throws if no
    // folder was asked for.
    const auto request = std::get<pending_op::AwaitingFolder>(w.pending).request;
    // An answer under a different request number is ignored and the real one is still awaited, so
    // a late dialog cannot finish a newer export.
    on_clips_export_folder(w, request + 1, std::filesystem::path("/out"), {}, host, log);
    EXPECT_TRUE(std::holds_alternative<pending_op::AwaitingFolder>(w.pending)) << "another request's answer";
    on_clips_export_folder(w, request, std::filesystem::path("/out"), {}, host, log);
    EXPECT_TRUE(logged(c.closing)) << c.what;
    EXPECT_EQ(w.export_report->written, c.written) << c.what;
    EXPECT_EQ(w.export_report->asked, 2u) << c.what;
    // One reason per file that failed: with both names blocked, the text appears twice. A failed
    // write does not stop the others, as the "one" row still writes a.
    EXPECT_EQ(w.export_report->not_written, std::vector<std::string>(c.blocked.size(), "Is a directory")) << c.what;
    for (const std::string& name : c.blocked) EXPECT_TRUE(logged("/out/" + name + ": Is a directory")) << c.what;
    if (c.blocked.empty()) {
      EXPECT_EQ(host.fs.files.at("/out/a.optimized.glb"), *w.clips[0].bytes);
    }
  }
}

TEST_F(Frame, CancelWritesNothingAndReplacedFilesAreNamed) {
  open({.nodes = bones(2), .animated = {0, 1}}, "a.glb");
  export_all_clips(w, AnimationsAround{&models, &images, nullptr, &host}, log);
  auto request = std::get<pending_op::AwaitingFolder>(w.pending).request;
  // No folder means the dialog was cancelled. The report exists all the same, with its folder
  // empty.
  on_clips_export_folder(w, request, std::nullopt, {}, host, log);
  EXPECT_TRUE(logged("Export cancelled — nothing was written."));
  EXPECT_TRUE(host.fs.files.empty());
  EXPECT_FALSE(w.export_report->folder);

  // The file is there before the export, so the write has to be reported as a replacement and the
  // old byte has to be gone.
  host.fs.files["/out/a.optimized.glb"] = {1};
  export_all_clips(w, AnimationsAround{&models, &images, nullptr, &host}, log);
  request = std::get<pending_op::AwaitingFolder>(w.pending).request;
  on_clips_export_folder(w, request, std::filesystem::path("/out"), {}, host, log);
  EXPECT_TRUE(logged("Replaced: a.optimized.glb"));
  EXPECT_EQ(host.fs.files.at("/out/a.optimized.glb"), *w.clips[0].bytes);
}

TEST_F(Frame, AnOpenFilesSourceIsNeverReplaced) {
  // The clip came from the very file its export would write.
  open({.nodes = bones(2), .animated = {0, 1}}, "a.glb", "/out/a.optimized.glb");
  // b was opened from /c/b.glb, so its target is held back for another reason than a's: it is in
  // the list of model sources passed in below.
  open({.nodes = bones(2), .animated = {0, 1}}, "b.glb");
  const std::vector<std::uint8_t> source = {7, 7};
  host.fs.files["/out/a.optimized.glb"] = source;
  host.fs.files["/out/b.optimized.glb"] = source;
  export_all_clips(w, AnimationsAround{&models, &images, nullptr, &host}, log);
  auto request = std::get<pending_op::AwaitingFolder>(w.pending).request;
  const std::vector<std::filesystem::path> model_sources = {"/out/b.optimized.glb"};
  on_clips_export_folder(w, request, std::filesystem::path("/out"), model_sources, host, log);
  EXPECT_TRUE(logged("/out/a.optimized.glb: the source of an open file; not replaced"));
  EXPECT_TRUE(logged("/out/b.optimized.glb: the source of an open file; not replaced"));
  // The refusal has to come before the write, so both files still hold their first two bytes.
  EXPECT_EQ(host.fs.files.at("/out/a.optimized.glb"), source);
  EXPECT_EQ(host.fs.files.at("/out/b.optimized.glb"), source);
  EXPECT_TRUE(logged("Exported 0 clip files into /out."));
  EXPECT_EQ(w.export_report->not_written, std::vector<std::string>(2, "the source of an open file"));
}

TEST_F(Frame, SaveClipAsksWithTheFileName) {
  const std::uint64_t id = open({.nodes = bones(2), .animated = {0, 1}}, "walk.glb");
  w.pending = pending_op::SaveRequested{id};
  // At 0 the run from opening has not gone out. The save waits for it, even though with every pass
  // off the file could be written as opened.
  frame(0.0);
  EXPECT_TRUE(std::holds_alternative<pending_op::SaveRequested>(w.pending)) << "its first run is still due";
  double now = 0;
  settle(now);
  auto* save = std::get_if<pending_op::AwaitingSave>(&w.pending);
  ASSERT_TRUE(save);
  ASSERT_EQ(host.requests.size(), 1u);
  const auto* ask = std::get_if<dialog::SaveFile>(&host.requests[0]);
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->title, "Export");
  EXPECT_EQ(ask->file_name, "walk.optimized.glb");
  // The size of the opened file is kept with the pending save, while the dialog is still
  // unanswered.
  EXPECT_EQ(save->size_as_opened, w.clips[0].bytes->size());
}

}  // namespace
}  // namespace vantolin::ui
