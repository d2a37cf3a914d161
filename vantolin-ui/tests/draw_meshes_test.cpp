// Mesh primitives to one draw mesh: modes, index filtering, flat normals, UVs, colours,
// skinning, morph targets, pose copies and the primitive cap.
#include <gtest/gtest.h>

#include <cmath>

#include "vantolin-ui/draw/meshes.h"
#include "vantolin-ui/tests/draw_fixture.h"

namespace vantolin::ui {
namespace {

using testing::kSquare;
using testing::one_mesh;
using testing::scalar_u32;
using testing::vec2;
using testing::vec3;
using testing::vec4;
using Triangles = std::vector<std::uint32_t>;

const std::vector<double> kFive = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 2, 0, 0};

// The build of a one-mesh document with POSITION 0 (five points), NORMAL 1 and the given indices.
DrawScene five_points(const std::string& members, const std::vector<double>& indices) {
  return testing::build(one_mesh(R"({"attributes":{"POSITION":0,"NORMAL":1})" + members + "}",
                                 {vec3(kFive), vec3(std::vector<double>(15, 1)), scalar_u32(indices)}));
}

TEST(DrawMeshes, ModesAndIndices) {
  struct Case {
    const char* members;
    std::vector<double> indices;
    Triangles triangles;
    std::uint64_t counted;
  } cases[] = {
      {R"(,"indices":2,"mode":5)", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 2, 1, 2, 3, 4}, 3},
      {R"(,"indices":2,"mode":6)", {0, 1, 2, 3, 4}, {0, 1, 2, 0, 2, 3, 0, 3, 4}, 3},
      {R"(,"indices":2,"mode":5)", {0, 1}, {}, 0},
      {R"(,"indices":2,"mode":6)", {}, {}, 0},
      {R"(,"indices":2,"mode":4)", {0, 1, 2, 1, 3, 2, 4}, {0, 1, 2, 1, 3, 2}, 2},
      // Not an index member: triangles; a low-32-bit 4 is triangles too.
      {R"(,"indices":2,"mode":4.5)", {0, 1, 2}, {0, 1, 2}, 1},
      {R"(,"indices":2,"mode":-1)", {0, 1, 2}, {0, 1, 2}, 1},
      {R"(,"indices":2,"mode":4294967300)", {0, 1, 2}, {0, 1, 2}, 1},
      // indices -1 is absent: 0 .. 4, one triangle and two spare.
      {R"(,"indices":-1)", {}, {0, 1, 2}, 1},
      // An index equal to the vertex count drops its triangle, which still counts.
      {R"(,"indices":2)", {0, 1, 2, 2, 1, 5, 1, 3, 2}, {0, 1, 2, 1, 3, 2}, 3},
      {R"(,"indices":2,"mode":5)", {0, 1, 5, 3, 4}, {}, 3},
  };
  for (const Case& c : cases) {
    const DrawScene scene = five_points(c.members, c.indices);
    const std::string what = std::string(c.members) + " " + ::testing::PrintToString(c.indices);
    EXPECT_EQ(scene.triangle_count, c.counted) << what;
    if (c.triangles.empty()) {
      EXPECT_TRUE(scene.assets.meshes.empty()) << what;
      EXPECT_FALSE(scene.assets.nodes.at(0).mesh) << what;
      continue;
    }
    ASSERT_EQ(scene.assets.meshes.size(), 1u) << what;
    EXPECT_EQ(scene.assets.meshes[0]->indices, c.triangles) << what;
    EXPECT_EQ(scene.assets.meshes[0]->triangle_materials.size(), c.triangles.size() / 3) << what;
    EXPECT_EQ(scene.vertex_count, 5u) << what;
  }
}

