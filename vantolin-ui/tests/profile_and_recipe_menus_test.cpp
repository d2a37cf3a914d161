// Tests of the Profiles and Recipe menus in a headless window: what each shows in which
// workspace, the requests carried out after the menu and their log lines, and whether there
// is a recipe to load.
#include "vantolin-ui/top_bar/profile_and_recipe_menus.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/open_paths.h"
#include "vantolin-ui/app/profile_ops.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/panel_window.h"

namespace vantolin::ui {
namespace {

using testing::PanelWindow;

// Rebuilds the window name Dear ImGui gives a popup, from the id of its label. GetID hashes the
// label with the current id stack, so this must be called inside the window that opens the popup.
// The text takes 16 characters and a terminator, well within the buffer.
std::string popup_name(const char* popup) {
  char text[32];
  std::snprintf(text, sizeof text, "##Popup_%08x", ImGui::GetID(popup));
  return text;
}

// Holds an app without spawned workers, a fake host and a window that draws both menus each frame.
// The tests either click through the menus or pass requests straight to the functions that carry
// them out.
struct MenusTest : ::testing::Test {
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
  std::string profiles_popup, recipe_popup;
  // The callback uses the app, the host and both names through `this`, so the window is declared
  // after them and is destroyed first.
  PanelWindow window{[this] {
    // Named in the first frame: the names hash the panel window's id stack.
    if (profiles_popup.empty()) profiles_popup = popup_name("##profiles_menu");
    if (recipe_popup.empty()) recipe_popup = popup_name("##recipe_menu");
    profile_and_recipe_menus(app, host);
  }};

