// The scene walk and the placement of mesh nodes in the HUBO conversion.
#include <gtest/gtest.h>

#include "vantolin-core/model/cook/convert/convert.h"
#include "vantolin-core/model/cook/convert/steps.h"
#include "vantolin-core/tests/cook_convert_fixture.h"

namespace vantolin::core {
namespace {

using namespace testing;
using cook_detail::walk_scene;

TEST(CookConvertScene, WalkVisitsEachReachableNodeOnceFromItsFirstPlace) {
  struct Case {
    const char* root;
    std::vector<std::uint64_t> order;
  };
  const Case cases[] = {
      // No scenes: R (0) is nobody's child; the cycle 2 -> 3 -> 2 is never reached.
      {R"({"nodes":[{"children":[1]},{},{"children":[3]},{"children":[2]}]})", {0, 1}},
      // The chosen scene; a fractional, too large or negative "scene" takes the first.
      {R"({"scene":1,"scenes":[{"nodes":[0]},{"nodes":[1]}],"nodes":[{},{}]})", {1}},
      {R"({"scene":1.5,"scenes":[{"nodes":[0]},{"nodes":[1]}],"nodes":[{},{}]})", {0}},
      {R"({"scene":2,"scenes":[{"nodes":[0]},{"nodes":[1]}],"nodes":[{},{}]})", {0}},
      {R"({"scene":-1,"scenes":[{"nodes":[0]},{"nodes":[1]}],"nodes":[{},{}]})", {0}},
      // A scene without "nodes" visits nothing.
      {R"({"scenes":[{}],"nodes":[{},{}]})", {}},
      // Children in document order; entries equal to the node count or fractional skipped.
      {R"({"scenes":[{"nodes":[0, 7, 0.5]}],"nodes":[{"children":[3, 2, 2.5, 1]},{},{},{}]})", {0, 3, 2, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(walk_scene(json_object(c.root)).order, c.order) << c.root;
}

TEST(CookConvertScene, FirstVisitGivesParentAndWorldMatrix) {
  // Node 1 is a root and also a child of root 0: the walk meets it under 0 first.
  const auto walk = walk_scene(json_object(R"({"scenes":[{"nodes":[0, 1]}],"nodes":[
      {"translation":[1,2,3],"scale":[2,2,2],"children":[1]},
      {"translation":[1,0,0]},
      {"matrix":[1,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7], "translation":[9,8,7]}]})"));
  EXPECT_EQ(walk.order, (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(walk.parent[1], 0u);
  EXPECT_EQ(walk.world[1], (Mat4{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 3, 2, 3, 1}));
  // A "matrix" of 15 elements is no matrix: the node's translation counts.
  EXPECT_EQ(cook_detail::walk_local_matrix(json_object(R"({"n":{"matrix":[1,0,0,0,0,1,0,0,0,0,1,0,5,6,7],
      "translation":[9,8,7]}})")
                                               .get("n")
                                               ->clone())[12],
            9);
  // A 16-element matrix is taken as written; an element that is no number is 0.
  EXPECT_EQ(cook_detail::walk_local_matrix(
                json_object(R"({"n":{"matrix":[1,0,0,0,0,1,0,0,0,0,1,0,5,"x",7,1]}})").get("n")->clone()),
            (Mat4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 7, 1}));
}

// A document of one triangle mesh, its nodes and extra JSON given as text.
GltfDocument mesh_document(std::string_view nodes, std::string_view extra, std::vector<Accessor> more = {}) {
  std::vector<Accessor> accessors{triangle_positions()};
  for (Accessor& a : more) accessors.push_back(std::move(a));
  return document_of(std::string(R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],"nodes":)") +
                         std::string(nodes) + R"(,"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}])" +
                         std::string(extra) + "}",
                     std::move(accessors));
}

// Accessors 1 to 3: key times, translations and three instance offsets.
std::vector<Accessor> clip_and_copies() {
  return {scalar({0, 1}), vec3({0, 0, 0, 0, 1, 0}), vec3({10, 0, 0, 20, 0, 0, 30, 0, 0})};
}

constexpr const char* kClipOnNode0 =
    R"(,"animations":[{"channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}],
       "samplers":[{"input":1,"output":2}]}])";
constexpr const char* kInstancedNode =
    R"({"mesh":0,"translation":[0,0,5],"extensions":{"EXT_mesh_gpu_instancing":{"attributes":{"TRANSLATION":3}}}})";

