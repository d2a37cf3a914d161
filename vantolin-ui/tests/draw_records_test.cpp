// Node matrices, parent links, world matrices, JSON array reads and the clones of draw scenes.
#include <gtest/gtest.h>

#include <cmath>

#include "vantolin-ui/tests/draw_fixture.h"
#include "vantolin-ui/view3d/records.h"
#include "vantolin-ui/view3d/viewer.h"

namespace vantolin::ui {
namespace {

using core::testing::json_object;

// The tolerance absorbs rounding in the quaternion products. Elements run column by column, so a
// translation sits at 12, 13 and 14.
void expect_matrix(const Mat4& got, const Mat4& want, const std::string& what) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << what << " element " << i;
}

// A valid matrix wins outright, and the translation beside it is ignored. An invalid one is
// dropped whole, and the node falls back to its translation, rotation and scale, each with its
// identity default.
TEST(DrawRecords, NodeMatrixTakesSixteenNumbersElseTranslationRotationScale) {
  struct Case {
    const char* node;
    Mat4 want;
  } cases[] = {
      {R"({"matrix":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16],"translation":[9,9,9]})",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      // 15 numbers, or a string among 16, is no matrix.
      {R"({"matrix":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15],"translation":[1,2,3]})",
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
      {R"({"matrix":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,"1"]})", core::kMat4Identity},
      // A rotation of three numbers is the identity rotation.
      {R"({"rotation":[0,0,1],"scale":[2,3,4]})", {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}},
      // A quarter turn about z, then a translation.
      {R"({"rotation":[0,0,0.7071067811865476,0.7071067811865476],"translation":[5,0,0]})",
       {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1}},
      // A quaternion of length 2 is used as given: the diagonal is 1 - 2 × (4 + 0) = -7.
      {R"({"rotation":[0,0,0,2]})", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {R"({"rotation":[2,0,0,0]})", {1, 0, 0, 0, 0, -7, 0, 0, 0, 0, -7, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) expect_matrix(gltf_node_matrix(json_object(c.node)), c.want, c.node);
}

TEST(DrawRecords, JsonArrayReads) {
  using core::JsonValue;
  const auto root = json_object(R"({"empty":[],"mixed":[1,"a"],"numbers":[1,-2.5],
                                    "indices":[0,-1,1.5,2,"3",9007199254740992,4]})");
  // An empty array is a valid result and differs from nullopt, which means no array or an element
  // that is not a number.
  EXPECT_EQ(json_number_array(root.get("empty")), std::vector<double>{});
  EXPECT_EQ(json_number_array(root.get("mixed")), std::nullopt);
  EXPECT_EQ(json_number_array(root.get("numbers")), (std::vector<double>{1, -2.5}));
  EXPECT_EQ(json_number_array(nullptr), std::nullopt);
  // Unlike the number read, a bad element is skipped and the rest are kept. Negative, fractional
  // and string entries go, and so does 2^53, from where a double can no longer tell every integer
  // from its neighbour.
  EXPECT_EQ(json_index_list(root.get("indices")), (std::vector<std::uint64_t>{0, 2, 4}));
  EXPECT_TRUE(json_index_list(root.get("missing")).empty());
}

TEST(DrawRecords, ParentsFirstClaimWinsAndCyclesAreCut) {
  using P = std::vector<std::optional<std::uint64_t>>;
  // Node 2 is claimed by 0 and then 1; 1 lists itself and a node out of range.
  EXPECT_EQ(gltf_node_parents(json_object(R"({"nodes":[{"children":[2]},{"children":[1,2,7]},{}]})")),
            (P{std::nullopt, std::nullopt, 0}));
  // The parent list keeps a cycle as it is; the cut happens later, in world_matrices.
  EXPECT_EQ(gltf_node_parents(json_object(R"({"nodes":[{"children":[1]},{"children":[0]}]})")), (P{1, 0}));
  EXPECT_TRUE(gltf_node_parents(json_object(R"({"nodes":{}})")).empty());

  // Shifts of 1 and 10 along x make each sum show which nodes took part.
  const Mat4 t1{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
  const Mat4 t10{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
  // A chain 2 → 1 → 0 adds up; the lists' shorter length decides the count.
  const auto chain = world_matrices({std::nullopt, 0, 1, 0}, {t1, t10, t1});
  // Four parents but three matrices give three results.
  ASSERT_EQ(chain.size(), 3u);
  // Node 2 adds its own 1, node 1's 10 and node 0's 1.
  EXPECT_EQ(chain[2][12], 12);
  EXPECT_EQ(chain[1][12], 11);
  // a → b → a ends, each node getting the product up to the cut.
  const auto cycle = world_matrices({1, 0}, {t1, t10});
  ASSERT_EQ(cycle.size(), 2u);
  EXPECT_TRUE(std::isfinite(cycle[0][12]) && std::isfinite(cycle[1][12]));
  // Node 1 takes its own 10 and its parent's 1, then stops before meeting itself again.
  EXPECT_EQ(cycle[1][12], 11);
  // A parent index out of range counts as none.
  EXPECT_EQ(world_matrices({5}, {t10})[0][12], 10);

  const auto all = all_node_world_matrices(
      json_object(R"({"nodes":[{"translation":[1,0,0],"children":[1]},{"translation":[0,2,0]},7]})"));
  // The element 7 still takes a slot, so results line up with the indices of the nodes array.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1][12], 1);
  EXPECT_EQ(all[1][13], 2);
  expect_matrix(all[2], core::kMat4Identity, "a node that is no object");
}

TEST(DrawRecords, CloneSharesMeshesPixelsAndInstancesAndCopiesTheRest) {
  auto document = testing::one_mesh(
      R"({"attributes":{"POSITION":0,"TEXCOORD_0":1},"indices":2,"material":0})",
      {testing::vec3(testing::kSquare), testing::vec2({0, 0, 1, 0, 1, 1, 0, 1}),
       testing::scalar_u32({0, 1, 2, 0, 2, 3}), testing::vec3({0, 0, 0, 1, 0, 0})},
      R"(,"materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],"textures":[{"source":0}])");
  document.images.push_back(testing::image_of(testing::png_image(2, 2)));
  // one_mesh writes a fixed node, so the instancing extension is added here, before the build
  // reads it. Accessor 3 holds its two translations.
  document.root.get("nodes")->if_array()->at(0).if_object()->insert(
      "extensions", core::testing::json_object(R"({"EXT_mesh_gpu_instancing":{"attributes":{"TRANSLATION":3}}})"));
  auto source = std::make_shared<const DrawScene>(testing::build(document));
  ASSERT_EQ(source->assets.meshes.size(), 1u);
  ASSERT_EQ(source->assets.textures.size(), 1u);
  ASSERT_TRUE(source->assets.nodes.at(0).instances);

  DrawScene copy = source->clone();
  // A count of 2 means the source and the copy own the same object; a deep copy would leave it at
  // 1.
  EXPECT_EQ(source->assets.meshes[0].use_count(), 2);
  EXPECT_EQ(source->assets.textures[0].pixels.use_count(), 2);
  EXPECT_EQ(source->assets.nodes[0].instances.use_count(), 2);
  EXPECT_EQ(copy.assets.meshes[0].get(), source->assets.meshes[0].get());

  // The texture record belongs to the copy even though its pixels are shared, so a new key must
  // not show in the source.
  copy.assets.textures[0].key = 0;
  copy.assets.nodes[0].materials[0].texture = std::nullopt;
  copy.primitives.clear();
  copy.warnings.push_back("edited");
  copy.center = {9, 9, 9};
  EXPECT_NE(source->assets.textures[0].key, 0u);
  EXPECT_EQ(source->assets.nodes[0].materials[0].texture, 0u);
  EXPECT_EQ(source->primitives.size(), 1u);
  EXPECT_TRUE(source->warnings.empty());
  EXPECT_NE(source->center[0], 9);

  DrawAssets assets = source->assets.clone();
  // The copy above is still alive, so cloning the assets alone adds a third owner.
  EXPECT_EQ(source->assets.meshes[0].use_count(), 3);
  DrawVertices vertices{.positions = {1, 2, 3}, .morph_targets = {{{1, 1, 1}, {0, 0, 0}}}};
  DrawVertices vertices_copy = vertices.clone();
  // Morph targets are vectors inside a vector, and the edit shows that the inner ones are copied
  // too.
  vertices_copy.morph_targets[0].positions[0] = 5;
  EXPECT_EQ(vertices.morph_targets[0].positions[0], 1);
}

TEST(DrawRecords, DrawResourceIdsAreNeverReused) {
  // The declarators are initialised left to right, so a is drawn before b.
  const std::uint64_t a = next_draw_resource_id(), b = next_draw_resource_id();
  EXPECT_GE(a, 1u);
  EXPECT_EQ(b, a + 1);
}

}  // namespace
}  // namespace vantolin::ui