TEST(DrawMeshes, SkippedPrimitivesAndTheirBoxes) {
  struct Case {
    const char* primitive;
    bool kept;  // has a material and an entry
    bool box;   // counted into the scene box
  } cases[] = {
      {R"({"attributes":{"POSITION":0},"mode":3})", false, true},
      {R"({"attributes":{"POSITION":0},"indices":9})", false, true},
      {R"({"attributes":{"POSITION":2}})", false, false},  // not VEC3
      {R"({"attributes":{"NORMAL":0}})", false, false},
      {R"({"attributes":{"POSITION":3}})", true, false},  // fewer than three values
  };
  for (const Case& c : cases) {
    const DrawScene scene = testing::build(one_mesh(
        c.primitive, {vec3({0, 0, 0, 4, 0, 0, 0, 2, 0}), vec3({0, 0, 1}), vec2({0, 0}),
                      core::testing::make_accessor(core::ElementType::Vec3, core::ComponentType::F32, {1, 2})}));
    EXPECT_TRUE(scene.assets.meshes.empty()) << c.primitive;
    EXPECT_EQ(scene.assets.nodes.at(0).materials.size(), c.kept ? 1u : 0u) << c.primitive;
    EXPECT_TRUE(scene.primitives.empty()) << c.primitive;
    EXPECT_EQ(scene.size, c.box ? 4.0 : 1.0) << c.primitive;
  }
}

