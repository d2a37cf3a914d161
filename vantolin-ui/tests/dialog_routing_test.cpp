/*
 * Checks that the answer to a file or confirmation dialog ends up with whoever asked for it, and
 * with nobody else. A test records or issues a request id in app.requests, puts the asker into its
 * waiting state, passes a reply to route_dialog_reply, and then looks at that state, the fake
 * host's files and the log. Each workspace has its own range of ids, and the command system has
 * the last one, so the id alone names the asker. An id is good for one answer; a reply to an id
 * that is not awaited is dropped without a message.
 */
#include "vantolin-ui/dialog_routing.h"

#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/save_image.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/recording_openers.h"

namespace vantolin::ui {
namespace {

// Gives each test a fresh App and a host whose files live in memory. No openers are replaced here,
// so replies run through the application's own handlers.
class DialogRoutingTest : public ::testing::Test {
 protected:
  // The request the reply answers, as the asker's dialog call records it.
  void asked(std::uint64_t id) { app.requests->record(id); }
  std::vector<std::string> log_texts() const {
    std::vector<std::string> out;
    for (const auto& e : app.log.entries()) out.push_back(e.text);
    return out;
  }
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
};

TEST_F(DialogRoutingTest, CaptureSaves) {
  // Ids above kCommandRequestIds belong to the command system, so this is the first one of its
  // range.
  const std::uint64_t id = kCommandRequestIds + 1;
  // The ids must be on record before any reply is routed, since a reply to an unrecorded id is
  // dropped and the captures would stay pending.
  for (std::uint64_t i = 0; i < 3; ++i) asked(id + i);
  app.dialogs.pending_captures[id] = {1, 2, 3};
  route_dialog_reply(app, host, dialog::SavePicked{id, std::filesystem::path("/out/shot.png")});
  EXPECT_EQ(host.fs.files.at("/out/shot.png"), (Bytes{1, 2, 3}));
  EXPECT_TRUE(app.dialogs.pending_captures.empty());

  app.dialogs.pending_captures[id + 1] = {4};
  // No path means the dialog was cancelled: nothing is written, and the log says so.
  route_dialog_reply(app, host, dialog::SavePicked{id + 1, std::nullopt});
  app.dialogs.pending_captures[id + 2] = {5};
  // A file stands where the next save needs a directory, which makes the write fail with the error
  // text expected below.
  host.fs.files["/blocked"] = {};
  route_dialog_reply(app, host, dialog::SavePicked{id + 2, std::filesystem::path("/blocked/x.png")});
  const auto texts = log_texts();
  // Only the cancelled and the failed save log a line; the successful first one adds none.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Capture not saved.");
  EXPECT_EQ(texts[1], "Could not write /blocked/x.png: Not a directory");
}

TEST_F(DialogRoutingTest, CommandRepliesAreFiledByIdAndTheLastOneWins) {
  const std::uint64_t id = kCommandRequestIds + 7;
  asked(id);
  route_dialog_reply(app, host, dialog::FolderPicked{id, std::filesystem::path("/a")});
  // A command's reply stays on file until it is taken, so the id is still open and this second
  // reply replaces the first.
  route_dialog_reply(app, host, dialog::FolderPicked{id, std::filesystem::path("/b")});
  auto reply = take_dialog_reply(app.dialogs, id);
  ASSERT_TRUE(reply);
  EXPECT_EQ(std::get<dialog::FolderPicked>(*reply).path, std::filesystem::path("/b"));
  // The boundary itself is not the command system's.
  route_dialog_reply(app, host, dialog::SavePicked{kCommandRequestIds, std::nullopt});
  EXPECT_FALSE(take_dialog_reply(app.dialogs, kCommandRequestIds));
}

TEST_F(DialogRoutingTest, OpenedMarksAWaitingOpenAnswered) {
  app.dialogs.awaiting_open = true;
  route_dialog_reply(app, host, dialog::Opened{});
  // Either outcome passes: the answer is noted for the waiting open to pick up, or the wait has
  // already ended.
  EXPECT_TRUE(app.dialogs.open_answered || !app.dialogs.awaiting_open);
  // Nothing else waits: a reply with no asker is dropped without a message.
  route_dialog_reply(app, host, dialog::FilesPicked{5, {"/x.png"}});
  EXPECT_TRUE(log_texts().empty());
}

TEST_F(DialogRoutingTest, AnImageChosenInOpenBecomesTheSelectedOne) {
  for (const char* name : {"/art/a.png", "/art/b.png", "/art/c.png", "/art/d.png"})
    host.fs.files[name] = *testing::png_file(4, 2);
  // Looks up the id an opened path was given; nullopt means the path has no entry among the
  // images.
  const auto id_of = [&](std::string_view path) -> std::optional<std::uint64_t> {
    for (const ImageEntry& entry : app.images.entries)
      if (entry.path == path) return entry.id;
    return std::nullopt;
  };
  route_dialog_reply(app, host, dialog::Opened{{"/art/a.png"}});
  // Asserted before the comparison, because id_of gives nullopt for a path that did not open, and
  // a match with that would not show that anything was selected.
  ASSERT_TRUE(id_of("/art/a.png"));
  EXPECT_EQ(app.images.selection, id_of("/art/a.png"));

  // Over an image already shown, from EnvMaps, whose input follows the selection.
  app.workspace = Workspace::EnvMaps;
  route_dialog_reply(app, host, dialog::Opened{{"/art/b.png"}});
  ASSERT_TRUE(id_of("/art/b.png"));
  EXPECT_EQ(app.images.selection, id_of("/art/b.png"));
  ASSERT_NE(app.envmaps.input(app.images), nullptr);
  EXPECT_EQ(app.envmaps.input(app.images)->id, *id_of("/art/b.png"));
  EXPECT_EQ(app.workspace, Workspace::Images);

  // Several at once: the last that opened; a path that opens nothing leaves the selection.
  route_dialog_reply(app, host, dialog::Opened{{"/art/c.png", "/art/d.png", "/art/notes.txt", "/art/gone.png"}});
  EXPECT_EQ(app.images.selection, id_of("/art/d.png"));
  // An empty list of paths must not clear the selection.
  route_dialog_reply(app, host, dialog::Opened{});
  EXPECT_EQ(app.images.selection, id_of("/art/d.png"));
}

// The tests below use k41 + n as Models ids and k42 + n as Animations ids, so these values have to
// stay within those askers' ranges. The 64-bit operand is needed because shifting a 32-bit int
// this far is undefined.
constexpr std::uint64_t k41 = std::uint64_t{1} << 41;
constexpr std::uint64_t k42 = std::uint64_t{1} << 42;

bool logged(const App& app, std::string_view text) {
  for (const core::LogEntry& entry : app.log.entries())
    if (entry.text == text) return true;
  return false;
}

// Searching backwards from position 0 can only match at the very start, so this is a prefix test.
// It serves messages whose tail is an error text the tests do not pin.
bool logged_starting(const App& app, std::string_view start) {
  for (const core::LogEntry& entry : app.log.entries())
    if (entry.text.rfind(start, 0) == 0) return true;
  return false;
}

// A file that does not exist reads as empty Bytes, so a comparison with expected content fails
// instead of throwing. It cannot tell a missing file from an empty one.
Bytes file_at(const testing::FakeHost& host, const std::string& path) {
  const auto it = host.fs.files.find(path);
  return it == host.fs.files.end() ? Bytes{} : Bytes(it->second.begin(), it->second.end());
}

// One kind of answer a workspace waits for: `arm` leaves the asker as its own dialog call would,
// waiting for request `id`, and gives the answer; `acted` sees that the asker took it (its waiting
// state used up, and what the answer does there done).
struct Answer {
  // Shown when a check fails, and also used as a key: the set of saves in a later test picks
  // entries by this exact text.
  std::string what;
  // Returns a reference into the App, so that issuing an id moves the asker's real counter and not
  // a copy.
  std::uint64_t& (*counter)(App&);
  std::function<DialogReply(App&, std::uint64_t id)> arm;
  std::function<bool(const App&, const testing::FakeHost&)> acted;
  // Holds the start of the next asker's range. A range leaves out its start and includes its last
  // id, so that value is also the last id of this asker.
  std::uint64_t last_of_range = 0;  // nonzero: asked with the last id of the asker's range
};

std::uint64_t& images_counter(App& app) { return app.images.next_request_id; }
std::uint64_t& envmaps_counter(App& app) { return app.envmaps.next_request_id; }
std::uint64_t& sdf_counter(App& app) { return app.sdf.next_request_id; }
std::uint64_t& scenes_counter(App& app) { return app.scenes.next_request_id; }
std::uint64_t& models_counter(App& app) { return app.models.next_request_id; }
std::uint64_t& animations_counter(App& app) { return app.animations.next_request_id; }

// Builds the table of answers. The lambdas capture by value because they are called after this
// function has returned. The tests run the entries in order on one App, so state left by one entry
// is seen by the next.
std::vector<Answer> workspace_answers() {
  const std::filesystem::path p("/out/x");
  const auto bytes = [](Bytes b) { return std::make_shared<const Bytes>(std::move(b)); };
  // The encoded bytes are already present, so the file can be written as soon as the path arrives,
  // with no encoding to wait for.
  const auto ready_image_save = [bytes](App& app, std::uint64_t id) {
    app.images.pending_saves[id] = PendingSave{true, "PNG", bytes({1, 2, 3}), 0};
  };
  const auto image_saved = [](const App& app, const testing::FakeHost& host) {
    return app.images.pending_saves.empty() && file_at(host, "/out/x") == Bytes{1, 2, 3};
  };
  const auto layout_save = [p](App& app, std::uint64_t id) -> DialogReply {
    app.models.pending_save = PendingLayoutSave{id, {7, 8}};
    return dialog::SavePicked{id, p};
  };
  const auto layout_saved = [](const App& app, const testing::FakeHost& host) {
    return !app.models.pending_save && file_at(host, "/out/x") == Bytes{7, 8};
  };
  // Makes an arm function from a reply template. The templates carry id 0, since the real id is
  // not known until the request is issued.
  const auto scene_pack = [](ScenePackKind kind, DialogReply reply) {
    return [kind, reply](App& app, std::uint64_t id) {
      app.scenes.pack_request = ScenePackRequest{id, kind};
      // Works on a copy of the held reply and stamps the id on it. The explicit return type is
      // needed because std::visit wants the same type from every alternative.
      return std::visit(
          [id](auto r) -> DialogReply {
            // The check is made at compile time, so a reply type without an id member still
            // compiles and passes through unchanged.
            if constexpr (requires { r.id; }) r.id = id;
            return r;
          },
          reply);
    };
  };
  return {
      {"image save", images_counter,
       [=](App& app, std::uint64_t id) -> DialogReply {
         ready_image_save(app, id);
         return dialog::SavePicked{id, p};
       },
       image_saved},
      {"image save cancelled", images_counter,
       [=](App& app, std::uint64_t id) -> DialogReply {
         ready_image_save(app, id);
         return dialog::SavePicked{id, std::nullopt};
       },
       [](const App& app, const testing::FakeHost& host) {
         // An empty file map proves that nothing was written only because start_afresh clears it
         // before each entry.
         return app.images.pending_saves.empty() && host.fs.files.empty();
       }},
      {"images export", images_counter,
       [=](App& app, std::uint64_t id) -> DialogReply {
         // One finished file waits for a folder. The answer must write a.png beneath the chosen
         // folder and bring the export back to idle in the same call.
         app.images.export_state = ExportAwaitingFolder{{ExportFile{"a.png", bytes({4})}}, {}, 0, 0, {}, id};
         return dialog::FolderPicked{id, p};
       },
       [](const App& app, const testing::FakeHost& host) {
         return std::holds_alternative<ExportIdle>(app.images.export_state) &&
                file_at(host, "/out/x/a.png") == Bytes{4};
       }},
      {"image save, the last id of its range", images_counter,
       [=](App& app, std::uint64_t id) -> DialogReply {
         // This entry has to follow the other Images entries: it leaves the counter at the end of
         // the range, and a later id would fall into the next asker's range.
         ready_image_save(app, id);
         return dialog::SavePicked{id, p};
       },
       image_saved, kEnvMapsRequestStart},
      {"scene PNG export", scenes_counter,
       [=](App& app, std::uint64_t id) -> DialogReply {
         app.scenes.png_export = std::pair{core::BundleBytes{5, 6}, id};
         return dialog::SavePicked{id, p};
       },
       [](const App& app, const testing::FakeHost& host) {
         return !app.scenes.png_export && file_at(host, "/out/x") == Bytes{5, 6};
       }},
      {"scene save folder", scenes_counter,
       [=](App& app, std::uint64_t id) -> DialogReply {
         app.scenes.pending_dialog = scene_dialog::ChooseSaveFolder{id};
         return dialog::FolderPicked{id, p};
       },
       [](const App& app, const testing::FakeHost&) {
         return std::holds_alternative<std::monostate>(app.scenes.pending_dialog);
       }},
      {"scene pack into a folder", scenes_counter, scene_pack(ScenePackKind::Pack, dialog::FolderPicked{0, p}),
       [](const App& app, const testing::FakeHost&) {
         // There are no scenes to pack, so this message is the proof that the folder reached the
         // pack code.
         return !app.scenes.pack_request && logged(app, "Pack: Add scenes to pack first.");
       }},
      {"scene pack, no folder chosen", scenes_counter,
       scene_pack(ScenePackKind::Pack, dialog::FolderPicked{0, std::nullopt}),
       [](const App& app, const testing::FakeHost&) { return !app.scenes.pack_request && app.log.entries().empty(); }},
      {"scene texture file", scenes_counter,
       [=](App& app, std::uint64_t id) -> DialogReply {
         app.scenes.texture_dialog = std::pair{id, std::string("paint")};
         return dialog::FilePicked{id, p};
       },
       [](const App& app, const testing::FakeHost&) {
         return !app.scenes.texture_dialog && logged_starting(app, "Diffuse texture: ");
       }},
      {"scenes added to the pack", scenes_counter, scene_pack(ScenePackKind::Add, dialog::FilesPicked{0, {"/a", "/b"}}),
       [](const App& app, const testing::FakeHost&) {
         // One message for each path shows that the whole list was handled, not just its first
         // entry.
         return !app.scenes.pack_request && logged(app, "Pack: /a has no scene.json.") &&
                logged(app, "Pack: /b has no scene.json.");
       }},
      {"scene open declined", scenes_counter,
       [](App& app, std::uint64_t id) -> DialogReply {
         app.scenes.pending_dialog = scene_dialog::ConfirmOpen{"/nowhere", id};
         return dialog::Confirmed{id, false};
       },
       [](const App& app, const testing::FakeHost&) {
         // start_afresh does not reset open_failure, so this check relies on the declined entry
         // running before the confirmed one, which sets it.
         return std::holds_alternative<std::monostate>(app.scenes.pending_dialog) && !app.scenes.open_failure;
       }},
      {"scene open confirmed", scenes_counter,
       [](App& app, std::uint64_t id) -> DialogReply {
         app.scenes.pending_dialog = scene_dialog::ConfirmOpen{"/nowhere", id};
         return dialog::Confirmed{id, true};
       },
       [](const App& app, const testing::FakeHost&) {
         // The fake host has nothing at /nowhere, so a recorded failure shows that the open was
         // really attempted.
         return std::holds_alternative<std::monostate>(app.scenes.pending_dialog) && app.scenes.open_failure;
       }},
      {"UV layout save", models_counter, layout_save, layout_saved},
      {"model export folder", models_counter,
       [=](App& app, std::uint64_t id) -> DialogReply {
         app.models.export_state = model_export::AwaitingExportFolder{{}, {}, id};
         return dialog::FolderPicked{id, p};
       },
       [](const App& app, const testing::FakeHost&) {
         // Nothing is queued for export, yet a report must be left, which shows that the answer
         // was acted on and not merely cleared.
         return std::holds_alternative<model_export::Idle>(app.models.export_state) && app.models.export_report;
       }},
      {"UV overlay", models_counter,
       [=](App& app, std::uint64_t id) -> DialogReply {
         app.models.overlay_request = id;
         return dialog::FilePicked{id, p};
       },
       [](const App& app, const testing::FakeHost&) {
         // No file exists at the chosen path, so the read fails; the start of the message is
         // enough to show that the overlay code ran.
         return !app.models.overlay_request && logged_starting(app, "Could not read that image: ");
       }},
      {"model bundle overwrite confirmed", models_counter,
       [=](App& app, std::uint64_t id) -> DialogReply {
         app.models.export_state =
             model_export::AwaitingOverwrite{p, ModelBundle{"m.glb", {ModelBundleFile{"m.glb", {3, 1}}}}, id};
         // The bundle is kept in the waiting state, so a yes is all that is needed to write m.glb
         // into the folder.
         return dialog::Confirmed{id, true};
       },
       [](const App& app, const testing::FakeHost& host) {
         return std::holds_alternative<model_export::Idle>(app.models.export_state) &&
                file_at(host, "/out/x/m.glb") == Bytes{3, 1};
       }},
      {"UV layout save, the last id of its range", models_counter, layout_save, layout_saved, kAnimationsRequestStart},
      {"clips export, no folder chosen", animations_counter,
       [](App& app, std::uint64_t id) -> DialogReply {
         app.animations.pending = pending_op::AwaitingFolder{{}, {}, id};
         return dialog::FolderPicked{id, std::nullopt};
       },
       [](const App& app, const testing::FakeHost&) {
         // Cancelling still leaves a report, unlike the scene pack, where it passes without a
         // word.
         return std::holds_alternative<pending_op::Idle>(app.animations.pending) && app.animations.export_report;
       }},
      {"clip save, the last id of its range", animations_counter,
       [=](App& app, std::uint64_t id) -> DialogReply {
         app.animations.pending = pending_op::AwaitingSave{"walk.glb", bytes({9}), id, 1};
         return dialog::SavePicked{id, p};
       },
       [](const App& app, const testing::FakeHost& host) {
         return std::holds_alternative<pending_op::Idle>(app.animations.pending) && file_at(host, "/out/x") == Bytes{9};
       },
       kCommandsRequestStart},
      {"SDF save", sdf_counter,
       [=](App& app, std::uint64_t id) -> DialogReply {
         app.sdf.pending_save = id;
         return dialog::SavePicked{id, p};
       },
       [](const App& app, const testing::FakeHost&) {
         // No image is open, so the save stops at this message; that it was logged shows the
         // answer reached the SDF workspace.
         return !app.sdf.pending_save && logged(app, "SDF: No image: open one in Images.");
       }},
      {"EnvMaps save", envmaps_counter,
       [=](App& app, std::uint64_t id) -> DialogReply {
         app.envmaps.pending_save = id;
         return dialog::SavePicked{id, p};
       },
       [](const App& app, const testing::FakeHost&) {
         return !app.envmaps.pending_save &&
                logged(app, "EnvMaps: Nothing to convert: open an environment map in Images.");
       }},
  };
}

// Adds openers that record their calls instead of opening models and clips, so a test can check
// what was opened and in which order.
class WorkspaceRepliesTest : public DialogRoutingTest {
 protected:
  WorkspaceRepliesTest() { fakes.install(app); }
  std::vector<std::string> route(DialogReply reply) {
    // Cleared first, so the returned list holds only the calls that this one reply caused.
    fakes.calls.clear();
    route_dialog_reply(app, host, std::move(reply));
    return fakes.calls;
  }
  // Asks as the asker would, from its own counter, and hands the answer to the application.
  DialogReply ask(const Answer& answer) {
    std::uint64_t& counter = answer.counter(app);
    // Issuing adds one to the counter, so setting it one short makes the next id exactly the last
    // of the range.
    if (answer.last_of_range) counter = answer.last_of_range - 1;
    // Issuing also records the id as awaited; arm gets that same id, so that the waiting state and
    // the reply agree.
    const std::uint64_t id = app.requests->issue(counter);
    return answer.arm(app, id);
  }
  // Resets only what the host and the log have gathered. The askers' states and their counters
  // carry over.
  void start_afresh() {
    host.fs.files.clear();
    host.fs.dirs.clear();
    app.log.clear();
  }
  testing::RecordingOpeners fakes;
};

TEST_F(WorkspaceRepliesTest, EachAnswerReachesItsAsker) {
  for (const Answer& answer : workspace_answers()) {
    start_afresh();
    route(ask(answer));
    EXPECT_TRUE(answer.acted(app, host)) << answer.what;
    // The id must be used up along with the asker's state; one left behind would let a second
    // answer through.
    EXPECT_EQ(app.requests->awaiting(), 0u) << answer.what;
  }
  const std::filesystem::path p("/out/x");
  asked(kCommandRequestIds + 1);
  // Recorded although no import is waiting, so the file list below is dropped for want of an asker
  // and not because its id is unknown.
  asked(k41 + 3);

  // The command system's answers reach no workspace, and unasked-for file lists are dropped silently.
  start_afresh();
  // An empty result means that no opener was called; the reply is kept for the command to take.
  EXPECT_TRUE(route(dialog::SavePicked{kCommandRequestIds + 1, p}).empty());
  EXPECT_TRUE(take_dialog_reply(app.dialogs, kCommandRequestIds + 1));
  EXPECT_TRUE(route(dialog::FilesPicked{k41 + 3, {"/m.glb"}}).empty());
  EXPECT_TRUE(log_texts().empty());
  EXPECT_TRUE(host.fs.files.empty());
}

TEST_F(WorkspaceRepliesTest, ChosenModelsAndClipsAreOpenedOneByOne) {
  host.fs.files["/in/a.glb"] = {1};
  host.fs.files["/in/b.glb"] = {2};
  app.models.pending_import = k41 + 1;
  asked(k41 + 1);
  app.workspace = Workspace::Images;
  // The fake opener now refuses a model. The call is still recorded, but no recipe call may follow
  // and the workspace must not change.
  fakes.models_open = false;
  // gone.glb is not among the fake files, so it fails on reading and never gets as far as the
  // opener.
  EXPECT_EQ(route(dialog::FilesPicked{k41 + 1, {"/in/a.glb", "/in/gone.glb"}}),
            (std::vector<std::string>{"model a.glb"}));
  EXPECT_EQ(app.workspace, Workspace::Images);
  fakes.models_open = true;
  app.models.pending_import = k41 + 2;
  asked(k41 + 2);
  // The recipe is looked for only after the model has opened, and it gets the full path where the
  // opener gets the bare name.
  EXPECT_EQ(route(dialog::FilesPicked{k41 + 2, {"/in/b.glb"}}),
            (std::vector<std::string>{"model b.glb", "recipe /in/b.glb"}));
  EXPECT_FALSE(app.models.pending_import);
  EXPECT_EQ(app.workspace, Workspace::Models);

  app.animations.import_request = k42 + 1;
  asked(k42 + 1);
  EXPECT_EQ(route(dialog::FilesPicked{k42 + 1, {"/in/a.glb"}}),
            (std::vector<std::string>{"clip a.glb", "recipe /in/a.glb"}));
  EXPECT_FALSE(app.animations.import_request);
  // A clip that fails to open must not lead to a recipe call either, and its error is logged
  // behind the file name.
  fakes.clip_error = "no animations";
  app.animations.import_request = k42 + 2;
  asked(k42 + 2);
  EXPECT_EQ(route(dialog::FilesPicked{k42 + 2, {"/in/b.glb"}}), (std::vector<std::string>{"clip b.glb"}));
  EXPECT_EQ(app.workspace, Workspace::Models) << "adding clips leaves the current workspace";
  const auto texts = log_texts();
  // The two lines come from the unreadable gone.glb and the failed clip; the refused a.glb adds
  // none.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].rfind("Couldn't read gone.glb: ", 0), 0u) << texts[0];
  EXPECT_EQ(texts[1], "b.glb: no animations");
}

}  // namespace
}  // namespace vantolin::ui

