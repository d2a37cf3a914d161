// A stand-in eighth workspace from its own folder, added to the seam list with one line: the shell
// switches to it by its word, runs its command family, opens through its opener, draws its top-bar
// group, updates it, waits for it, reports it, hands it its dialog's answer, runs the viewer
// commands on its viewer, applies profiles to its settings group and, listed first, shows it first.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/app/idle.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/open_paths.h"
#include "vantolin-ui/app/profile_ops.h"
#include "vantolin-ui/commands/shell/app_commands.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/commands/viewers/viewer_commands.h"
#include "vantolin-ui/dialog_routing.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/panel_window.h"
#include "vantolin-ui/tests/standin/drafts.h"
#include "vantolin-ui/top_bar/top_bar.h"

namespace vantolin::ui {
namespace {

using drafts::DraftsWorkspace;
using drafts::kDrafts;

class StandInWorkspaceTest : public ::testing::Test {
 protected:
  static AppStart start_with(const std::shared_ptr<DraftsWorkspace>& drafts) {
    std::vector<WorkspaceSeam> seams = builtin_workspaces();
    seams.push_back(drafts::drafts_seam(drafts));  // the one line a new workspace adds
    return start_with_workspaces(AppStart{.spawn_workers = false}, std::move(seams));
  }
  CommandOutput line(std::string_view text) {
    submit_console_line(app, host, text);
    std::vector<CommandResult> results = take_finished_commands(app);
    EXPECT_EQ(results.size(), 1u) << text;
    return results.empty() ? CommandOutput{} : results.back().output;
  }