TEST(DrawMeshes, FlatNormalsUnshareVertices) {
  // Four vertices and two triangles without NORMAL: six vertices, each triple with its face
  // normal; the second triangle is degenerate.
  const auto scene = testing::build(
      one_mesh(R"({"attributes":{"POSITION":0},"indices":1})", {vec3(kSquare), scalar_u32({0, 1, 2, 0, 0, 3})}));
  ASSERT_EQ(scene.assets.meshes.size(), 1u);
  const DrawMesh& mesh = *scene.assets.meshes[0];
  EXPECT_EQ(mesh.indices, (Triangles{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(mesh.positions, (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(mesh.normals, (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(scene.vertex_count, 4u);
  // A NORMAL accessor one value short makes them flat as well.
  const auto short_normals =
      testing::build(one_mesh(R"({"attributes":{"POSITION":0,"NORMAL":1}})",
                              {vec3({0, 0, 0, 1, 0, 0, 0, 1, 0}), vec3({0, 0, 1, 0, 0, 1, 0, 0})}));
  EXPECT_EQ(short_normals.assets.meshes.at(0)->normals, (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
}

TEST(DrawMeshes, TextureCoordinatesAndColours) {
  // Primitive 0 has UVs and a normalised u8 VEC4 colour; primitive 1 a float VEC3 colour only.
  auto colour = core::testing::make_accessor(core::ElementType::Vec4, core::ComponentType::U8,
                                             {128, 0, 255, 128, 51, 51, 51, 255, 0, 0, 0, 0}, true);
  const auto scene =
      testing::build(one_mesh(R"({"attributes":{"POSITION":0,"TEXCOORD_0":1,"COLOR_0":2,"NORMAL":4}},)"
                              R"({"attributes":{"POSITION":0,"COLOR_0":3,"NORMAL":4}})",
                              {vec3({0, 0, 0, 1, 0, 0, 0, 1, 0}), vec2({0.25, 0.75, 0, 0, 1, 1}), colour,
                               vec3({0.002, 0.2, 1.5, 0, 0, 0, -1, 0.5, 0}), vec3({0, 0, 1, 0, 0, 1, 0, 0, 1})}));
  ASSERT_EQ(scene.assets.meshes.size(), 1u);
  const DrawMesh& mesh = *scene.assets.meshes[0];
  ASSERT_TRUE(mesh.uvs && mesh.colors);
  EXPECT_EQ(*mesh.uvs, (std::vector<float>{0.25f, 0.25f, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1}));
  // 128/255 → 188, 0.2 → 124, 0.002 → 7; alpha 128 stays (not encoded), VEC3 gives 255.
  EXPECT_EQ(*mesh.colors, (std::vector<std::uint8_t>{188, 0,   255, 128, 124, 124, 124, 255, 0, 0,   0, 0,
                                                     7,   124, 255, 255, 0,   0,   0,   255, 0, 188, 0, 255}));
  EXPECT_EQ(scene.primitives.at(0).has_uvs, true);
  EXPECT_EQ(scene.primitives.at(1).has_uvs, false);
  EXPECT_EQ(mesh.triangle_materials, (std::vector<std::uint16_t>{0, 1}));
  // Neither primitive with UVs or colours: both streams absent.
  const auto plain = testing::build(one_mesh(R"({"attributes":{"POSITION":0}})", {vec3({0, 0, 0, 1, 0, 0, 0, 1, 0})}));
  EXPECT_FALSE(plain.assets.meshes.at(0)->uvs);
  EXPECT_FALSE(plain.assets.meshes.at(0)->colors);
}

// One triangle skinned to joints 1 and 2 (nodes at x = 10 and y = 20), with the given weights.
DrawScene skinned(const std::vector<double>& weights, bool pose = false) {
  auto document = testing::document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0,"JOINTS_0":1,"WEIGHTS_0":2,"NORMAL":3}}]}],
          "skins":[{"joints":[1,2]}],
          "nodes":[{"mesh":0,"skin":0},{"translation":[10,0,0]},{"translation":[0,20,0]}],
          "scenes":[{"nodes":[0]}]})",
      {vec3({0, 0, 0, 1, 0, 0, 0, 1, 0}), vec4({0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}), vec4(weights),
       vec3({0, 0, 1, 0, 0, 1, 0, 0, 1})});
  return testing::build(document, pose);
}

TEST(DrawMeshes, SkinWeightsAreNormalisedOrFallBackToTheFirstJoint) {
  struct Case {
    std::vector<double> weights;  // the same for all three vertices
    float x, y;                   // where vertex 0 lands
  } cases[] = {
      {{1, 0, 0, 0}, 10, 0}, {{0, 1, 0, 0}, 0, 20},   {{0, 0, 0, 0}, 10, 0},
      {{2, 2, 0, 0}, 5, 10}, {{-1, 1, 0, 0}, -5, 10},
  };
  for (const Case& c : cases) {
    std::vector<double> weights;
    for (int v = 0; v < 3; ++v) weights.insert(weights.end(), c.weights.begin(), c.weights.end());
    const DrawScene scene = skinned(weights, true);
    ASSERT_EQ(scene.assets.meshes.size(), 1u);
    EXPECT_FLOAT_EQ(scene.assets.meshes[0]->positions[0], c.x) << ::testing::PrintToString(c.weights);
    EXPECT_FLOAT_EQ(scene.assets.meshes[0]->positions[1], c.y) << ::testing::PrintToString(c.weights);
    ASSERT_EQ(scene.vertices.size(), 1u);
    const DrawVertices& pose = scene.vertices[0];
    ASSERT_TRUE(pose.skin);
    EXPECT_EQ(pose.skin->joints, (std::vector<std::uint64_t>{1, 2}));
    ASSERT_EQ(pose.skin->influences.size(), 3u);
    EXPECT_EQ(pose.positions[0], 0);  // before skinning
  }
  const DrawScene halves = skinned({2, 2, 0, 0, 2, 2, 0, 0, 2, 2, 0, 0}, true);
  EXPECT_EQ(halves.vertices.at(0).skin->influences[0].weights, (std::array<float, 4>{0.5f, 0.5f, 0, 0}));
  EXPECT_EQ(halves.vertices.at(0).skin->influences[0].joints, (std::array<std::uint16_t, 4>{0, 1, 0, 0}));
}

TEST(DrawMeshes, MorphTargetsMoveVerticesAndWidenTheBox) {
  // Weight 0.5 of a POSITION delta (0, 2, 0) moves every vertex by (0, 1, 0); the box takes in
  // the whole delta.
  auto document = testing::document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0},"targets":[{"POSITION":1},{"POSITION":2}]}],
                     "weights":[0.5]}],
          "nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}]})",
      {vec3({0, 0, 0, 1, 0, 0, 0, 1, 0}), vec3({0, 2, 0, 0, 2, 0, 0, 2, 0}), vec3({0, 0, 0})});
  const DrawScene scene = testing::build(document);
  ASSERT_EQ(scene.assets.meshes.size(), 1u);
  EXPECT_EQ(scene.assets.meshes[0]->positions, (std::vector<float>{0, 1, 0, 1, 1, 0, 0, 2, 0}));
  EXPECT_DOUBLE_EQ(scene.size, 3);  // y from 1 to 2, and 2 more for the delta
  EXPECT_DOUBLE_EQ(scene.center[1], 2.5);
  EXPECT_TRUE(scene.vertices.empty());  // shared: no pose copy

  // Kept for posing: base positions and the deltas of both targets (the short one as zeros).
  const DrawScene posed = testing::build(document, true);
  ASSERT_EQ(posed.vertices.size(), 1u);
  const DrawVertices& pose = posed.vertices[0];
  EXPECT_EQ(pose.positions, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
  EXPECT_EQ(pose.morph_weights, std::vector<double>{0.5});
  ASSERT_EQ(pose.morph_targets.size(), 2u);
  EXPECT_EQ(pose.morph_targets[0].positions, (std::vector<float>{0, 2, 0, 0, 2, 0, 0, 2, 0}));
  EXPECT_EQ(pose.morph_targets[1].positions, std::vector<float>(9, 0));
  EXPECT_EQ(pose.flat_ranges, (std::vector<std::array<std::uint64_t, 2>>{{0, 3}}));
  EXPECT_EQ(pose.normals, std::vector<float>(9, 0));
}

