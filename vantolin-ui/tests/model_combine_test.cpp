// The combine panel drawn headless: its lines, the pack name it offers, and the requests it stores.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vantolin-ui/models/pack.h"
#include "vantolin-ui/models/ui/model_combine.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/tests/models_fixture.h"
#include "vantolin-ui/tests/panel_window.h"

namespace vantolin::ui {
namespace {

using testing::PanelWindow;

// The workspace is filled by hand with two models, and a headless window draws combine_panel on
// it. The panel and the test share that one workspace, so a test either sets a field and looks for
// the new text, or clicks and then reads pack_settings and pack_request.
struct CombinePanelTest : ::testing::Test {
  CombinePanelTest() {
    // The ids given here are the ones the tests later expect in excluded, selected and the stored
    // requests.
    add(1, "car.glb", testing::two_part_glb("Wheel", "wheel"));
    add(2, "tree.glb", testing::textured_grid_glb(1, false));
  }
  void add(std::uint64_t id, const std::string& name, std::vector<std::uint8_t> bytes) {
    ModelEntry model;
    model.id = id;
    model.name = name;
    model.source = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    models.models.push_back(std::move(model));
  }
  bool shows(const std::string& text) {
    const std::string all = window.texts();
    return all.find(text) != std::string::npos;
  }

  // Declared before window, whose callback draws it, so it is built first and destroyed last.
  ModelsWorkspace models{ModelsRemote::run_inline(models_runner(ModelsWorkerContext{})), nullptr};
  PanelWindow window{[this] { combine_panel(models); }};
};

TEST_F(CombinePanelTest, PackOffersTheTickedModelsUnderTheirName) {
  EXPECT_TRUE(shows("Combine models"));
  EXPECT_TRUE(shows("Combines models into one .glb, each a root node named after its file — as export writes them."));
  EXPECT_TRUE(shows("Pack 2 into combined.glb"));
  // The click unticks car.glb. The settings keep the ids left out rather than those ticked, so id
  // 1 appears in excluded.
  ASSERT_TRUE(window.click(PanelWindow::id({"combine", "1", "car.glb"})));
  EXPECT_EQ(models.pack_settings.excluded, (std::set<std::uint64_t>{1}));
  // With one model left the name comes from that model, tree.glb giving tree_packed.glb; with two
  // or none it is combined.glb.
  EXPECT_TRUE(shows("Pack 1 into tree_packed.glb"));
  ASSERT_TRUE(window.click(PanelWindow::id({"combine", "Pack 1 into tree_packed.glb"})));
  const auto* pack = std::get_if<pack_request::Pack>(&models.pack_request);
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->ids, (std::vector<std::uint64_t>{2}));
  EXPECT_EQ(pack->name, "tree_packed.glb");

  // None ticked: nothing to pack, and the button does nothing.
  models.pack_request = pack_request::None{};
  models.pack_settings.excluded = {1, 2};
  EXPECT_TRUE(shows("Pack 0 into combined.glb"));
  window.click(PanelWindow::id({"combine", "Pack 0 into combined.glb"}));
  EXPECT_TRUE(std::holds_alternative<pack_request::None>(models.pack_request));

  models.pack_settings.single_material = true;
  EXPECT_TRUE(shows("atlas ≤ 4096"));
}

TEST_F(CombinePanelTest, SplitNamesThePartsOfTheSelectedModel) {
  models.pack_settings.mode = CombineMode::Split;
  EXPECT_TRUE(shows("Select a model to split."));
  models.selected = 1;
  // The part names differ only in case, and both are listed as they are.
  EXPECT_TRUE(shows("car.glb: 2 parts — Wheel, wheel"));
  models.selected = 2;
  EXPECT_TRUE(shows("tree.glb has one part: nothing to split."));
  // Back to the model with two parts, since the tree has nothing to split.
  models.selected = 1;
  ASSERT_TRUE(window.click(PanelWindow::id({"combine", "Reset transform"})));
  EXPECT_TRUE(models.pack_settings.split.reset_transform);
  ASSERT_TRUE(window.click(PanelWindow::id({"combine", "leave out", "lights"})));
  EXPECT_TRUE(models.pack_settings.split.drop_lights);
  ASSERT_TRUE(window.click(PanelWindow::id({"combine", "Split car.glb"})));
  const auto* split = std::get_if<pack_request::Split>(&models.pack_request);
  ASSERT_TRUE(split);
  EXPECT_EQ(split->model, 1u);
}

}  // namespace
}  // namespace vantolin::ui