  std::shared_ptr<DraftsWorkspace> drafts = std::make_shared<DraftsWorkspace>();
  App app{start_with(drafts)};
  testing::FakeHost host;
};

TEST_F(StandInWorkspaceTest, ItsWordItsCommandsItsFramesItsReportAndItsAnswers) {
  const CommandOutput shown = line("app.workspace drafts");
  EXPECT_TRUE(shown.ok) << shown.text;
  EXPECT_EQ(shown.text, "Showing Drafts.");
  EXPECT_EQ(app.workspace, kDrafts);
  EXPECT_EQ(app.workspace_name(kDrafts), "Drafts");

  const CommandOutput noted = line("drafts.note first light");
  EXPECT_TRUE(noted.ok) << noted.text;
  EXPECT_EQ(drafts->notes, (std::vector<std::string>{"first light"}));
  ASSERT_NE(find_command(app.commands.registry, "drafts.note"), nullptr);
  EXPECT_NE(find_command(app.commands.registry, "app.workspace"), nullptr);

  // Its work in flight keeps the application from settling until its updates have run it out.
  EXPECT_FALSE(is_settled(app));
  update_app_state(app, host, FrameInput{.now = 0.1});
  EXPECT_FALSE(is_settled(app));
  update_app_state(app, host, FrameInput{.now = 0.2});
  EXPECT_TRUE(is_settled(app));
  EXPECT_EQ(drafts->updates, 2);

  const std::string report = app_status_report(app);
  EXPECT_EQ(report.substr(0, report.find('\n')), "showing: Drafts");
  EXPECT_NE(report.find("\ndrafts: 1"), std::string::npos) << report;

  // Its dialog's answer comes back to it, once.
  EXPECT_TRUE(line("drafts.save").ok);
  ASSERT_EQ(host.requests.size(), 1u);
  const auto* asked = std::get_if<dialog::SaveFile>(&host.requests[0]);
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->id, drafts::kDraftsRequestStart + 1);
  route_dialog_reply(app, host, dialog::SavePicked{asked->id, std::filesystem::path("/out/drafts.txt")});
  EXPECT_FALSE(drafts->save_request);
  const std::string first_light = "first light\n";
  EXPECT_EQ(host.fs.files.at("/out/drafts.txt"), std::vector<std::uint8_t>(first_light.begin(), first_light.end()));
  drafts->save_request = asked->id;
  route_dialog_reply(app, host, dialog::SavePicked{asked->id, std::filesystem::path("/out/again.txt")});
  EXPECT_FALSE(host.fs.files.contains("/out/again.txt")) << "a second answer is stale";
}

TEST_F(StandInWorkspaceTest, ItsOpenerIsTheOneTheShellCalls) {
  host.fs.files["/art/a.png"] = *testing::png_file(4, 4);
  const std::filesystem::path paths[] = {"/art/a.png"};
  EXPECT_EQ(open_paths(app, host, paths), 1u);
  // The image opened through the Images opener it wraps, and it noted so.
  ASSERT_EQ(app.images.entries.size(), 1u);
  EXPECT_EQ(app.images.entries[0].name, "a.png");
  EXPECT_EQ(drafts->notes, (std::vector<std::string>{"opened a.png"}));
}

TEST_F(StandInWorkspaceTest, ItsViewerAndItsSettingsGroupWhileItsTabShows) {
  EXPECT_EQ(profile_target_group(app), "images");
  app.workspace = kDrafts;
  EXPECT_EQ(profile_target_group(app), "images") << "no notes: nothing of its own";
  const CommandOutput not_ready = line("camera.get");
  EXPECT_FALSE(not_ready.ok);
  EXPECT_EQ(not_ready.text, "camera.get: " + std::string(kViewerNotReady));

  drafts->notes = {"one"};
  EXPECT_EQ(profile_target_group(app), "drafts");
  EXPECT_TRUE(line("light.set --sun 3").ok);
  EXPECT_EQ(line("light.get").text, "sun 3, ambient 0.3");
  EXPECT_TRUE(line("camera.set --px 1 --py 2 --pz 3").ok);
  EXPECT_EQ(line("camera.get").text, "pos 1 2 3  target 0 0 0");
  EXPECT_EQ(drafts->viewer.camera.eye, (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(app.models.viewer.lights, ViewerState{}.lights) << "the Models viewer is left alone";

  app.workspace = Workspace::Images;
  EXPECT_EQ(profile_target_group(app), "images");
}

TEST(StandInWorkspace, TheFirstSeamsTabShowsFirst) {
  std::vector<WorkspaceSeam> seams = builtin_workspaces();
  seams.insert(seams.begin(), drafts::drafts_seam(std::make_shared<DraftsWorkspace>()));
  const App first{start_with_workspaces(AppStart{.spawn_workers = false}, std::move(seams))};
  EXPECT_EQ(first.workspace, kDrafts);
  const App builtins{start_with_workspaces(AppStart{.spawn_workers = false})};
  EXPECT_EQ(builtins.workspace, Workspace::Images);
}

TEST_F(StandInWorkspaceTest, ItsTopBarGroupWithoutARecipeMenu) {
  drafts->notes = {"one", "two"};
  testing::PanelWindow window([&] { top_bar_row(app, host); }, ImVec2(1600, 200));
  const std::string images_bar = window.texts();
  EXPECT_NE(images_bar.find("Drafts"), std::string::npos) << images_bar;  // its tab, after the others
  EXPECT_EQ(images_bar.find("2 notes"), std::string::npos) << images_bar;
  EXPECT_NE(images_bar.find("Profiles Recipe"), std::string::npos) << images_bar;

  app.workspace = kDrafts;
  window.frame();  // the tab switches inside a frame; this one draws the new group
  const std::string drafts_bar = window.texts();
  EXPECT_NE(drafts_bar.find("2 notes"), std::string::npos) << drafts_bar;
  EXPECT_EQ(drafts_bar.find("No images"), std::string::npos) << drafts_bar;
  EXPECT_EQ(drafts_bar.find("Recipe"), std::string::npos) << "recipes are not for it: " << drafts_bar;
  EXPECT_NE(drafts_bar.find("Profiles"), std::string::npos) << drafts_bar;
}

}  // namespace
}  // namespace vantolin::ui
