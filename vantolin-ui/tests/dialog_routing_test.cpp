#include "vantolin-ui/dialog_routing.h"

#include <gtest/gtest.h>

#include "vantolin-ui/lib.h"
#include "vantolin-ui/tests/fake_host.h"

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

}  // namespace
}  // namespace vantolin::ui
