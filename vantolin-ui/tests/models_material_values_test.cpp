// Material values of a model: stored only where they differ from the file's, each change
// re-running the model; and the inspector rows that edit them, drawn windowless.
#include "vantolin-ui/models/material_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantolin-ui/models/ui/material_panel.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/tests/panel_window.h"

namespace vantolin::ui {
namespace {

using core::MaterialFactors;

// One selected model, id 2, with three materials, and the clock at 10. The material factors stay
// at their defaults, which therefore stand for the file's values in these tests.
struct Rig {
  Rig() : models(ModelsRemote::run_inline(models_runner(ModelsWorkerContext{nullptr, nullptr})), nullptr) {
    ModelEntry model;
    model.id = 2;
    for (const char* name : {"Wood", "Steel", "Glass"}) {
      // The index is the list's size before the push, so it equals the material's position: 0, 1,
      // 2.
      core::MaterialInfo info{.name = name, .index = model.materials.size()};
      model.materials.push_back(info);
    }
    models.models.push_back(model);
    models.selected = 2;
    models.now = 10;
  }
  // Refers into the vector, so fetch it again after adding or removing models.
  ModelEntry& model() { return models.models[0]; }

  ModelsWorkspace models;
};

// Differs from the default factors in metallic alone, so with 1.0 it equals the file's values.
MaterialFactors with_metallic(double v) {
  MaterialFactors f;
  f.metallic = v;
  return f;
}

// The steps share one rig and build on each other, so their order matters: "the same values again"
// is only a repeat because of the row before it.
TEST(SetMaterialValues, KeepsOnlyDifferencesAndReRunsOnEveryChange) {
  struct Step {
    const char* what;
    std::uint64_t model;
    std::size_t index;
    MaterialFactors values;
    // Whether the model and the material exist, not whether something changed: storing equal
    // values still answers true.
    bool answer;
    // Whether material 0 has a stored edit after the step. The last two rows aim elsewhere and
    // find it still set by the NaN steps.
    bool edited;
    bool reruns;
  };
  const std::vector<Step> steps{
      {"metallic 1.0 to 0.5", 2, 0, with_metallic(0.5), true, true, true},
      {"the same values again", 2, 0, with_metallic(0.5), true, true, false},
      {"back to the file's 1.0", 2, 0, with_metallic(1.0), true, false, true},
      {"equal to the file without an edit", 2, 0, with_metallic(1.0), true, false, false},
      {"a NaN always differs", 2, 0, with_metallic(std::nan("")), true, true, true},
      {"a NaN again still differs", 2, 0, with_metallic(std::nan("")), true, true, true},
      {"an unknown model", 9, 0, with_metallic(0.5), false, true, false},
      {"a material beyond the list", 2, 3, with_metallic(0.5), false, true, false},
  };
  Rig rig;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const std::uint64_t generation = rig.model().job.generation;
    // Clears the time left by the previous step, which could otherwise pass for one set by this
    // step.
    rig.model().job.due.reset();
    EXPECT_EQ(set_material_values(rig.models, s.model, s.index, s.values), s.answer);
    EXPECT_EQ(rig.model().material_values.contains(0), s.edited);
    // A NaN is unequal even to itself, so storing it twice counts as a change both times and
    // raises the generation again.
    EXPECT_EQ(rig.model().job.generation, generation + (s.reruns ? 1 : 0));
    // The clock's 10 plus a delay of 0.25. Both are exact in binary, so comparing for equality
    // works.
    EXPECT_EQ(rig.model().job.due, s.reruns ? std::optional<double>(10.25) : std::nullopt);
  }
  // The refused index must not leave an entry behind for a material that does not exist.
  EXPECT_FALSE(rig.model().material_values.contains(3));
}

TEST(MaterialPanel, EntriesTitlesNoteAndTheCutoffRow) {
  Rig rig;
  MaterialFactors mask;
  mask.alpha_mode = core::MaterialAlphaMode::Mask;
  rig.model().materials.resize(2);  // two materials: the entries start open
  // The edit goes to Steel only, so one title carries "(edited)" and the other does not.
  set_material_values(rig.models, 2, 1, mask);
  testing::PanelWindow panel([&] { material_values_section(rig.models); });
  const std::string texts = panel.texts();
  EXPECT_NE(texts.find("Material values"), std::string::npos);
  EXPECT_NE(texts.find("Wood"), std::string::npos);
  EXPECT_NE(texts.find("Steel (edited)"), std::string::npos);
  EXPECT_NE(texts.find("Written into the .glb's materials on export; Before stays the file."), std::string::npos);
  // Only the MASK material shows its cutoff.
  const auto count = [&](const std::string& word) {
    std::size_t n = 0;
    for (std::size_t at = texts.find(word); at != std::string::npos; at = texts.find(word, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Cutoff"), 1u);
  EXPECT_EQ(count("Base colour"), 2u);
  EXPECT_EQ(count("Copy to all"), 2u);
  EXPECT_NE(texts.find("MASK"), std::string::npos);
}

// Three materials begin closed, so their rows are absent from the texts. A single one begins open,
// and with no other material to copy to it lacks that button.
TEST(MaterialPanel, ThreeMaterialsStartClosedAndOneHasNoCopyToAll) {
  Rig rig;
  {
    // The inner scope ends this window before the next one is made.
    testing::PanelWindow three([&] { material_values_section(rig.models); });
    EXPECT_EQ(three.texts().find("Base colour"), std::string::npos);
  }
  rig.model().materials.resize(1);
  testing::PanelWindow one([&] { material_values_section(rig.models); });
  const std::string texts = one.texts();
  EXPECT_NE(texts.find("Base colour"), std::string::npos);
  EXPECT_EQ(texts.find("Copy to all"), std::string::npos);
}

// Copying stores the values as an edit of the other material, independent of the source: reverting
// the source later leaves the copy in place.
TEST(MaterialPanel, RevertDropsTheEditAndCopyToAllGivesTheOthersTheValues) {
  Rig rig;
  rig.model().materials.resize(2);
  MaterialFactors blend;
  blend.alpha_mode = core::MaterialAlphaMode::Blend;
  blend.double_sided = true;
  set_material_values(rig.models, 2, 0, blend);
  testing::PanelWindow panel([&] { material_values_section(rig.models); });
  panel.frame();
  // The id scope is made of the model's id and the material's index: 2 and 0.
  ASSERT_TRUE(panel.click(testing::PanelWindow::id({"material-grid-2-0", "Copy to all"})));
  panel.frame();
  ASSERT_TRUE(rig.model().material_values.contains(1));
  EXPECT_EQ(rig.model().material_values.at(1), blend);
  // Read after the copy, so the check at the end counts the re-run caused by Revert alone.
  const std::uint64_t generation = rig.model().job.generation;
  ASSERT_TRUE(panel.click(testing::PanelWindow::id({"material-grid-2-0", "Revert"})));
  panel.frame();
  EXPECT_FALSE(rig.model().material_values.contains(0));
  EXPECT_TRUE(rig.model().material_values.contains(1));
  EXPECT_EQ(rig.model().job.generation, generation + 1);
}

}  // namespace
}  // namespace vantolin::ui
