// Material slot rows from draw records, and the images bound to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantolin-core/tests/gltf_fixture.h"
#include "vantolin-ui/models/workspace.h"

namespace vantolin::ui {
namespace {

// Fills the four fields the slot tests rely on and leaves the rest of DrawPrimitive at its
// defaults. Node, mesh and primitive are adjacent integers of one type, so swapping two of them
// still compiles.
DrawPrimitive record(std::optional<std::uint64_t> material, std::uint64_t node, std::uint64_t mesh,
                     std::uint64_t primitive) {
  DrawPrimitive r;
  r.material = material;
  r.gltf_node = node;
  r.gltf_mesh = mesh;
  r.gltf_primitive = primitive;
  return r;
}

TEST(PrimitiveSlotRows, NamesLabelsAndUniqueness) {
  // Mesh 0 and "Body" (mesh 2) hold two primitives and the others one, which decides whether a
  // fallback name takes a primitive suffix.
  const core::JsonObject root = core::testing::json_object(
      R"({"materials":[{"name":" Rock "},{"name":"   "}],)"
      R"("meshes":[{"primitives":[{},{}]},{"primitives":[{}]},{"name":"Body","primitives":[{},{}]},{"primitives":[{}]},)"
      R"({"primitives":[{}]}],)"
      R"("nodes":[{"name":"Tree top.001"},{},{"name":"..."},{"name":"  "}]})");
  const std::vector<DrawPrimitive> records{
      record(0, 0, 0, 0),             // Rock
      record(0, 0, 0, 1),             // Rock again: Rock_1
      record(std::nullopt, 0, 1, 0),  // single primitive, node "Tree top.001"
      record(std::nullopt, 1, 2, 1),  // two primitives: Body_1
      record(std::nullopt, 1, 3, 0),  // no names: mesh_3
      record(std::nullopt, 2, 4, 0),  // node "..." sanitises to nothing: mesh_4
      record(1, 3, 0, 0),             // blank material name, two-primitive mesh 0: mesh_0_0
      record(std::nullopt, 3, 1, 0),  // node of blanks: each becomes "_"
  };
  // Pairs of name and label. A repeat changes the name alone: the second Rock is named "Rock_1"
  // but still labelled "Rock". In "Tree top.001" the space becomes "_" and the dot is dropped.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"Rock", "Rock"},     {"Rock_1", "Rock"},   {"Tree_top001", "Tree_top001"}, {"Body_1", "Body_1"},
      {"mesh_3", "mesh_3"}, {"mesh_4", "mesh_4"}, {"mesh_0_0", "mesh_0_0"},       {"__", "__"},
  };
  const std::vector<PrimitiveSlot> rows = primitive_slot_rows(root, records);
  ASSERT_EQ(rows.size(), expected.size());
  // Rows keep the order of the records, so one index serves both lists.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].name, expected[i].first) << i;
    EXPECT_EQ(rows[i].label, expected[i].second) << i;
    EXPECT_EQ(rows[i].primitives, (std::vector<MeshPrimitive>{{records[i].gltf_mesh, records[i].gltf_primitive}}));
  }
  EXPECT_EQ(rows[0].material, 0u);
  EXPECT_FALSE(rows[2].material);
}

TEST(PrimitiveSlotRows, ABlankLabelFallsBackToThePartNumber) {
  // Node 5 does not exist here and the mesh name is blank, so the label comes from the row's
  // position, counted from one.
  const core::JsonObject root = core::testing::json_object(R"({"meshes":[{"name":" ","primitives":[{}]}]})");
  const auto rows = primitive_slot_rows(root, {record(std::nullopt, 5, 0, 0)});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].label, "Part 1");
}

TEST(TextureUses, OwnTexturesAreLeftOutAndSharedImagesMerge) {
  const std::vector<PrimitiveSlot> rows{
      {0, "a", "a", {{0, 0}}}, {0, "b", "b", {{0, 1}}}, {1, "c", "c", {{1, 0}}}, {1, "d", "d", {{2, 0}}}};
  // Image 7 on "a" and "b" merges into one use with both primitives. Image 3 is left out by the
  // last argument, and "d" has no image.
  const SlotImages map{{"a", 7}, {"b", 7}, {"c", 3}, {"d", std::nullopt}};
  EXPECT_EQ(model_texture_uses(rows, map, {3}), (std::vector<TextureUse>{{7, {{0, 0}, {0, 1}}}}));

  std::vector<ModelTexture> textures(2);
  textures[0].base_colour_materials = {1};  // not open in Images
  textures[1].image_id = 9;
  textures[1].base_colour_materials = {0, 1};
  // Seeding skips a key that is present, even one without an image, so "b" stays empty while "a",
  // "c" and "d" get 9. The second call finds nothing to add and returns false.
  SlotImages seeded{{"b", std::nullopt}};  // cleared by the user: kept
  EXPECT_TRUE(seed_slot_images(rows, textures, seeded));
  EXPECT_EQ(seeded, (SlotImages{{"a", 9}, {"b", std::nullopt}, {"c", 9}, {"d", 9}}));
  EXPECT_FALSE(seed_slot_images(rows, textures, seeded));
  textures[1].image_id.reset();
  SlotImages none;
  EXPECT_FALSE(seed_slot_images(rows, textures, none));
  EXPECT_TRUE(none.empty());

  std::vector<ModelEntry> models(2);
  models[0].name = "one.glb";
  models[1].name = "two.glb";
  models[1].before_slots = rows;
  models[1].slot_images = map;
  EXPECT_EQ(find_model_using_image(models, 7), "two.glb");
  EXPECT_FALSE(find_model_using_image(models, 5));
}

}  // namespace
}  // namespace vantolin::ui