  // The window exists from its first frame on.
  void SetUp() override { window.frame(); }
  bool click_in_panel(const char* label) { return window.click(PanelWindow::id({label})); }
  // Finds an item in a numbered row of the popup, and gives nothing when that row has no such
  // item. The row is part of the id, which tells apart the same button in different rows.
  std::optional<ImVec2> in_popup(const std::string& popup, int row, const char* label) {
    return window.ui().locate(popup, testing::id_in_window_row(popup.c_str(), row, label));
  }
  // For items that stand outside the numbered rows, such as the entries of the Recipe menu.
  bool click_in_popup(const std::string& popup, const char* label) {
    return window.ui().click(popup, testing::id_in_window(popup.c_str(), label));
  }
  // An empty log gives an empty string, because back() on an empty list is undefined.
  std::string last_log() const { return app.log.empty() ? "" : app.log.entries().back().text; }
  void open_png(const std::string& name) {
    ASSERT_TRUE(
        open_image_bytes(app.images, name, std::nullopt, testing::png_file(4, 4), core::codecless_codecs(), app.log));
  }
};

TEST_F(MenusTest, TheRecipeMenuIsShownOnlyWhereRecipesBelong) {
  const struct {
    Workspace workspace;
    bool recipe;
  } cases[] = {{Workspace::Images, true},     {Workspace::Sdf, true},     {Workspace::Models, true},
               {Workspace::Animations, true}, {Workspace::Sheets, false}, {Workspace::EnvMaps, false},
               {Workspace::Scenes, false}};
  for (const auto& c : cases) {
    app.workspace = c.workspace;
    // Drawn from the right: "Profiles" first, then "Recipe" to its left.
    EXPECT_EQ(window.texts(), c.recipe ? "Profiles Recipe" : "Profiles") << app.workspace_name(c.workspace);
  }
  // The loop ended in a workspace without the Recipe menu, so one that has it is chosen before
  // both positions are looked up.
  app.workspace = Workspace::Images;
  const std::optional<ImVec2> recipe = window.ui().locate(testing::kPanelWindow, PanelWindow::id({"Recipe"}));
  const std::optional<ImVec2> profiles = window.ui().locate(testing::kPanelWindow, PanelWindow::id({"Profiles"}));
  ASSERT_TRUE(recipe && profiles);
  // The text order above is the drawing order; on screen Recipe has the smaller x.
  EXPECT_LT(recipe->x, profiles->x);
}

TEST_F(MenusTest, ProfilesListsTheBuiltInsWithoutRenameOrDelete) {
  // Five profiles are built in, at rows 0 to 4, so the added one lands at row 5.
  app.profiles.profiles.push_back(core::Profile{.id = "mine", .name = "Mine"});
  ASSERT_TRUE(click_in_panel("Profiles"));
  ASSERT_TRUE(in_popup(profiles_popup, 0, "Default — 256 colours, Floyd–Steinberg"));
  ASSERT_TRUE(in_popup(profiles_popup, 5, "Mine"));
  for (int row = 0; row < 5; ++row) {
    EXPECT_FALSE(in_popup(profiles_popup, row, "✕")) << row;
    EXPECT_FALSE(in_popup(profiles_popup, row, "✎")) << row;
  }
  EXPECT_TRUE(in_popup(profiles_popup, 5, "✕"));

  // A question about deleting ends once a click outside has closed the menu.
  ASSERT_TRUE(window.ui().click(profiles_popup, testing::id_in_window_row(profiles_popup.c_str(), 5, "✕")));
  // The question remembers the profile's id and not its row.
  EXPECT_EQ(app.profile_delete_pending, "mine");
  window.ui().click_at(ImVec2(400, 2000));
  // One more frame lets the menu code notice that its popup is closed and drop the question.
  window.frame();
  EXPECT_FALSE(app.profile_delete_pending);
  // Still the five built-ins and "Mine": asking about a deletion does not delete.
  EXPECT_EQ(app.profiles.profiles.size(), 6u);

  // Any frame with the menu closed ends both states.
  app.profile_rename.emplace("mine", "Mine");
  app.profile_delete_pending = "mine";
  window.frame();
  EXPECT_FALSE(app.profile_rename);
  EXPECT_FALSE(app.profile_delete_pending);
}

// Applies the same profile with no, one and three images open, since each case has its own
// wording. The requests are made directly, as the menu would hand them over after drawing.
TEST_F(MenusTest, PickingAProfileLogsWhereItWent) {
  app.profiles.profiles.push_back(core::Profile{.id = "mask", .name = "Mask"});
  // Taken after the push, so it is the index of the profile just added.
  const std::size_t mask = app.profiles.profiles.size() - 1;
  carry_out_profile_requests(app, host, {.apply = mask});
  EXPECT_EQ(last_log(), "Loaded \"Mask\" — the next images opened get it.");
  open_png("a.png");
  carry_out_profile_requests(app, host, {.apply = mask});
  EXPECT_EQ(last_log(), "Loaded \"Mask\" — applied to 1 image.");
  open_png("b.png");
  open_png("c.png");
  carry_out_profile_requests(app, host, {.apply = mask});
  EXPECT_EQ(last_log(), "Loaded \"Mask\" — applied to 3 images.");
  EXPECT_EQ(app.log.entries().back().level, core::LogLevel::Info);
}

TEST_F(MenusTest, ThroughTheMenuAPickAppliesAndCloses) {
  open_png("a.png");
  ASSERT_TRUE(click_in_panel("Profiles"));
  ASSERT_TRUE(window.ui().click(profiles_popup, testing::id_in_window_row(profiles_popup.c_str(), 1,
                                                                          "Mask map — 2 colours, nearest, no dither")));
  EXPECT_EQ(last_log(), "Loaded \"Mask map — 2 colours, nearest, no dither\" — applied to 1 image.");
  // The log line alone would not prove it, so the image's own settings are checked for the 2
  // colours.
  EXPECT_EQ(app.images.entries[0].settings.palette.size, 2);
  // Only the two menu labels are left as text, so the popup is gone.
  EXPECT_EQ(window.texts(), "Profiles Recipe");
}

TEST_F(MenusTest, FailedProfileChangesAreWarningsAndChangeNothing) {
  // The saved profile gets the id "keep", which the rename request below uses to find it.
  ASSERT_TRUE(save_profile(app, host, "Keep").ok());
  // Saving may log as well, so the count is taken after it and the failed rename must add exactly
  // one line.
  const std::size_t before = app.log.size();
  carry_out_profile_requests(app, host, {.rename = std::pair<std::string, std::string>("keep", "")});
  ASSERT_EQ(app.log.size(), before + 1);
  EXPECT_EQ(app.log.entries().back().level, core::LogLevel::Warning);
  EXPECT_EQ(last_log(), "A profile needs a name.");
  EXPECT_EQ(app.profiles.profiles.back().name, "Keep");

  // A built-in profile is refused by its id, and the message shows its full name.
  carry_out_profile_requests(app, host, {.remove = std::string("default")});
  EXPECT_EQ(last_log(), "“Default — 256 colours, Floyd–Steinberg” ships with the app and cannot be deleted.");
  // A name with spaces around it is trimmed by the save itself.
  carry_out_profile_requests(app, host, {.save_as_new = std::string("  Fresh  ")});
  EXPECT_EQ(last_log(), "Saved profile “Fresh”.");
}

TEST_F(MenusTest, TheRecipeMenuShowsWhyThereIsNoTarget) {
  const std::size_t logged = app.log.size();
  ASSERT_TRUE(click_in_panel("Recipe"));
  window.frame();
  // Dear ImGui keeps a window in its list after it closes, so finding it is not enough; Active
  // tells that it was drawn in the current frame.
  const ImGuiWindow* popup = ImGui::FindWindowByName(recipe_popup.c_str());
  ASSERT_TRUE(popup && popup->Active);
  // No image is open, so there is no asset to load a recipe for and the entry is missing
  // altogether. With an asset but no recipe, as in the next test, it is there but disabled.
  EXPECT_FALSE(window.ui().locate(recipe_popup, testing::id_in_window(recipe_popup.c_str(), "Load recipe")));
  EXPECT_EQ(app.log.size(), logged);
}

TEST_F(MenusTest, TheRecipeMenuSavesBesideTheAssetAndCloses) {
  ASSERT_TRUE(host.write_file("/art/a.png", *testing::png_file(4, 4)).ok());
  open_paths(app, host, std::vector<std::filesystem::path>{"/art/a.png"});
  // The entry is selected so that the Recipe menu has an asset to work on.
  app.images.selection = app.images.entries.front().id;
  ASSERT_TRUE(click_in_panel("Recipe"));
  // Nothing to load yet: the entry is there, but disabled.
  ASSERT_TRUE(window.ui().locate(recipe_popup, testing::id_in_window(recipe_popup.c_str(), "Load recipe")));
  EXPECT_FALSE(asset_has_recipe(host, "/art/a.png"));
  ASSERT_TRUE(click_in_popup(recipe_popup, "Save recipe beside the asset"));
  // The recipe's name is the whole asset name with a suffix added, so the .png stays in it.
  EXPECT_TRUE(host.exists("/art/a.png.recipe.ron"));
  EXPECT_EQ(window.texts(), "Profiles Recipe");
  EXPECT_EQ(app.log.entries().back().level, core::LogLevel::Info);

  // A recipe that cannot be written is an error line.
  ASSERT_TRUE(host.write_file("/art/folder.recipe.ron/x", Bytes{}).ok());  // a folder in the way
  // A folder recipe for /art/a.png goes to /art/folder.recipe.ron. The file written above made
  // that path a folder, so the write fails and must be logged as an error, not a warning.
  carry_out_recipe_requests(app, host, "/art/a.png", {.save_folder = true});
  EXPECT_EQ(app.log.entries().back().level, core::LogLevel::Error);
}

// For /a/b/c/x.png the folder recipes of /a/b/c, /a/b and /a count, and then the files named after
// the asset itself. A stop at /a/b ends the climb after that folder, so a recipe in /a is no
// longer found.
TEST(AssetHasRecipe, FolderRecipesUpToTheRootThenItsOwnFiles) {
  const struct {
    std::vector<std::string> files;
    std::optional<std::string> stop;
    std::string asset;
    bool loadable;
  } cases[] = {
      {{}, std::nullopt, "/a/b/c/x.png", false},
      {{"/a/folder.recipe.ron"}, std::nullopt, "/a/b/c/x.png", true},  // two folders up
      {{"/a/b/folder.recipe.ron"}, "/a/b", "/a/b/c/x.png", true},      // the stop folder's own counts
      {{"/a/folder.recipe.ron"}, "/a/b", "/a/b/c/x.png", false},       // above it does not
      {{"/a/b/c/x.png.recipe.ron"}, "/a/b", "/a/b/c/x.png", true},
      {{"/a/b/c/x.png.vantolin.json"}, std::nullopt, "/a/b/c/x.png", true},
  };
  for (const auto& c : cases) {
    // A new host for each case, so files from an earlier row cannot make a later one loadable.
    testing::FakeHost host;
    for (const std::string& f : c.files) ASSERT_TRUE(host.write_file(f, Bytes{'x'}).ok());
    // Left unset, the host's own default applies, and the rows without a stop expect a recipe two
    // folders up to be found.
    if (c.stop) host.recipe_stop = *c.stop;
    EXPECT_EQ(asset_has_recipe(host, c.asset), c.loadable) << c.asset << " " << (c.files.empty() ? "" : c.files[0]);
  }
}

}  // namespace
}  // namespace vantolin::ui