namespace vantolin::ui {
namespace {

// The application's own handlers: a save answer reaches the EnvMaps or SDF workspace that asked.
TEST_F(DialogRoutingTest, TheEnvMapsAndSdfSaveAnswersReachTheirWorkspaces) {
  // Asks through the workspace's own request_save, so the id under test is one that the workspace
  // issued and recorded itself.
  app.envmaps.request_save(host, app.images, "hdr");
  // The id is copied into the reply before routing starts, so the handler is free to clear
  // pending_save.
  route_dialog_reply(app, host, dialog::SavePicked{*app.envmaps.pending_save, std::filesystem::path("/out/e")});
  EXPECT_FALSE(app.envmaps.pending_save);
  ASSERT_FALSE(app.log.entries().empty());
  EXPECT_EQ(app.log.entries().back().text, "EnvMaps: Nothing to convert: open an environment map in Images.");
  app.sdf.request_save(host, app.images);
  route_dialog_reply(app, host, dialog::SavePicked{*app.sdf.pending_save, std::filesystem::path("/out/s")});
  EXPECT_FALSE(app.sdf.pending_save);
  EXPECT_EQ(app.log.entries().back().text, "SDF: No image: open one in Images.");
}

}  // namespace
}  // namespace vantolin::ui

namespace vantolin::ui {
namespace {

// Every asker's counter starts in its own range, the ranges follow one another without overlap up
// to the commands', and each range's first and last ids go back to its asker.
TEST(RequestRanges, FollowOneAnotherAndHoldEachCounter) {
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  // Read from a new App before any request is issued, when each counter still stands at the start
  // of its range. The command system is not a workspace, hence the nullopt.
  const std::pair<std::optional<Workspace>, std::uint64_t> starts[] = {
      {Workspace::Images, app.images.next_request_id}, {Workspace::EnvMaps, app.envmaps.next_request_id},
      {Workspace::Sdf, app.sdf.next_request_id},       {Workspace::Scenes, app.scenes.next_request_id},
      {Workspace::Models, app.models.next_request_id}, {Workspace::Animations, app.animations.next_request_id},
      {std::nullopt, app.dialogs.next_request_id},
  };
  const std::vector<RequestRange> ranges = request_ranges(app.workspaces);
  ASSERT_EQ(ranges.size(), std::size(starts));
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const RequestRange& range = ranges[i];
    EXPECT_EQ(range.asker, starts[i].first) << i;
    EXPECT_EQ(range.start, starts[i].second) << i;
    EXPECT_LT(range.start, range.last);
    // Neighbours share this value without overlapping, because it counts as the last id of the
    // earlier range and is left out of the later one.
    if (i > 0) EXPECT_EQ(range.start, ranges[i - 1].last) << i;
    // The counter is raised before use, so start + 1 is the first id an asker hands out; start
    // itself is never issued.
    for (const std::uint64_t id : {range.start + 1, range.last})
      EXPECT_EQ(request_range_of(ranges, id)->asker, range.asker) << id;
  }
  EXPECT_EQ(ranges.back().start, kCommandRequestIds);
  EXPECT_EQ(ranges.back().last, std::numeric_limits<std::uint64_t>::max());
  EXPECT_FALSE(request_range_of(ranges, 0));
  // Belongs to nobody: the first range leaves out its own start and there is no range before it.
  EXPECT_FALSE(request_range_of(ranges, ranges.front().start));
}

TEST_F(WorkspaceRepliesTest, AnIdFromEveryCounterReachesItsAskerOnceAndAStaleOneIsDropped) {
  // The names must match the entries' what texts exactly. The count at the end of the loop fails
  // if one of them no longer matches.
  const std::set<std::string> saves = {"image save",       "EnvMaps save",   "SDF save",
                                       "scene PNG export", "UV layout save", "clip save, the last id of its range"};
  std::size_t asked_for = 0;
  for (const Answer& answer : workspace_answers()) {
    if (!saves.contains(answer.what)) continue;
    ++asked_for;
    start_afresh();
    const std::uint64_t start = answer.counter(app);
    const DialogReply reply = ask(answer);
    // After issuing, the counter holds the id just given out, so reading it here recovers the id
    // that the reply carries.
    const std::uint64_t id = answer.counter(app);
    // Skipped for last-of-range entries, where ask moves the counter to the end of the range
    // before issuing.
    if (!answer.last_of_range) EXPECT_EQ(id, start + 1) << answer.what;
    route(reply);
    EXPECT_TRUE(answer.acted(app, host)) << answer.what;
    // Waiting again under the same id, the asker is not handed a second answer to it.
    start_afresh();
    // Arms the asker without issuing, so its waiting state matches the reply but the id is no
    // longer awaited. Only the check in app.requests can stop this answer.
    route(answer.arm(app, id));
    EXPECT_FALSE(answer.acted(app, host)) << "a second answer to " << answer.what << " is stale";
  }
  EXPECT_EQ(asked_for, saves.size());
  const std::filesystem::path p("/out/x");
  // The commands' answer waits until the command takes it; after that it is stale too.
  const std::uint64_t command = app.requests->issue(app.dialogs.next_request_id);
  EXPECT_TRUE(route(dialog::SavePicked{command, p}).empty());
  EXPECT_TRUE(take_dialog_reply(app.dialogs, command));
  // Taking the reply used the id up, so this repeat is dropped instead of being filed as in the
  // last-one-wins test.
  EXPECT_TRUE(route(dialog::SavePicked{command, p}).empty());
  EXPECT_FALSE(take_dialog_reply(app.dialogs, command));
  // Never asked: dropped, whatever range it lies in.
  start_afresh();
  // Each counter was moved at most to start + 1 or to its range's end, so start + 7 lies in a
  // valid range but was never issued.
  for (const RequestRange& range : request_ranges(app.workspaces))
    EXPECT_TRUE(route(dialog::SavePicked{range.start + 7, p}).empty());
  EXPECT_TRUE(log_texts().empty());
  EXPECT_TRUE(host.fs.files.empty());
}

// The real handlers: a save answer that came once is not written twice.
TEST_F(DialogRoutingTest, ASaveAnswerIsHandledOnce) {
  const auto id = open_image_bytes(app.images, "photo.png", std::nullopt, testing::png_file(4, 4),
                                   core::codecless_codecs(), app.log);
  ASSERT_TRUE(id);
  app.images.selection = *id;
  // Goes through the real save, which makes the host record a SaveImage request; its id is read
  // back from there.
  save_selected_image(app.images, host);
  const std::uint64_t save = std::get<dialog::SaveImage>(host.requests.back()).id;
  EXPECT_TRUE(app.requests->awaits(save));
  route_dialog_reply(app, host, dialog::SavePicked{save, std::filesystem::path("/s/a.png")});
  // The id was used up by the first answer, so this path must be ignored even though the reply
  // itself is well formed.
  route_dialog_reply(app, host, dialog::SavePicked{save, std::filesystem::path("/s/b.png")});
  EXPECT_TRUE(host.fs.files.count("/s/a.png"));
  EXPECT_FALSE(host.fs.files.count("/s/b.png"));
}

}  // namespace
}  // namespace vantolin::ui
