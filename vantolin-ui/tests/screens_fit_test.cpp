// The whole application drawn in a windowless context with something open in every workspace, at
// the window sizes people use: nothing drawn reaches past the edge of its bar or panel, no table
// cell cuts its text, and a side panel keeps room for its scrollbar whether or not one shows.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-ui/animations/ui/texts.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/image_users.h"
#include "vantolin-ui/on_model/state.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/clip_fixture.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/imgui_driver.h"
#include "vantolin-ui/tests/scene_fixtures.h"
#include "vantolin-ui/tests/window_sizes.h"

namespace vantolin::ui {
namespace {

constexpr Workspace kWorkspaces[] = {Workspace::Images, Workspace::Sheets,     Workspace::EnvMaps, Workspace::Sdf,
                                     Workspace::Models, Workspace::Animations, Workspace::Scenes};

// The scrolling areas of the side panels, by the label their window's name holds.
constexpr const char* kSideScrolls[] = {
    "##images_settings/", "##assets_scroll",     "##sheets_settings",      "##sprites",           "##left_",
    "##models_settings/", "##models_inspector/", "##anim_settings_scroll", "##anim_clips_scroll", "scene-tree",
    "scene-combine",      "##inspector_scroll"};

class ScreensFit : public ::testing::TestWithParam<ImVec2> {
 protected:
  void SetUp() override {
    context = testing::create_headless_imgui(GetParam());
    testing::use_app_fonts();
    app = std::make_unique<App>(start_with_workspaces(AppStart{.spawn_workers = false}), context);
    // Sheets draws only with codecs to write its sheet.
    app->codecs = std::shared_ptr<const core::ImageCodecs>(&core::codecless_codecs(), [](const core::ImageCodecs*) {});
    // A skinned rig in Models, an animation-only clip on its bones, a scene bundle with a texture.
    ASSERT_TRUE(app->openers.model(*app,
                                   testing::clip_glb({.nodes = testing::bones(2), .mesh = true, .skin_joints = {0, 1}}),
                                   "tentacle.glb", "/m/tentacle.glb", app->log));
    ASSERT_TRUE(app->openers.clip(*app, testing::clip_glb({.nodes = testing::bones(2), .animated = {0, 1}}), "walk.glb",
                                  "/c/walk.glb"));
    testing::put_tiny_bundle(host, "/b/tiny");
    ASSERT_TRUE(app->openers.scene(*app, host, "/b/tiny"));
    for (int i = 0; i < 20; ++i) draw();
  }
  void TearDown() override {
    app.reset();
    ImGui::DestroyContext(context);
  }
  void draw() {
    ImGui::NewFrame();
    app->update(host);
    ImGui::Render();
  }
  void show(Workspace workspace) {
    app->workspace = workspace;
    for (int i = 0; i < 4; ++i) draw();
  }
  static std::vector<const ImGuiWindow*> shown_windows() {
    std::vector<const ImGuiWindow*> windows;
    for (const ImGuiWindow* window : GImGui->Windows)
      if (window->WasActive && !window->IsFallbackWindow && !window->Hidden) windows.push_back(window);
    return windows;
  }

