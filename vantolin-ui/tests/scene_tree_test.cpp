// The Scenes node tree: which rows a manifest gives, selecting and clearing by clicks, name cuts,
// and the light levels of the box over the 3D view.
#include "vantolin-ui/scenes/ui/node_tree.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/scenes/ui/lighting_box.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/imgui_driver.h"
#include "vantolin-ui/widgets/fitted_text.h"

namespace vantolin::ui {
namespace {

// Builds small node trees in memory and checks the Scenes tree first as a plain list of rows, then
// drawn in a headless ImGui window and clicked. manifest_of and chain_of make the manifests, and
// rows_text turns a row list into one string to compare. The fixture's driver wraps
// scene_node_tree in a window at a fixed place, so that a click aimed by row_middle lands on a
// known row and shows up in the workspace's selected_node. The remaining tests cover name cutting,
// hover text and the light levels, which need no scene.
core::SceneManifest manifest_of(std::size_t count, std::vector<std::size_t> roots,
                                std::vector<std::pair<std::size_t, std::vector<std::size_t>>> children) {
  core::SceneManifest m;
  for (std::size_t i = 0; i < count; ++i) {
    core::ManifestNode node;
    node.index = i;
    node.name = "n" + std::to_string(i);
    m.nodes.push_back(node);
  }
  m.roots = std::move(roots);
  // A parent must be below count, since it indexes the nodes directly. Roots and children are
  // stored as given, so a case may name nodes that do not exist.
  for (auto& [parent, kids] : children) m.nodes[parent].children = kids;
  return m;
}

// Rows {0, depth 0} and {1, depth 1} become "0@0 1@1 ", with the trailing space that the expected
// texts carry as well.
std::string rows_text(const std::vector<SceneTreeRow>& rows) {
  std::string out;
  for (const SceneTreeRow& row : rows) out += std::to_string(row.node) + "@" + std::to_string(row.depth) + " ";
  return out;
}

TEST(SceneTree, RowsArePreOrderFromTheRootsAndEachNodeOnce) {
  struct Case {
    const char* what;
    core::SceneManifest manifest;
    const char* rows;
  };
  // Two of these traced: with roots 0 and 1 that share child 2, node 2 is listed under 0, and root
  // 1 then adds only itself. With roots 7 and 0 in a list of two nodes, 7 is dropped, and so is
  // child 9 of node 0.
  const Case cases[] = {
      {"roots in order, children in order under them", manifest_of(5, {0, 3}, {{0, {1, 2}}, {3, {4}}}),
       "0@0 1@1 2@1 3@0 4@1 "},
      {"a grandchild before the next child", manifest_of(4, {0}, {{0, {1, 3}}, {1, {2}}}), "0@0 1@1 2@2 3@1 "},
      {"a child of two parents under the first met", manifest_of(3, {0, 1}, {{0, {2}}, {1, {2}}}), "0@0 2@1 1@0 "},
      {"a cycle is walked once", manifest_of(2, {0}, {{0, {1}}, {1, {0}}}), "0@0 1@1 "},
      {"indices beyond the list are skipped", manifest_of(2, {7, 0}, {{0, {9, 1}}}), "0@0 1@1 "},
      {"no roots: no rows although there are nodes", manifest_of(3, {}, {{0, {1}}}), ""},
      {"a node no root reaches is not listed", manifest_of(3, {0}, {}), "0@0 "},
  };
  for (const Case& c : cases) EXPECT_EQ(rows_text(scene_tree_rows(c.manifest)), c.rows) << c.what;
}

class SceneTreeDrawn : public ::testing::Test {
 protected:
  void SetUp() override { context_ = testing::create_headless_imgui(ImVec2(400, 400)); }
  void TearDown() override { ImGui::DestroyContext(context_); }

  // The driver's lambda keeps a reference to scenes and the texts pointer, so both must outlive
  // the returned driver.
  testing::UiDriver driver(ScenesWorkspace& scenes, std::string* texts = nullptr) {
    return testing::UiDriver([&scenes, texts] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(300, 400));
      ImGui::Begin("Tree", nullptr, ImGuiWindowFlags_NoTitleBar);
      {
        // The inner braces end this object before End, so it spans the drawing of the tree alone.
        testing::TextLog into(texts);
        scene_node_tree(scenes);
      }
      ImGui::End();
    });
  }
  // The middle of row k: the window's padding, then rows of 20 points with the item spacing between.
  static ImVec2 row_middle(int k) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // Holds only for an unscrolled window at the origin without a title bar. The deep chain test
    // subtracts the scroll for itself.
    return ImVec2(100, style.WindowPadding.y + static_cast<float>(k) * (20 + style.ItemSpacing.y) + 10);
  }

  ImGuiContext* context_ = nullptr;
};