TEST(CookConvertScene, InstancesBakeOncePerCopyUnlessUnderAnimation) {
  const auto still =
      convert(mesh_document(std::string("[{\"children\":[1]},") + kInstancedNode + "]", "", clip_and_copies()),
              unordered_float_settings());
  ASSERT_EQ(still.model.meshes.size(), 3u);
  for (int copy = 0; copy < 3; ++copy) {
    // world x copy: the copy's offset, then the node's own translation.
    EXPECT_EQ(still.model.meshes[copy].positions[1], (std::array<float, 3>{10.0f * (copy + 1) + 1, 0, 5}));
  }
  EXPECT_TRUE(still.warnings.empty());
  EXPECT_FALSE(still.model.skin);

  const auto moving = convert(
      mesh_document(std::string("[{\"children\":[1]},") + kInstancedNode + "]", kClipOnNode0, clip_and_copies()),
      unordered_float_settings());
  ASSERT_EQ(moving.model.meshes.size(), 1u);
  EXPECT_EQ(moving.warnings,
            (std::vector<std::string>{
                "1 EXT_mesh_gpu_instancing node(s) under animated nodes are written once, at the node"}));
  // Bound to node 0 as bone 0, at the bind pose: world(0) is the identity, the node adds (0, 0, 5).
  ASSERT_TRUE(moving.model.skin);
  ASSERT_EQ(moving.model.skin->size(), 1u);
  EXPECT_EQ(moving.model.meshes[0].positions[1], (std::array<float, 3>{1, 0, 5}));
  EXPECT_EQ(moving.model.meshes[0].joints->front(), (std::array<std::uint16_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(moving.model.meshes[0].weights->front(), (std::array<float, 4>{1, 0, 0, 0}));
}

TEST(CookConvertScene, RigidBindUsesTheBoneBindPose) {
  // The animated parent is moved by (0, 3, 0); the child mesh sits 1 along x from it. In
  // the bind pose (the inverse of the parent's world matrix) the mesh is at the parent's
  // scene place: bind(A) x inverse(world(A)) x world(node) = world(node).
  const auto c = convert(mesh_document(R"([{"translation":[0,3,0],"children":[1]},{"mesh":0,"translation":[1,0,0]}])",
                                       kClipOnNode0, clip_and_copies()),
                         unordered_float_settings());
  ASSERT_EQ(c.model.meshes.size(), 1u);
  EXPECT_EQ(c.model.meshes[0].positions[0], (std::array<float, 3>{1, 3, 0}));
  ASSERT_TRUE(c.model.skin);
  EXPECT_EQ(c.model.skin->at(0).inverse_bind[13], -3.0f);
}

TEST(CookConvertScene, UnreadableClipsLeaveEveryPlacementStatic) {
  // A translation sampler whose output has four components fails the clip reader.
  auto c = convert(mesh_document(R"([{"children":[1]},{"mesh":0,"translation":[0,0,2]}])", kClipOnNode0,
                                 {scalar({0, 1}), vec4({0, 0, 0, 0, 1, 0, 0, 0})}),
                   unordered_float_settings());
  ASSERT_EQ(c.warnings.size(), 1u);
  EXPECT_EQ(c.warnings[0].rfind("the animations could not be read, and are left out: ", 0), 0u) << c.warnings[0];
  EXPECT_NE(c.warnings[0].find("accessor 2"), std::string::npos) << c.warnings[0];
  EXPECT_TRUE(c.model.clips.empty());
  EXPECT_FALSE(c.model.skin);
  ASSERT_EQ(c.model.meshes.size(), 1u);
  EXPECT_FALSE(c.model.meshes[0].joints);
  EXPECT_EQ(c.model.meshes[0].positions[0], (std::array<float, 3>{0, 0, 2}));
}

TEST(CookConvertScene, SkinnedMeshesKeepTheirOwnSpaceAndBadSkinsAreIgnored) {
  // Node 1 carries the skin under a translated parent: no transform is applied to it.
  const auto skinned = convert(
      mesh_document(R"([{"translation":[4,0,0],"children":[1,2]},{"mesh":0,"skin":0,"translation":[0,9,0]},{}])",
                    R"(,"skins":[{"joints":[2]}])"),
      unordered_float_settings());
  ASSERT_EQ(skinned.model.meshes.size(), 1u);
  EXPECT_EQ(skinned.model.meshes[0].positions[1], (std::array<float, 3>{1, 0, 0}));
  // A skin index past the skins: placed as a static mesh, at its world matrix.
  const auto unskinned = convert(
      mesh_document(R"([{"translation":[4,0,0],"children":[1]},{"mesh":0,"skin":1}])", R"(,"skins":[{"joints":[0]}])"),
      unordered_float_settings());
  ASSERT_EQ(unskinned.model.meshes.size(), 1u);
  EXPECT_EQ(unskinned.model.meshes[0].positions[1], (std::array<float, 3>{5, 0, 0}));
  EXPECT_FALSE(unskinned.model.meshes[0].joints);
  EXPECT_FALSE(unskinned.model.skin);
}

TEST(CookConvertScene, MeshNamesAndTheFrameFields) {
  const auto c =
      convert(document_of(R"({"asset":{"version":"2.0"},"nodes":[{"mesh":0,"name":"hull"},{"mesh":1,"name":""},
      {"mesh":2}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]},{"name":"fin","primitives":[{"attributes":{"POSITION":0}}]},
      {"primitives":[{"attributes":{"POSITION":0}},{"attributes":{"POSITION":0}}]}]})",
                          {triangle_positions()}));
  std::vector<std::string> names;
  for (const auto& m : c.model.meshes) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"hull", "fin", "mesh_2", "mesh_2"}));
  ASSERT_EQ(c.mesh_sources.size(), 4u);
  EXPECT_EQ(c.mesh_sources[3].mesh, 2u);
  EXPECT_EQ(c.mesh_sources[3].primitive, 1u);
  EXPECT_EQ(c.model.recipe, 7u);
  EXPECT_TRUE(c.model.vertex_cache_order);
}

}  // namespace
}  // namespace vantolin::core
