// One material parameter of the open scene changed: values checked and normalised into
// scene.json, one undo step per drag, and unchanged values that change nothing.
#include "vantolin-ui/scenes/materials.h"

#include <gtest/gtest.h>

#include "vantolin-core/common/json/json_writer.h"
#include "vantolin-ui/scenes/history.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::ui {
namespace {

using core::MaterialValue;

// Builds the scene from manifest text alone, with no folder or host behind it. That is enough
// here, because a material edit works on the parsed document held in the bundle.
OpenScene painted_scene() {
  OpenScene scene;
  scene.bundle.document = core::read_manifest_text(testing::tiny_manifest()).value();
  return scene;
}

// Returns a reference into the scene's own JSON tree, so it shows what would be saved, not the
// typed manifest. The pointers are followed unchecked: the document must hold at least one
// material, and the scene must outlive the result.
const core::JsonObject& material_json(const OpenScene& scene) {
  return *(*scene.bundle.document.root.get("assets")->get("materials")->if_array())[0].if_object();
}

TEST(SceneMaterials, ValuesAreClampedAndDefaultsDropTheirKeyUnlessKept) {
  struct Case {
    std::string key;
    MaterialValue value;
    std::optional<std::string> stored;  // the key's number in scene.json; none: the key is gone
  };
  for (const Case& c :
       {Case{"shininess", MaterialValue::number(600), "512"}, Case{"shininess", MaterialValue::number(-0.5), "0"},
        Case{"alphaCutoff", MaterialValue::number(0.123456), "0.1235"},
        Case{"halfLambert", MaterialValue::number(0), std::nullopt}}) {
    OpenScene scene = painted_scene();
    // halfLambert first gets 0.5, so that going back to its default 0 is a real change and there
    // is a stored key to drop.
    if (c.key == "halfLambert")
      ASSERT_TRUE(*set_scene_material_field(scene, "paint", c.key, MaterialValue::number(0.5), std::nullopt));
    const auto changed = set_scene_material_field(scene, "paint", c.key, c.value, std::nullopt);
    ASSERT_TRUE(changed) << c.key << ": " << changed.error();
    EXPECT_TRUE(*changed) << c.key;
    const core::JsonValue* stored = material_json(scene).get(c.key);
    if (!c.stored) {
      EXPECT_FALSE(stored) << c.key;
      continue;
    }
    ASSERT_TRUE(stored && stored->if_number())
        << c.key << " " << core::json_to_string_preserving(core::JsonValue(material_json(scene)), nullptr);
    // Both sides are compared as display text, which avoids exact floating-point equality:
    // 0.123456 is stored rounded to four decimals and reads "0.1235".
    EXPECT_EQ(MaterialValue::number(*stored->if_number()).display(), *c.stored) << c.key;
  }
  OpenScene scene = painted_scene();
  // The first colour differs from the default, so the second call, back to the default 0.8 grey,
  // counts as a change. Unlike halfLambert above, color keeps its key.
  ASSERT_TRUE(*set_scene_material_field(scene, "paint", "color", MaterialValue::rgb(-1, 0.5, 0.25), std::nullopt));
  ASSERT_TRUE(*set_scene_material_field(scene, "paint", "color", MaterialValue::rgb(0.8, 0.8, 0.8), std::nullopt));
  EXPECT_TRUE(material_json(scene).get("color"));  // kept at its default
}

TEST(SceneMaterials, OneDragIsOneUndoStepHoldingTheValueFromBeforeIt) {
  OpenScene scene = painted_scene();
  // Token 7 marks the three calls as one drag, so they share a step that remembers 32, the value
  // before 40, and not the 40 or 50 passed on the way.
  for (double v : {40.0, 50.0, 60.0})
    ASSERT_TRUE(*set_scene_material_field(scene, "paint", "shininess", MaterialValue::number(v), 7));
  ASSERT_EQ(scene.edits.undo.size(), 1u);
  // The same token on another key starts a step of its own.
  ASSERT_TRUE(*set_scene_material_field(scene, "paint", "halfLambert", MaterialValue::number(0.5), 7));
  EXPECT_EQ(scene.edits.undo.size(), 2u);
  // edit_count goes up with each accepted change, merged or not: three for shininess and one for
  // halfLambert, against two undo steps.
  EXPECT_EQ(scene.edit_count, 4u);
  step_scene_history(scene, true);
  step_scene_history(scene, true);
  const auto& material = scene.bundle.document.manifest.materials[0];
  // Read from the typed manifest, so undo has to bring that up to date as well as the JSON.
  EXPECT_EQ(core::material_field_value(material, *core::material_field_by_key("shininess")).display(), "32");
  EXPECT_EQ(scene.edits.redo.size(), 2u);
  // A new edit after undoing empties redo, as its steps no longer follow from the current state.
  ASSERT_TRUE(*set_scene_material_field(scene, "paint", "shininess", MaterialValue::number(10), std::nullopt));
  EXPECT_TRUE(scene.edits.redo.empty());
}

TEST(SceneMaterials, AnEqualValueUnknownNamesAndBadValuesChangeNothing) {
  OpenScene scene = painted_scene();
  ASSERT_TRUE(*set_scene_material_field(scene, "paint", "shininess", MaterialValue::number(40), std::nullopt));
  // A redo entry is planted by hand, so the checks below can tell that a call without effect
  // doesn't clear redo either.
  scene.edits.redo.push_back(scene.edits.undo.back());
  const std::uint64_t count = scene.edit_count;
  const core::JsonObject root = scene.bundle.document.root;
  // 40.00001 rounds to 40 at four decimals, which is the stored value, so the call succeeds with
  // false. An unknown key or material name also gives false, while a value of the wrong kind or
  // outside the choices gives an error.
  EXPECT_FALSE(*set_scene_material_field(scene, "paint", "shininess", MaterialValue::number(40.00001), std::nullopt));
  EXPECT_FALSE(*set_scene_material_field(scene, "paint", "gloss", MaterialValue::number(1), std::nullopt));
  EXPECT_FALSE(*set_scene_material_field(scene, "stone", "shininess", MaterialValue::number(1), std::nullopt));
  const auto wrong = set_scene_material_field(scene, "paint", "shininess", MaterialValue::boolean(true), std::nullopt);
  ASSERT_FALSE(wrong);
  EXPECT_TRUE(wrong.error().starts_with("shininess takes a number")) << wrong.error();
  const auto choice = set_scene_material_field(scene, "paint", "cullMode", MaterialValue::text("Front"), std::nullopt);
  ASSERT_FALSE(choice);
  EXPECT_TRUE(choice.error().starts_with("cullMode takes one of")) << choice.error();
  EXPECT_EQ(scene.edit_count, count);
  EXPECT_EQ(scene.edits.undo.size(), 1u);
  EXPECT_EQ(scene.edits.redo.size(), 1u);
  EXPECT_EQ(core::json_to_string_preserving(core::JsonValue(scene.bundle.document.root), nullptr),
            core::json_to_string_preserving(core::JsonValue(root), nullptr));
}

TEST(SceneMaterials, TheSixtyFifthStepDropsTheOldest) {
  OpenScene scene = painted_scene();
  // The tokens are empty, so nothing merges and 65 steps are made. The first one holds 32 and
  // falls off the front, leaving the step from 1 to 2 as the oldest.
  for (int i = 1; i <= 65; ++i)
    ASSERT_TRUE(*set_scene_material_field(scene, "paint", "shininess", MaterialValue::number(i), std::nullopt));
  ASSERT_EQ(scene.edits.undo.size(), 64u);
  const auto& oldest = std::get<scene_edit::Material>(scene.edits.undo.front());
  EXPECT_EQ(oldest.previous.display(), "1");  // the step from 32 to 1 is gone
}

}  // namespace
}  // namespace vantolin::ui