TEST_F(SceneTreeDrawn, ClickingSelectsAndClickingTheSelectedRowAgainClears) {
  ScenesWorkspace scenes;
  scenes.scene.emplace();
  scenes.scene->bundle.document.manifest = manifest_of(3, {0}, {{0, {1, 2}}});
  testing::UiDriver ui = driver(scenes);
  ui.frame();
  ui.click_at(row_middle(2));
  EXPECT_EQ(scenes.selected_node, std::optional<std::size_t>(2));
  ui.click_at(row_middle(1));
  EXPECT_EQ(scenes.selected_node, std::optional<std::size_t>(1));
  ui.click_at(row_middle(1));
  EXPECT_FALSE(scenes.selected_node);
  // Below the last row nothing is hit and the selection stays as it is.
  ui.click_at(row_middle(0));
  ui.click_at(row_middle(5));
  EXPECT_EQ(scenes.selected_node, std::optional<std::size_t>(0));
}

// A chain of nodes, each the only child of the one before.
core::SceneManifest chain_of(std::size_t count) {
  core::SceneManifest m = manifest_of(count, {0}, {});
  // Starts at 1 because node 0 is the root and has no parent. Both directions are linked here,
  // while manifest_of fills in children only.
  for (std::size_t i = 1; i < count; ++i) {
    m.nodes[i - 1].children = {i};
    m.nodes[i].parent = i - 1;
  }
  return m;
}

std::size_t drawn_vertices() {
  std::size_t vertices = 0;
  const ImDrawData* data = ImGui::GetDrawData();
  // Without draw data the loop ends at once and the sum is 0.
  for (int i = 0; data != nullptr && i < data->CmdListsCount; ++i) vertices += data->CmdLists[i]->VtxBuffer.Size;
  return vertices;
}

// A frame paints the rows in view, however many nodes lie above or below them, and they stay
// where the whole tree would put them: scrolled to the end, the deepest node's row is clicked.
TEST_F(SceneTreeDrawn, ADeepChainPaintsOnlyTheRowsInViewWhereTheWholeTreeWouldPutThem) {
  constexpr std::size_t kDeep = 100000;
  ScenesWorkspace scenes;
  scenes.scene.emplace();
  scenes.scene->bundle.document.manifest = chain_of(20);
  // Unset leaves the scroll alone, 0 goes to the top, and any other value goes to the end; the
  // number is not used as an offset.
  std::optional<float> scroll_to;
  float scroll = 0;
  testing::UiDriver ui([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 400));
    ImGui::Begin("Tree", nullptr, ImGuiWindowFlags_NoTitleBar);
    if (scroll_to) ImGui::SetScrollY(*scroll_to == 0 ? 0 : ImGui::GetScrollMaxY());
    scroll = ImGui::GetScrollY();
    scene_node_tree(scenes);
    ImGui::End();
  });
  ui.frame();
  // Twenty rows of 20 points already fill the 400 point window, so this is the cost of a full
  // view. The 200 vertices allowed on top are far fewer than 100000 rows would add.
  const std::size_t twenty_rows = drawn_vertices();
  scenes.scene->bundle.document.manifest = chain_of(kDeep);
  // The manifest is swapped inside the same scene object, so the raised generation is what marks
  // the rows as new.
  scenes.scene_generation += 1;
  ui.frame();
  EXPECT_LE(drawn_vertices(), twenty_rows + 200);
  scroll_to = 1;
  // Two frames, because ImGui applies a requested scroll when the window begins its next frame;
  // only the second one reads the final position into scroll.
  ui.frame();
  ui.frame();
  EXPECT_LE(drawn_vertices(), twenty_rows + 200);
  const ImGuiStyle& style = ImGui::GetStyle();
  const float last_row = style.WindowPadding.y + static_cast<float>(kDeep - 1) * (20 + style.ItemSpacing.y) - scroll;
  // The deepest row has to lie in the last 100 points of the window, or the click below would miss
  // it.
  ASSERT_GT(last_row, 300);
  ASSERT_LT(last_row, 400);
  ui.click_at(ImVec2(100, last_row + 10));
  EXPECT_EQ(scenes.selected_node, std::optional<std::size_t>(kDeep - 1));
  // Another scene gets its own rows.
  scroll_to = 0;
  scenes.scene->bundle.document.manifest = manifest_of(3, {2}, {{2, {0}}});
  scenes.scene_generation += 1;
  ui.frame();
  // The rows are now node 2 and, under it, node 0, so row 1 selects node 0. The old chain would
  // have given node 1 here.
  ui.click_at(row_middle(1));
  EXPECT_EQ(scenes.selected_node, std::optional<std::size_t>(0));
}