  ImGuiContext* context = nullptr;
  std::unique_ptr<App> app;
  testing::FakeHost host;
};

TEST_P(ScreensFit, NothingReachesPastItsBarOrPanelAndNoTableCellCutsItsText) {
  for (const Workspace workspace : kWorkspaces) {
    show(workspace);
    const std::string shown(find_workspace(app->workspaces, workspace)->word);
    int side_scrolls = 0;
    for (const ImGuiWindow* window : shown_windows()) {
      // What scrolls sideways (the tracks table, the console's lines) has the room it takes.
      if (window->Flags & ImGuiWindowFlags_HorizontalScrollbar) continue;
      EXPECT_LE(testing::reach_past_edge(window->Name), 0.5f) << shown << ": " << window->Name;
      for (const char* scroll : kSideScrolls)
        if (std::string(window->Name).find(scroll) != std::string::npos) {
          ++side_scrolls;
          // The scrollbar's room is kept, whether or not there is anything to scroll.
          EXPECT_TRUE(window->ScrollbarY) << shown << ": " << window->Name;
        }
    }
    EXPECT_GE(side_scrolls, 1) << shown;
    for (int n = 0; n < GImGui->Tables.GetMapSize(); ++n) {
      const ImGuiTable* table = GImGui->Tables.TryGetMapData(n);
      if (table == nullptr || table->LastFrameActive != GImGui->FrameCount) continue;
      for (int c = 0; c < table->ColumnsCount; ++c) {
        const ImGuiTableColumn& column = table->Columns[c];
        if (column.IsEnabled)
          EXPECT_LE(column.ContentMaxXUnfrozen, column.WorkMaxX + 0.5f)
              << shown << ": column " << c << " of a table in " << table->OuterWindow->Name;
      }
    }
  }
}

// The rig combo names the rig it found and how many of the clip's bones it has: a text wider than
// the side panel, which the box wraps onto a second line instead of cutting.
TEST_P(ScreensFit, TheRigComboHoldsItsWholeText) {
  show(Workspace::Animations);
  const std::string text = rig_auto_text(app->animations);
  ASSERT_EQ(text, "Found: tentacle.glb (100% of the bones)");
  const ImGuiWindow* clips = nullptr;
  for (const ImGuiWindow* window : shown_windows())
    if (std::string(window->Name).find("##anim_clips_scroll") != std::string::npos) clips = window;
  ASSERT_NE(clips, nullptr);
  const ImGuiID combo = testing::id_in_window(clips->Name, "##anim_rig");
  const float x = clips->WorkRect.Min.x + 20;
  testing::UiDriver ui([this] { app->update(host); });
  const auto rows = ui.rows_down(x, clips->Pos.y, clips->Pos.y + 200);
  ASSERT_TRUE(rows.contains(combo));
  const float room = clips->WorkRect.GetWidth() - 8 - ImGui::GetFrameHeight() - 2 * ImGui::GetStyle().FramePadding.x;
  ASSERT_GT(ImGui::CalcTextSize(text.c_str()).x, room) << "one line would cut it";
  const auto [top, bottom] = rows.at(combo);
  EXPECT_GT(bottom - top + 1, ImGui::GetFrameHeight() + ImGui::GetTextLineHeight() / 2) << "two lines high";
}

// Pressing On model adds the 3D view's Filtering combo to the Images top bar, which may wrap onto
// a further line: the frame of the press lays the bar and everything under it out as the next one
// does.
TEST_P(ScreensFit, PressingOnModelLaysTheTopBarOutOnceInTheFrameItChanges) {
  show(Workspace::Images);
  for (const ImageEntry& entry : app->images.entries)
    if (owner_target(image_owner(entry.id, app->images, app->models, app->scenes)).kind == kOwnerSceneKind)
      app->images.selection = entry.id;
  ASSERT_TRUE(app->images.selection);
  testing::UiDriver ui([this] { app->update(host); });
  const std::optional<ImVec2> at =
      ui.locate("##top_bar", testing::id_in_window("##top_bar", {"##compare", "On model"}));
  ASSERT_TRUE(at);
  struct Layout {
    float bar = 0, row = 0, stage = 0, contents = 0;
    bool operator==(const Layout&) const = default;
  };
  const auto layout = [] {
    const ImGuiWindow* bar = ImGui::FindWindowByName("##top_bar");
    return Layout{bar->Size.y, ImGui::FindWindowByName("##images_top")->Pos.y,
                  ImGui::FindWindowByName("##images_stage")->Pos.y, bar->DC.CursorMaxPos.y};
  };
  const Layout before = layout();
  ImGuiIO& io = ImGui::GetIO();
  io.MouseDown[0] = true;
  ui.frame();
  io.MouseDown[0] = false;
  ui.frame();
  ASSERT_TRUE(app->on_model.on);
  const Layout first = layout();
  ui.frame();
  EXPECT_EQ(first, layout());
  EXPECT_GE(first.bar, before.bar);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ScreensFit, testing::window_sizes(), testing::window_size_name);

}  // namespace
}  // namespace vantolin::ui
