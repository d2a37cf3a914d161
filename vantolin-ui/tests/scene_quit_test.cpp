// Quitting with unsaved scene edits: the question asked once, and Discard, Cancel and Save As,
// which quits only once the bundle is written.
#include "vantolin-ui/scenes/quit.h"

#include <gtest/gtest.h>

#include "vantolin-ui/dialog_routing.h"
#include "vantolin-ui/menu/menu_bar.h"
#include "vantolin-ui/scenes/materials.h"
#include "vantolin-ui/tests/tiny_scene_test.h"

namespace vantolin::ui {
namespace {

class SceneQuitTest : public testing::TinySceneTest {
 protected:
  void edit() {
    ASSERT_TRUE(app.scenes.scene);
    ASSERT_TRUE(*set_scene_material_field(*app.scenes.scene, "paint", "shininess",
                                          core::MaterialValue::number(++shininess), std::nullopt));
    ASSERT_TRUE(has_unsaved_changes(*app.scenes.scene));
  }
  // The last dialog asked, with the host's own (cancelled) reply to it dropped.
  template <class Request>
  Request last_asked() {
    host.take_replies();
    const auto* asked = host.requests.empty() ? nullptr : std::get_if<Request>(&host.requests.back());
    EXPECT_TRUE(asked);
    return asked ? *asked : Request{};
  }
  void answer(DialogReply reply) { route_dialog_reply(app, host, std::move(reply)); }
  // Quits from the menu, answers the question with Save As, then the folder picker with `folder`.
  void save_as_from_the_question(const std::optional<std::filesystem::path>& folder) {
    run_menu_action(app, host, menu_action::kQuit);
    answer(dialog::Confirmed{last_asked<dialog::Confirm>().id, true});
    const dialog::PickFolder picker = last_asked<dialog::PickFolder>();
    EXPECT_EQ(picker.title, "Save scene bundle as");
    EXPECT_FALSE(host.quit_requested) << "not before the folder is chosen";
    answer(dialog::FolderPicked{picker.id, folder});
  }

  double shininess = 6;
};

TEST_F(SceneQuitTest, OnlyUnsavedEditsAreAskedAboutOnceAndTheAnswerDecides) {
  // Nothing to lose: at once, with no question; a host that may not quit neither quits nor asks.
  request_quit(app, host);
  EXPECT_TRUE(host.quit_requested) << "an untouched scene";
  host.quit_requested = false;
  edit();
  host.may_quit = false;
  request_quit(app, host);
  EXPECT_FALSE(host.quit_requested);
  EXPECT_TRUE(host.requests.empty());
  host.may_quit = true;

  request_quit(app, host);
  ASSERT_EQ(host.requests.size(), 1u);
  const dialog::Confirm question = last_asked<dialog::Confirm>();
  EXPECT_EQ(question.title, "Quit Vantolin?");
  EXPECT_EQ(question.message, "tiny has unsaved changes.");
  EXPECT_EQ(
      question.detail,
      "Quitting discards them. Save As\xE2\x80\xA6 first writes the scene to a directory you choose, then quits.");
  EXPECT_EQ(question.confirm_label, "Save As\xE2\x80\xA6");
  EXPECT_EQ(question.other_label, "Discard and Quit");
  EXPECT_FALSE(host.quit_requested);
  // The close button pressed again before the answer is the same request.
  request_quit(app, host);
  run_menu_action(app, host, menu_action::kQuit);
  EXPECT_EQ(host.requests.size(), 1u);

  // Cancel, then an answer to another request: the scene and its edits stay, nothing quits.
  answer(dialog::Confirmed{question.id, false});
  EXPECT_FALSE(host.quit_requested);
  EXPECT_TRUE(has_unsaved_changes(*app.scenes.scene));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(app.scenes.pending_dialog));
  request_quit(app, host);
  const dialog::Confirm again = last_asked<dialog::Confirm>();
  EXPECT_EQ(host.requests.size(), 2u) << "asked anew after Cancel";
  answer(dialog::Confirmed{again.id + 1, false, true});
  EXPECT_FALSE(host.quit_requested);
  EXPECT_TRUE(std::holds_alternative<scene_dialog::ConfirmQuit>(app.scenes.pending_dialog));

  answer(dialog::Confirmed{again.id, false, true});  // Discard and Quit
  EXPECT_TRUE(host.quit_requested);
  EXPECT_EQ(host.fs.files.size(), 3u) << "nothing written";
}

TEST_F(SceneQuitTest, SaveAsQuitsOnlyOnceTheBundleIsWritten) {
  edit();
  save_as_from_the_question(std::filesystem::path("/out/kept"));
  EXPECT_TRUE(host.quit_requested);
  EXPECT_TRUE(host.fs.files.count("/out/kept/scene.json"));
  EXPECT_FALSE(has_unsaved_changes(*app.scenes.scene));
  const std::vector<std::string> log = take_log();
  EXPECT_NE(std::find(log.begin(), log.end(), "Saved 3 file(s) to /out/kept"), log.end());

  // Over the folder it came from: the overwrite question first, and quitting follows its Yes.
  host.quit_requested = false;
  edit();
  save_as_from_the_question(std::filesystem::path("/b/tiny"));
  const dialog::Confirm overwrite = last_asked<dialog::Confirm>();
  EXPECT_EQ(overwrite.message, "Overwrite the original scene?");
  EXPECT_FALSE(host.quit_requested);
  answer(dialog::Confirmed{overwrite.id, true});
  EXPECT_TRUE(host.quit_requested);
  EXPECT_FALSE(has_unsaved_changes(*app.scenes.scene));
}

TEST_F(SceneQuitTest, ASaveThatDoesNotHappenKeepsTheWindowAndTheEdits) {
  const struct {
    std::string what;
    std::optional<std::filesystem::path> folder;
    bool disk_full;
  } cases[] = {
      {"the folder picker cancelled", std::nullopt, false},
      {"the disk full", std::filesystem::path("/out/full"), true},
  };
  for (const auto& c : cases) {
    edit();
    app.log.clear();
    host.fs.fail_at_write = c.disk_full ? host.fs.writes + 2 : 0;
    save_as_from_the_question(c.folder);
    EXPECT_FALSE(host.quit_requested) << c.what;
    EXPECT_TRUE(has_unsaved_changes(*app.scenes.scene)) << c.what;
    EXPECT_FALSE(host.fs.files.count("/out/full/scene.json")) << c.what;
    const std::vector<std::string> log = take_log();
    if (c.disk_full) {
      ASSERT_EQ(log.size(), 2u) << ::testing::PrintToString(log);
      EXPECT_TRUE(log[0].starts_with("Save failed: ") && log[0].ends_with(": No space left on device")) << log[0];
      EXPECT_EQ(log[1], "Not quitting: the scene is not saved.");
    } else {
      EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
    }
    host.fs.fail_at_write = 0;
  }

  // The overwrite question answered No.
  save_as_from_the_question(std::filesystem::path("/b/tiny"));
  answer(dialog::Confirmed{last_asked<dialog::Confirm>().id, false});
  EXPECT_FALSE(host.quit_requested);
  EXPECT_TRUE(has_unsaved_changes(*app.scenes.scene));
}

}  // namespace
}  // namespace vantolin::ui
