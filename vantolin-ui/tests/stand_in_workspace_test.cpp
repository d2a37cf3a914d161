// A stand-in eighth workspace, made only here and added to the seam list: the shell switches to it by
// its word, runs its command family, updates it, waits for it, reports it and hands it its dialog's
// answer, with nothing else changed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/app/idle.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/app_commands.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/dialog_routing.h"
#include "vantolin-ui/tests/fake_host.h"

namespace vantolin::ui {
namespace {

// The next value after the seven tabs.
constexpr Workspace kDrafts = static_cast<Workspace>(7);
// Its request ids start where no other asker's do, below the commands'.
constexpr std::uint64_t kDraftsRequestStart = 0xC000000000;

// Its state, kept where its folder would keep it: outside the App.
struct Drafts {
  std::vector<std::string> notes;
  int updates = 0;
  int filing = 0;  // frames of work still in flight
  std::uint64_t next_request_id = kDraftsRequestStart;
  std::optional<std::uint64_t> save_request;  // the save dialog awaiting its answer
};

// Command handlers are plain functions; the stand-in's one finds its state here.
Drafts* drafts_in_use = nullptr;

CommandOutcome drafts_note_command(App&, Host&, const CommandArgs& args) {
  drafts_in_use->notes.emplace_back(arg_str(args, "text").value_or(""));
  drafts_in_use->filing = 2;
  return done("Noted.");
}

// Asks where to save the notes.
CommandOutcome drafts_save_command(App& app, Host& host, const CommandArgs&) {
  drafts_in_use->save_request = app.requests->issue(drafts_in_use->next_request_id);
  host.show_dialog(dialog::SaveFile{"Save the notes", "drafts.txt", {}, *drafts_in_use->save_request});
  return done("Asked where to save.");
}

WorkspaceSeam drafts_seam(Drafts& drafts) {
  drafts_in_use = &drafts;
  WorkspaceSeam seam;
  seam.tab = kDrafts;
  seam.word = "Drafts";
  seam.update = [&drafts](App&, Host&, double) {
    ++drafts.updates;
    if (drafts.filing > 0) --drafts.filing;
  };
  seam.busy = [&drafts](const App&) { return drafts.filing > 0; };
  seam.commands = [] {
    return std::vector<CommandSpec>{CommandSpec{"Write a note.",
                                                {ArgSpec{"The note.", ArgKind::string(), "text", true, true}},
                                                "drafts.note",
                                                drafts_note_command},
                                    CommandSpec{"Save the notes.", {}, "drafts.save", drafts_save_command}};
  };
  seam.request_start = kDraftsRequestStart;
  seam.on_reply = [&drafts](App&, Host& host, std::uint64_t id, DialogReply& reply) {
    const auto* saved = std::get_if<dialog::SavePicked>(&reply);
    if (!saved || drafts.save_request != id) return;
    drafts.save_request.reset();
    if (!saved->path) return;
    std::string text;
    for (const std::string& note : drafts.notes) text += note + "\n";
    (void)host.write_file(*saved->path, std::vector<std::uint8_t>(text.begin(), text.end()));
  };
  seam.status = [&drafts](const App&, std::vector<std::string>& lines) {
    lines.push_back("drafts: " + std::to_string(drafts.notes.size()));
  };
  seam.status_place = 9;
  return seam;
}

class StandInWorkspaceTest : public ::testing::Test {
 protected:
  static AppStart start_with(Drafts& drafts) {
    AppStart start{.spawn_workers = false};
    start.workspaces.push_back(drafts_seam(drafts));  // the one line a new workspace adds
    return start;
  }
  CommandOutput line(std::string_view text) {
    submit_console_line(app, host, text);
    std::vector<CommandResult> results = take_finished_commands(app);
    EXPECT_EQ(results.size(), 1u) << text;
    return results.empty() ? CommandOutput{} : results.back().output;
  }

  Drafts drafts;
  App app{start_with(drafts)};
  testing::FakeHost host;
};

TEST_F(StandInWorkspaceTest, ItsWordItsCommandsItsFramesItsReportAndItsAnswers) {
  const CommandOutput shown = line("app.workspace drafts");
  EXPECT_TRUE(shown.ok) << shown.text;
  EXPECT_EQ(shown.text, "Showing Drafts.");
  EXPECT_EQ(app.workspace, kDrafts);

  const CommandOutput noted = line("drafts.note first light");
  EXPECT_TRUE(noted.ok) << noted.text;
  EXPECT_EQ(drafts.notes, (std::vector<std::string>{"first light"}));
  ASSERT_NE(find_command(app.commands.registry, "drafts.note"), nullptr);
  EXPECT_NE(find_command(app.commands.registry, "app.workspace"), nullptr);

  // Its work in flight keeps the application from settling until its updates have run it out.
  EXPECT_FALSE(is_settled(app));
  update_app_state(app, host, FrameInput{.now = 0.1});
  EXPECT_FALSE(is_settled(app));
  update_app_state(app, host, FrameInput{.now = 0.2});
  EXPECT_TRUE(is_settled(app));
  EXPECT_EQ(drafts.updates, 2);

  const std::string report = app_status_report(app);
  EXPECT_EQ(report.substr(0, report.find('\n')), "showing: Drafts");
  EXPECT_NE(report.find("\ndrafts: 1"), std::string::npos) << report;

  // Its dialog's answer comes back to it, once.
  EXPECT_TRUE(line("drafts.save").ok);
  ASSERT_EQ(host.requests.size(), 1u);
  const auto* asked = std::get_if<dialog::SaveFile>(&host.requests[0]);
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->id, kDraftsRequestStart + 1);
  route_dialog_reply(app, host, dialog::SavePicked{asked->id, std::filesystem::path("/out/drafts.txt")});
  EXPECT_FALSE(drafts.save_request);
  const std::string first_light = "first light\n";
  EXPECT_EQ(host.fs.files.at("/out/drafts.txt"), std::vector<std::uint8_t>(first_light.begin(), first_light.end()));
  drafts.save_request = asked->id;
  route_dialog_reply(app, host, dialog::SavePicked{asked->id, std::filesystem::path("/out/again.txt")});
  EXPECT_FALSE(host.fs.files.contains("/out/again.txt")) << "a second answer is stale";
}

}  // namespace
}  // namespace vantolin::ui