TEST(DrawMeshes, EntriesKeepTheMaterialIndexAndOrdinal) {
  const auto scene = testing::build(one_mesh(
      R"(7,{"attributes":{"POSITION":0},"material":7},{"attributes":{"POSITION":0},"material":1})",
      {vec3({0, 0, 0, 1, 0, 0, 0, 1, 0})}, R"(,"materials":[{},{"pbrMetallicRoughness":{"roughnessFactor":0.5}}])"));
  ASSERT_EQ(scene.primitives.size(), 2u);
  EXPECT_EQ(scene.primitives[0].material, 7u);
  EXPECT_EQ(scene.primitives[0].gltf_primitive, 0u);  // the element 7 is no object and not counted
  EXPECT_EQ(scene.primitives[1].gltf_primitive, 1u);
  EXPECT_EQ(scene.primitives[1].slot, 1u);
  const auto& materials = scene.assets.nodes.at(0).materials;
  EXPECT_EQ(materials.at(0).diffuse, (std::array<float, 3>{1, 1, 1}));
  EXPECT_EQ(materials.at(0).shininess, 1);
  EXPECT_EQ(materials.at(0).pbr->roughness, 0.75f);
  EXPECT_EQ(materials.at(1).shininess, 30);
}

TEST(DrawMeshes, OnlyTheFirst65536PrimitivesOfAMeshAreDrawn) {
  std::string primitives;
  const std::size_t count = kMaxMeshPrimitives + 2;
  for (std::size_t i = 0; i < count; ++i) primitives += std::string(i ? "," : "") + R"({"attributes":{"POSITION":0}})";
  const auto scene = testing::build(one_mesh(primitives, {vec3({0, 0, 0, 1, 0, 0, 0, 1, 0})}));
  ASSERT_EQ(scene.assets.meshes.size(), 1u);
  EXPECT_EQ(scene.assets.meshes[0]->triangle_materials.size(), kMaxMeshPrimitives);
  EXPECT_EQ(scene.assets.meshes[0]->triangle_materials.back(), 65535);
  EXPECT_EQ(scene.assets.nodes[0].materials.size(), kMaxMeshPrimitives);
  EXPECT_EQ(scene.warnings, std::vector<std::string>{"mesh 0: only its first 65536 primitives are drawn"});
}

}  // namespace
}  // namespace vantolin::ui