TEST_F(SceneTreeDrawn, AManifestWithoutNodesSaysSoAndNoSceneDrawsNothing) {
  ScenesWorkspace scenes;
  std::string texts;
  testing::UiDriver ui = driver(scenes, &texts);
  ui.frame();
  EXPECT_EQ(texts, "");
  scenes.scene.emplace();
  ui.frame();
  EXPECT_EQ(texts, "No nodes in this scene.");
  // Cleared so that an empty string below means the last frame wrote nothing.
  texts.clear();
  scenes.scene->bundle.document.manifest = manifest_of(2, {}, {});
  ui.frame();
  EXPECT_EQ(texts, "");  // nodes but no roots: an empty tree, not the line
}

TEST_F(SceneTreeDrawn, NamesAreCutWithAnEllipsisAtCharacterBoundaries) {
  ScenesWorkspace scenes;
  testing::UiDriver ui = driver(scenes);
  ui.frame();
  // Measuring text needs the current font that ImGui sets up in NewFrame, so a frame is opened by
  // hand and closed by EndFrame without being rendered.
  ImGui::NewFrame();
  EXPECT_EQ(fit_text("short", 1000).shown, "short");
  // An é takes two bytes in UTF-8, so a cut counted in bytes could leave half a character before
  // the ellipsis.
  const std::string long_name = "ééééééééééééééééééééééééééééééé";
  const float width = ImGui::CalcTextSize("éééé…").x;
  const std::string cut = fit_text(long_name, width).shown;
  EXPECT_EQ(cut, "éééé…");
  // The ellipsis is kept even where there is no width for it.
  EXPECT_EQ(fit_text(long_name, 0).shown, "…");
  ImGui::EndFrame();
}

TEST(SceneTree, HoverTextNamesTheMeshOrTheType) {
  core::ManifestNode node;
  node.node_type = "light";
  EXPECT_EQ(scene_tree_hover(node), "light");
  node.node_type = "mesh";
  node.mesh = core::JsText("Crate");
  EXPECT_EQ(scene_tree_hover(node), "mesh: Crate");
}

TEST(SceneLighting, SliderValuesAreStoredOnTheStepWithinTheRange) {
  // The step is 0.05 and the range 0 to 4: 2.437 is 48.74 steps, rounds to 49 and gives 2.45,
  // while 0.024 is 0.48 steps and gives 0. NaN is stored as 0. EXPECT_EQ compares doubles exactly,
  // so a result one rounding error away from the literal fails.
  const std::pair<double, double> cases[] = {
      {2.437, 2.45}, {2.42, 2.4}, {1.0, 1.0},
      {0.024, 0.0},  {-1.0, 0.0}, {4.0, 4.0},
      {5.2, 4.0},    {3.99, 4.0}, {std::numeric_limits<double>::quiet_NaN(), 0.0}};
  for (const auto& [slider, stored] : cases) EXPECT_EQ(light_level_from_slider(slider), stored) << slider;
}

TEST(SceneLighting, TheBoxShowsBothLevelsWithTwoDecimals) {
  ImGuiContext* context = testing::create_headless_imgui(ImVec2(400, 300));
  double ambient = 0.3;
  double sun = 1.0;
  std::string texts;
  testing::UiDriver ui([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 100));
    ImGui::Begin("Box");
    {
      testing::TextLog into(&texts);
      // Ambient is passed first but sun is shown first; the two different levels would reveal a
      // mix-up.
      lighting_box(ambient, sun);
    }
    ImGui::End();
  });
  ui.frame();
  EXPECT_EQ(texts, "Sun { 1.00 }\nAmbient { 0.30 }");  // the sliders write no value of their own
  ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace vantolin::ui
