#include "vantolin-ui/dialog_routing.h"

#include <gtest/gtest.h>

#include "vantolin-ui/lib.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/recording_openers.h"

namespace vantolin::ui {
namespace {

class DialogRoutingTest : public ::testing::Test {
 protected:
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
  app.scenes.pack_split_pending = k40 + 9;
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
  for (const Case& c : cases) EXPECT_EQ(route(c.reply), (std::vector<std::string>{c.call})) << c.call;

  // The command system's answers reach no workspace, and unasked-for file lists are dropped silently.
  EXPECT_TRUE(route(dialog::SavePicked{k43 + 1, p}).empty());
  EXPECT_TRUE(take_dialog_reply(app.dialogs, k43 + 1));
  EXPECT_TRUE(route(dialog::FilesPicked{k41 + 3, {"/m.glb"}}).empty());
  EXPECT_TRUE(log_texts().empty());
}

TEST_F(WorkspaceRepliesTest, ChosenModelsAndClipsAreOpenedOneByOne) {
  host.fs.files["/in/a.glb"] = {1};
  host.fs.files["/in/b.glb"] = {2};
  app.models.add_models_pending = k41 + 1;
  app.workspace = Workspace::Images;
  fakes.models_open = false;
  EXPECT_EQ(route(dialog::FilesPicked{k41 + 1, {"/in/a.glb", "/in/gone.glb"}}),
            (std::vector<std::string>{"model a.glb"}));
  EXPECT_EQ(app.workspace, Workspace::Images);
  fakes.models_open = true;
  app.models.add_models_pending = k41 + 2;
  EXPECT_EQ(route(dialog::FilesPicked{k41 + 2, {"/in/b.glb"}}),
            (std::vector<std::string>{"model b.glb", "recipe /in/b.glb"}));
  EXPECT_FALSE(app.models.add_models_pending);
  EXPECT_EQ(app.workspace, Workspace::Models);

  app.animations.add_clips_pending = k42 + 1;
  EXPECT_EQ(route(dialog::FilesPicked{k42 + 1, {"/in/a.glb"}}), (std::vector<std::string>{"clip a.glb", "recipe /in/a.glb"}));
  EXPECT_FALSE(app.animations.add_clips_pending);
  fakes.clip_error = "no animations";
  app.animations.add_clips_pending = k42 + 2;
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
