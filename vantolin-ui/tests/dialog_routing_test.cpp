#include "vantolin-ui/dialog_routing.h"

#include <gtest/gtest.h>

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/save_image.h"
#include "vantolin-ui/lib.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/recording_openers.h"

namespace vantolin::ui {
namespace {

class DialogRoutingTest : public ::testing::Test {
 protected:
  // The request the reply answers, as the asker's dialog call records it.
  void asked(std::uint64_t id, RequestOwner owner) { app.requests->record(id, owner); }
  std::vector<std::string> log_texts() const {
    std::vector<std::string> out;
    for (const auto& e : app.log.entries()) out.push_back(e.text);
    return out;
  }
  App app{AppStart{.spawn_workers = false}};
  testing::FakeHost host;
};

TEST_F(DialogRoutingTest, CaptureSaves) {
  const std::uint64_t id = kCommandRequestIds + 1;
  for (std::uint64_t i = 0; i < 3; ++i) asked(id + i, RequestOwner::Commands);
  app.dialogs.pending_captures[id] = {1, 2, 3};
  route_dialog_reply(app, host, dialog::SavePicked{id, std::filesystem::path("/out/shot.png")});
  EXPECT_EQ(host.fs.files.at("/out/shot.png"), (Bytes{1, 2, 3}));
  EXPECT_TRUE(app.dialogs.pending_captures.empty());

  app.dialogs.pending_captures[id + 1] = {4};
  route_dialog_reply(app, host, dialog::SavePicked{id + 1, std::nullopt});
  app.dialogs.pending_captures[id + 2] = {5};
  host.fs.files["/blocked"] = {};
  route_dialog_reply(app, host, dialog::SavePicked{id + 2, std::filesystem::path("/blocked/x.png")});
  const auto texts = log_texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Capture not saved.");
  EXPECT_EQ(texts[1], "Could not write /blocked/x.png: Not a directory");
}

TEST_F(DialogRoutingTest, CommandRepliesAreFiledByIdAndTheLastOneWins) {
  const std::uint64_t id = kCommandRequestIds + 7;
  asked(id, RequestOwner::Commands);
  route_dialog_reply(app, host, dialog::FolderPicked{id, std::filesystem::path("/a")});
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
  EXPECT_TRUE(app.dialogs.open_answered || !app.dialogs.awaiting_open);
  // Nothing else waits: a reply with no asker is dropped without a message.
  route_dialog_reply(app, host, dialog::FilesPicked{5, {"/x.png"}});
  EXPECT_TRUE(log_texts().empty());
}

constexpr std::uint64_t k40 = std::uint64_t{1} << 40;
constexpr std::uint64_t k41 = std::uint64_t{1} << 41;
constexpr std::uint64_t k42 = std::uint64_t{1} << 42;
constexpr std::uint64_t k43 = std::uint64_t{1} << 43;

std::uint64_t reply_id(const DialogReply& reply) {
  return std::visit(
      [](const auto& r) -> std::uint64_t {
        if constexpr (requires { r.id; }) return r.id;
        return 0;
      },
      reply);
}

// The asker whose handler the call names.
RequestOwner asker_of(const std::string& call) {
  const std::pair<std::string_view, RequestOwner> prefixes[] = {
      {"image", RequestOwner::Images},  {"sdf", RequestOwner::Sdf},       {"envmaps", RequestOwner::EnvMaps},
      {"scene", RequestOwner::Scenes},  {"model", RequestOwner::Models},  {"clip", RequestOwner::Animations},
  };
  for (const auto& [prefix, owner] : prefixes)
    if (call.rfind(prefix, 0) == 0) return owner;
  ADD_FAILURE() << "no asker for " << call;
  return RequestOwner::Commands;
}

class WorkspaceRepliesTest : public DialogRoutingTest {
 protected:
  WorkspaceRepliesTest() {
    fakes.install(app);
    fakes.install_handlers(app);
  }
  std::vector<std::string> route(DialogReply reply) {
    fakes.calls.clear();
    route_dialog_reply(app, host, std::move(reply));
    return fakes.calls;
  }
  testing::RecordingOpeners fakes;
};

TEST_F(WorkspaceRepliesTest, EachAnswerReachesItsAsker) {
  const std::filesystem::path p("/out/x");
  app.sdf.pending_save = app.sdf.next_request_id + 1;
  app.envmaps.pending_save = app.envmaps.next_request_id + 1;
  app.scenes.pack_request = ScenePackRequest{k40 + 9, ScenePackKind::Pack};
  const std::uint64_t sdf = *app.sdf.pending_save, env = *app.envmaps.pending_save;
  EXPECT_EQ(sdf, 0xA000000001u);
  EXPECT_EQ(env, (std::uint64_t{1} << 39) + 1);
  struct Case { DialogReply reply; std::string call; };
  const auto id = [](std::uint64_t v) { return std::to_string(v); };
  const Case cases[] = {
      {dialog::SavePicked{k40, p}, "image_save " + id(k40) + " /out/x"},
      {dialog::SavePicked{1, std::nullopt}, "image_save 1 -"},
      {dialog::SavePicked{k40 + 1, p}, "scene_export " + id(k40 + 1) + " /out/x"},
      {dialog::SavePicked{k41 + 1, p}, "model_save " + id(k41 + 1) + " /out/x"},
      {dialog::SavePicked{k42, p}, "model_save " + id(k42) + " /out/x"},
      {dialog::SavePicked{k43, p}, "clip_save " + id(k43) + " /out/x"},
      {dialog::SavePicked{sdf, p}, "sdf_save " + id(sdf) + " /out/x"},
      {dialog::SavePicked{env, p}, "envmaps_save " + id(env) + " /out/x"},
      {dialog::SavePicked{sdf + 1, p}, "image_save " + id(sdf + 1) + " /out/x"},
      {dialog::FolderPicked{3, p}, "images_export_folder 3 /out/x"},
      {dialog::FolderPicked{k40 + 1, p}, "scene_save_folder " + id(k40 + 1) + " /out/x"},
      {dialog::FolderPicked{k41 + 2, p}, "model_export_folder " + id(k41 + 2) + " /out/x"},
      {dialog::FolderPicked{k42 + 1, std::nullopt}, "clips_export_folder " + id(k42 + 1) + " -"},
      {dialog::FolderPicked{k40 + 9, p}, "scene_pack " + id(k40 + 9) + " /out/x"},
      {dialog::FolderPicked{k40 + 9, std::nullopt}, "scene_pack " + id(k40 + 9)},
      {dialog::FilePicked{k41 + 1, p}, "model_overlay " + id(k41 + 1) + " /out/x"},
      {dialog::FilePicked{4, p}, "scene_overlay 4 /out/x"},
      {dialog::FilesPicked{k40 + 9, {"/a", "/b"}}, "scene_pack " + id(k40 + 9) + " /a /b"},
      {dialog::Confirmed{k41 + 5, true}, "model_export_confirm " + id(k41 + 5) + " yes"},
      {dialog::Confirmed{k40 + 5, false}, "scene_confirm " + id(k40 + 5) + " no"},
      {dialog::Confirmed{k42 + 5, true}, "scene_confirm " + id(k42 + 5) + " yes"},
  };
  for (const Case& c : cases) {
    asked(reply_id(c.reply), asker_of(c.call));
    EXPECT_EQ(route(c.reply), (std::vector<std::string>{c.call})) << c.call;
  }
  asked(k43 + 1, RequestOwner::Commands);
  asked(k41 + 3, RequestOwner::Models);

  // The command system's answers reach no workspace, and unasked-for file lists are dropped silently.
  EXPECT_TRUE(route(dialog::SavePicked{k43 + 1, p}).empty());
  EXPECT_TRUE(take_dialog_reply(app.dialogs, k43 + 1));
  EXPECT_TRUE(route(dialog::FilesPicked{k41 + 3, {"/m.glb"}}).empty());
  EXPECT_TRUE(log_texts().empty());
}

TEST_F(WorkspaceRepliesTest, ChosenModelsAndClipsAreOpenedOneByOne) {
  host.fs.files["/in/a.glb"] = {1};
  host.fs.files["/in/b.glb"] = {2};
  app.models.pending_import = k41 + 1;
  asked(k41 + 1, RequestOwner::Models);
  app.workspace = Workspace::Images;
  fakes.models_open = false;
  EXPECT_EQ(route(dialog::FilesPicked{k41 + 1, {"/in/a.glb", "/in/gone.glb"}}),
            (std::vector<std::string>{"model a.glb"}));
  EXPECT_EQ(app.workspace, Workspace::Images);
  fakes.models_open = true;
  app.models.pending_import = k41 + 2;
  asked(k41 + 2, RequestOwner::Models);
  EXPECT_EQ(route(dialog::FilesPicked{k41 + 2, {"/in/b.glb"}}),
            (std::vector<std::string>{"model b.glb", "recipe /in/b.glb"}));
  EXPECT_FALSE(app.models.pending_import);
  EXPECT_EQ(app.workspace, Workspace::Models);

  app.animations.import_request = k42 + 1;
  asked(k42 + 1, RequestOwner::Animations);
  EXPECT_EQ(route(dialog::FilesPicked{k42 + 1, {"/in/a.glb"}}), (std::vector<std::string>{"clip a.glb", "recipe /in/a.glb"}));
  EXPECT_FALSE(app.animations.import_request);
  fakes.clip_error = "no animations";
  app.animations.import_request = k42 + 2;
  asked(k42 + 2, RequestOwner::Animations);
  EXPECT_EQ(route(dialog::FilesPicked{k42 + 2, {"/in/b.glb"}}), (std::vector<std::string>{"clip b.glb"}));
  EXPECT_EQ(app.workspace, Workspace::Models) << "adding clips leaves the current workspace";
  const auto texts = log_texts();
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
  app.envmaps.request_save(host, app.images, "hdr");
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

// Every asker's counter starts in its own range, the ranges follow one another without overlap,
// and an answer reaches the asker recorded for its id, once.
TEST(RequestRanges, FollowOneAnotherAndHoldEachCounter) {
  const App app{AppStart{.spawn_workers = false}};
  const std::pair<RequestOwner, std::uint64_t> starts[] = {
      {RequestOwner::Images, app.images.next_request_id},
      {RequestOwner::EnvMaps, app.envmaps.next_request_id},
      {RequestOwner::Sdf, app.sdf.next_request_id},
      {RequestOwner::Scenes, app.scenes.next_request_id},
      {RequestOwner::Models, app.models.next_request_id},
      {RequestOwner::Animations, app.animations.next_request_id},
      {RequestOwner::Commands, app.dialogs.next_request_id},
  };
  for (std::size_t i = 0; i < std::size(kRequestRanges); ++i) {
    const RequestRange& range = kRequestRanges[i];
    EXPECT_EQ(range.owner, starts[i].first);
    EXPECT_EQ(range.start, starts[i].second) << request_owner_name(range.owner);
    EXPECT_LT(range.start, range.last);
    if (i > 0) EXPECT_EQ(range.start, kRequestRanges[i - 1].last) << request_owner_name(range.owner);
  }
}

TEST_F(WorkspaceRepliesTest, AnIdFromEveryCounterReachesItsAskerOnceAndAStaleOneIsDropped) {
  const std::filesystem::path p("/out/x");
  struct Case {
    RequestOwner owner;
    std::uint64_t* counter;
    std::string handler;
  };
  const Case cases[] = {
      {RequestOwner::Images, &app.images.next_request_id, "image_save"},
      {RequestOwner::EnvMaps, &app.envmaps.next_request_id, "envmaps_save"},
      {RequestOwner::Sdf, &app.sdf.next_request_id, "sdf_save"},
      {RequestOwner::Scenes, &app.scenes.next_request_id, "scene_export"},
      {RequestOwner::Models, &app.models.next_request_id, "model_save"},
      {RequestOwner::Animations, &app.animations.next_request_id, "clip_save"},
  };
  for (const Case& c : cases) {
    const std::uint64_t id = app.requests->issue(c.owner, *c.counter);
    EXPECT_EQ(id, request_range(c.owner).start + 1);
    EXPECT_EQ(route(dialog::SavePicked{id, p}),
              (std::vector<std::string>{c.handler + " " + std::to_string(id) + " /out/x"}));
    EXPECT_TRUE(route(dialog::SavePicked{id, p}).empty()) << "a second answer to " << c.handler << " is stale";
  }
  // The commands' answer waits until the command takes it; after that it is stale too.
  const std::uint64_t command = app.requests->issue(RequestOwner::Commands, app.dialogs.next_request_id);
  EXPECT_TRUE(route(dialog::SavePicked{command, p}).empty());
  EXPECT_TRUE(take_dialog_reply(app.dialogs, command));
  EXPECT_TRUE(route(dialog::SavePicked{command, p}).empty());
  EXPECT_FALSE(take_dialog_reply(app.dialogs, command));
  // Never asked: dropped, whatever range it lies in.
  for (const RequestRange& range : kRequestRanges) EXPECT_TRUE(route(dialog::SavePicked{range.start + 7, p}).empty());
  EXPECT_TRUE(log_texts().empty());
  EXPECT_EQ(app.requests->awaiting(), 0u);
}

// The real handlers: a save answer that came once is not written twice.
TEST_F(DialogRoutingTest, ASaveAnswerIsHandledOnce) {
  const auto id = open_image_bytes(app.images, "photo.png", std::nullopt, testing::png_file(4, 4),
                                   core::codecless_codecs(), app.log);
  ASSERT_TRUE(id);
  app.images.selection = *id;
  save_selected_image(app.images, host);
  const std::uint64_t save = std::get<dialog::SaveImage>(host.requests.back()).id;
  EXPECT_EQ(app.requests->owner_of(save), RequestOwner::Images);
  route_dialog_reply(app, host, dialog::SavePicked{save, std::filesystem::path("/s/a.png")});
  route_dialog_reply(app, host, dialog::SavePicked{save, std::filesystem::path("/s/b.png")});
  EXPECT_TRUE(host.fs.files.count("/s/a.png"));
  EXPECT_FALSE(host.fs.files.count("/s/b.png"));
}

}  // namespace
}  // namespace vantolin::ui
