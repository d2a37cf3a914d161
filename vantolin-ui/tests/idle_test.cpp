// Tests of the idle and settled tests over a table of application states.
#include "vantolin-ui/app/idle.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"

namespace vantolin::ui {
namespace {

// Checks when an App counts as settled and when as idle, by putting states straight into its
// workspaces instead of running real work. The App starts without workers, so a job sent to an
// inline queue stays there to be seen. The table gives a fresh App to each state and asks both
// questions; the later tests follow one entry or one queue through several steps. The two answers
// differ in the rows with an export in progress, which is settled but not idle.
App headless() { return App(start_with_workspaces(AppStart{.spawn_workers = false})); }

ImageEntry image(std::uint64_t id) {
  ImageEntry entry;
  entry.id = id;
  entry.name = "a.png";
  return entry;
}

// A default ModelEntry has no preview and counts as unsettled, so rows about other model work
// start from this one; otherwise they would pass for the wrong reason.
ModelEntry model(std::uint64_t id) {
  ModelEntry entry;
  entry.id = id;
  entry.before_scene = std::make_shared<const DrawScene>();  // its preview has arrived; it waits for nothing
  return entry;
}

TEST(Idle, TableOfStates) {
  struct Case {
    std::string state;
    std::function<void(App&)> make;
    bool settled;
    bool idle;
  };
  // No row is idle without being settled. The rows marked true, false hold an export, which blocks
  // idle alone.
  const std::vector<Case> cases = {
      {"nothing open", [](App&) {}, true, true},
      {"an image with its result", [](App& a) { a.images.entries.push_back(image(2)); }, true, true},
      {"an image whose job runs",
       [](App& a) {
         a.images.entries.push_back(image(2));
         a.images.entries.back().job.busy = true;
       },
       false, false},
      {"an image with a re-run due",
       [](App& a) {
         a.images.entries.push_back(image(2));
         // The re-run flag is enough without a running job, so the gap between two jobs does not
         // look settled.
         a.images.entries.back().job.rerun = true;
       },
       false, false},
      {"an image with a bake waiting for its time",
       [](App& a) {
         a.images.entries.push_back(image(2));
         a.images.entries.back().pending_bake_key = "model:1|32|0.1";
       },
       false, false},
      {"a job in the inline pipeline queue", [](App& a) { a.images.pipeline.send(ForgetJob{2}); }, false, false},
      {"a Scenes confirmation pending",
       [](App& a) {
         // The ULL suffix makes the shift 64 bits wide; shifting a 32-bit int by 40 would be
         // undefined.
         a.scenes.pending_dialog = scene_dialog::ConfirmOpen{"/s", (1ULL << 40) + 1};
       },
       false, false},
      {"a Scenes save folder pending",
       [](App& a) { a.scenes.pending_dialog = scene_dialog::ChooseSaveFolder{(1ULL << 40) + 1}; }, false, false},
      {"a model just opened, its preview not answered", [](App& a) { a.models.models.push_back(ModelEntry{}); }, false,
       false},
      {"a model settled", [](App& a) { a.models.models.push_back(model(1)); }, true, true},
      {"a model with a re-optimisation pending",
       [](App& a) {
         a.models.models.push_back(model(1));
         // Having a due time at all counts as pending work, although no job has started.
         a.models.models.back().job.due = 1.0;
       },
       false, false},
      {"a model being optimised",
       [](App& a) {
         a.models.models.push_back(model(1));
         a.models.models.back().job.busy = true;
       },
       false, false},
      {"UV edits waiting",
       [](App& a) {
         a.models.models.push_back(model(1));
         UvReady loaded;
         loaded.state.uvs_dirty = true;
         a.models.models.back().uv = std::move(loaded);
       },
       false, false},
      {"a UV job in flight",
       [](App& a) {
         a.models.models.push_back(model(1));
         UvReady loaded;
         // The edits are not marked dirty here, so the write in flight must unsettle the model by
         // itself.
         loaded.state.write_in_flight = 1;
         a.models.models.back().uv = std::move(loaded);
       },
       false, false},
      {"a job in the inline models queue", [](App& a) { a.models.link.send(ModelPreviewJob{}); }, false, false},
      {"painted textures waiting for Images", [](App& a) { a.models.paint.pending_paint.insert(1); }, false, false},
      {"a models export in progress", [](App& a) { a.models.export_state = model_export::ExportAll{}; }, true, false},
      {"a clip with a re-run due",
       [](App& a) {
         // Unlike a default model, a default clip is settled, as the row "a clip settled" shows,
         // so the due time is what makes the difference here.
         a.animations.clips.push_back(ClipEntry{});
         a.animations.clips.back().job.due = 5.0;
       },
       false, false},
      {"a clip being optimised",
       [](App& a) {
         a.animations.clips.push_back(ClipEntry{});
         a.animations.clips.back().job.busy = true;
       },
       false, false},
      {"a clip settled", [](App& a) { a.animations.clips.push_back(ClipEntry{}); }, true, true},
      {"a job in the inline animations queue", [](App& a) { a.animations.remote.send(ClipJob{LoadRigJob{}}); }, false,
       false},
      {"a rig model loading",
       [](App& a) {
         // A default RigLoad counts as still loading.
         a.animations.rig_models[RigSource{RigSource::Kind::Model, 1}] = RigLoad{};
       },
       false, false},
      {"every rig model loaded or failed",
       [](App& a) {
         // A failed load carries no model but is finished, so a rig that cannot be read does not
         // hold the App busy for good.
         a.animations.rig_models[RigSource{RigSource::Kind::Model, 1}] = RigLoad{RigLoad::State::Failed, nullptr};
         a.animations.rig_models[RigSource{RigSource::Kind::Clip, 2}] =
             RigLoad{RigLoad::State::Loaded, std::make_shared<const RigModel>()};
       },
       true, true},
      {"a clips export in progress", [](App& a) { a.animations.pending = pending_op::ExportRequested{}; }, true, false},
      {"both exports in progress",
       [](App& a) {
         a.models.export_state = model_export::ExportAll{};
         a.animations.pending = pending_op::SaveRequested{1};
       },
       true, false},
  };
  for (const Case& c : cases) {
    // A new App for each row keeps one state from leaking into the next.
    App app = headless();
    c.make(app);
    EXPECT_EQ(is_settled(app), c.settled) << c.state;
    EXPECT_EQ(app.is_idle(), c.idle) << c.state;
  }
}

TEST(Idle, AnImageWithARerunStaysUnsettledUntilTheRerunsResultIsTaken) {
  App app = headless();
  app.images.entries.push_back(image(2));
  ImageEntry& entry = app.images.entries.back();
  entry.job.busy = true;
  entry.job.rerun = true;
  // The first result arrives: the re-run's job starts at once.
  entry.job.rerun = false;
  // Clearing the re-run flag is not enough: its job is now the busy one, and the entry settles
  // when that flag falls too.
  EXPECT_FALSE(is_settled(app));
  entry.job.busy = false;
  EXPECT_TRUE(is_settled(app));
}

TEST(Idle, WorkspaceTestsNameTheirOwnWork) {
  App app = headless();
  // A deferred save belongs to Scenes, so the busy tests of the other three workspaces must stay
  // false.
  app.scenes.pending_dialog = scene_dialog::DeferredSave{"/out", false};
  EXPECT_FALSE(images_busy(app.images));
  EXPECT_TRUE(scenes_busy(app.scenes));
  EXPECT_FALSE(models_busy(app.models));
  EXPECT_FALSE(animations_busy(app.animations));
}

TEST(Idle, FinishedCommandsAreTakenOnceInTheOrderTheyFinished) {
  App app = headless();
  testing::FakeHost host;
  EXPECT_TRUE(take_finished_commands(app).empty());
  const std::uint64_t first = queue_command_json(app, host, "perf.verbose", nlohmann::json::object());
  const std::uint64_t second = queue_command_json(app, host, "app.workspace", {{"workspace", "sdf"}});
  // Both results are there without a frame being drawn in between. Taking them empties the list,
  // so the second take below finds nothing.
  const std::vector<CommandResult> results = take_finished_commands(app);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].id, first);
  EXPECT_EQ(results[1].id, second);
  EXPECT_TRUE(take_finished_commands(app).empty());
}

TEST(Idle, AResultWaitsForItsSummaryEncodeToGoOut) {
  App app = headless();
  EXPECT_FALSE(images_follow_up_unsent(app.images));
  app.images.entries.push_back(image(1));
  EXPECT_FALSE(images_follow_up_unsent(app.images)) << "no result yet: nothing to follow up";
  // A result with neither a summary request nor an encoded summary is the one state here that
  // still has something to send.
  app.images.entries[0].result = PreviewOutput{};
  EXPECT_TRUE(images_follow_up_unsent(app.images));
  EXPECT_TRUE(app.is_idle()) << "idle alone would let a screenshot through";
  // Holding a request number means the encode has gone out, even though its answer is not back.
  app.images.entries[0].summary_request = 7;
  EXPECT_FALSE(images_follow_up_unsent(app.images));
  app.images.entries[0].summary_request.reset();
  // Once the request is cleared, the encoded summary itself shows that the follow-up is done.
  app.images.entries[0].encoded = EncodedSummary{};
  EXPECT_FALSE(images_follow_up_unsent(app.images));
}

}  // namespace
}  // namespace vantolin::ui
