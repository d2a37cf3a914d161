// Draw scene assembly: roots, the visit, shared and per-node mesh builds, GPU instances, the
// measure and the size budget.
#include <gtest/gtest.h>

#include <cmath>

#include "vantolin-ui/draw/scene.h"
#include "vantolin-ui/tests/draw_fixture.h"

namespace vantolin::ui {
namespace {

using testing::vec3;

// Corners (0,0,0), (1,0,0) and (0,1,0), so its box is 1 × 1 × 0. The sizes and centres expected
// below are worked out from that box: scaled by 2 it measures 2, centred at (1,1,0).
const std::vector<double> kTriangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};

// Meshes 0 and 1 (one triangle each, mesh 1 with a morph target), the given nodes and scene members.
core::GltfDocument scene_document(const std::string& nodes, const std::string& scene_members) {
  // Accessors are numbered by their place in this list, and tests replace some of them by that
  // index, so keep the order. The scene members are pasted straight after the nodes array: they
  // must be empty or begin with a comma. The morph target of mesh 1 reads accessor 0 as well.
  return testing::document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]},
                    {"primitives":[{"attributes":{"POSITION":0},"targets":[{"POSITION":0}]}]}],
          "nodes":)" +
          nodes + scene_members + "}",
      {vec3(kTriangle), vec3({1, 2, 3}), vec3({0, 0, 0, 1, 1, 1}), vec3({1, 1, 1})});
}

TEST(DrawScene, RootsAndTheVisit) {
  // Two separate groups: 4 → 0 → 1, and the cycle 2 ⇄ 3. Only node 4 is listed as no one's child,
  // so it is the one root when there are no scenes, and the cycle is then not reached.
  const std::string five = R"([{"children":[1]},{},{"children":[3]},{"children":[2]},{"children":[0, 9]}])";
  struct Case {
    std::string nodes, scene;
    // Indices into the document's nodes, in the order they are visited.
    std::vector<std::uint64_t> order;
    // Positions in the visit order, not document indices. For the order 2, 3, 1 the parent of node
    // 3 is 0, the position of node 2, while node 1 has none because the scene lists it as a root.
    std::vector<std::optional<std::uint64_t>> parents;
  } cases[] = {
      // No scenes: the nodes no one lists as a child (9 counts though out of range).
      {five, "", {4, 0, 1}, {std::nullopt, 0, 1}},
      {five, R"(,"scenes":[{"nodes":[2,1,2]},{"nodes":[4]}],"scene":1.5)", {2, 3, 1}, {std::nullopt, 0, std::nullopt}},
      {five, R"(,"scenes":[{"nodes":[2]},{"nodes":[4]}],"scene":-1)", {2, 3}, {std::nullopt, 0}},
      {five, R"(,"scenes":[{"nodes":[2]},{"nodes":[4]}],"scene":1)", {4, 0, 1}, {std::nullopt, 0, 1}},
      {five, R"(,"scenes":[{"nodes":[2]},{"nodes":[4]}],"scene":3)", {4, 0, 1}, {std::nullopt, 0, 1}},
      {five, R"(,"scenes":[{"nodes":[]}])", {}, {}},
      {five, R"(,"scenes":[{}])", {}, {}},
      {five, R"(,"scenes":[7])", {}, {}},
      // A node reached from two parents is visited once, from its first visit.
      {R"([{"children":[2]},{"children":[2]},{}])",
       R"(,"scenes":[{"nodes":[0,1]}])",
       {0, 2, 1},
       {std::nullopt, 0, std::nullopt}},
      // a → b → a: each once from the scene; without scenes no node is parentless.
      {R"([{"children":[1]},{"children":[0]}])", R"(,"scenes":[{"nodes":[0]}])", {0, 1}, {std::nullopt, 0}},
      {R"([{"children":[1]},{"children":[0]}])", "", {}, {}},
  };
  for (const Case& c : cases) {
    const DrawScene scene = testing::build(scene_document(c.nodes, c.scene));
    EXPECT_EQ(scene.node_order, c.order) << c.nodes << c.scene;
    std::vector<std::optional<std::uint64_t>> parents;
    for (const DrawNode& node : scene.assets.nodes) {
      parents.push_back(node.parent);
      EXPECT_EQ(node.visible, 1);
    }
    EXPECT_EQ(parents, c.parents) << c.nodes << c.scene;
    // A scene without nodes still measures 1 around the origin, not 0.
    if (c.order.empty()) {
      EXPECT_EQ(scene.size, 1.0);
      EXPECT_EQ(scene.center, (std::array<double, 3>{0, 0, 0}));
      EXPECT_EQ(scene.triangle_count, 0u);
    }
  }
}

// Nodes share one build of a mesh unless something makes it their own: a "skin" or "weights"
// member, even one of the wrong type such as "no" or null, or pose data kept for a mesh with morph
// targets. Mesh 0 has no targets, so keeping pose data leaves it shared.
TEST(DrawScene, SharedAndPerNodeMeshBuilds) {
  struct Case {
    const char* nodes;
    bool pose;
    std::size_t meshes, pose_copies;
  } cases[] = {
      {R"([{"mesh":0},{"mesh":0}])", false, 1, 0},
      {R"([{"mesh":0},{"mesh":0,"skin":"no"}])", false, 2, 0},
      {R"([{"mesh":0},{"mesh":0,"weights":null}])", false, 2, 0},
      {R"([{"mesh":1},{"mesh":1}])", false, 1, 0},
      {R"([{"mesh":1},{"mesh":1}])", true, 2, 2},
      {R"([{"mesh":0},{"mesh":0}])", true, 1, 0},
      {R"([{"mesh":2},{"mesh":1.5},{}])", false, 0, 0},
  };
  for (const Case& c : cases) {
    const DrawScene scene = testing::build(scene_document(c.nodes, ""), c.pose);
    EXPECT_EQ(scene.assets.meshes.size(), c.meshes) << c.nodes << c.pose;
    EXPECT_EQ(scene.vertices.size(), c.pose_copies) << c.nodes << c.pose;
    // The row without meshes has three nodes, the others two. A node whose mesh index is out of
    // range or fractional stays in the scene without a mesh.
    EXPECT_EQ(scene.assets.nodes.size(), 2u + (c.meshes == 0)) << c.nodes;
    // Counted for each node that draws, not for each build: two nodes sharing one triangle still
    // count 2.
    EXPECT_EQ(scene.triangle_count, c.meshes == 0 ? 0u : 2u) << c.nodes;
    EXPECT_EQ(scene.primitives.size(), c.meshes == 0 ? 0u : 2u) << c.nodes;
  }
  // The second copy is moved 5 along x, so the boxes span 0 to 1 and 5 to 6: together size 6 with
  // the centre at 3.
  const DrawScene shared = testing::build(scene_document(R"([{"mesh":0},{"mesh":0,"translation":[5,0,0]}])", ""));
  EXPECT_EQ(shared.assets.nodes[0].mesh, shared.assets.nodes[1].mesh);
  // Element 12 of the matrix is the x translation.
  EXPECT_EQ(shared.assets.nodes[1].world[12], 5);
  EXPECT_EQ(shared.primitives[1].node, 1u);
  EXPECT_EQ(shared.primitives[1].gltf_node, 1u);
  EXPECT_DOUBLE_EQ(shared.size, 6);
  EXPECT_DOUBLE_EQ(shared.center[0], 3);
  EXPECT_EQ(shared.vertex_count, 6u);
}

TEST(DrawScene, GpuInstancesMultiplyCountsAndBoxes) {
  // TRANSLATION of 3, ROTATION of 2 and SCALE of 3 elements: three copies and one warning.
  auto document = testing::document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],
          "nodes":[{"mesh":0,"extensions":{"EXT_mesh_gpu_instancing":{"attributes":
                     {"TRANSLATION":1,"ROTATION":2,"SCALE":3}}}}],
          "scenes":[{"nodes":[0]}]})",
      {vec3(kTriangle), vec3({0, 0, 0, 10, 0, 0, 20, 0, 0}), testing::vec4({0, 0, 0, 1, 0, 0, 0, 1}),
       vec3({1, 1, 1, 1, 1, 1, 1, 1, 1})});
  // The longest attribute sets the count. ROTATION has two elements, so the third copy gets the
  // identity rotation, which is what the warning tells.
  const DrawScene scene = testing::build(document);
  ASSERT_TRUE(scene.assets.nodes.at(0).instances);
  EXPECT_EQ(scene.assets.nodes[0].instances->size(), 3u);
  EXPECT_EQ((*scene.assets.nodes[0].instances)[2][12], 20);
  EXPECT_EQ(scene.triangle_count, 3u);
  EXPECT_EQ(scene.vertex_count, 9u);
  // The copies start at x 0, 10 and 20 and each is 1 wide, so the box runs from 0 to 21.
  EXPECT_DOUBLE_EQ(scene.size, 21);
  EXPECT_EQ(scene.warnings, std::vector<std::string>{
                                "node 0: EXT_mesh_gpu_instancing attributes disagree on the instance count; the short "
                                "ones are padded with identity"});
  // Counted from the document alone, this must agree with the number of matrices built above.
  EXPECT_EQ(node_instance_count(document, 0), 3u);

  // No readable attribute: no instances; an empty one: nothing drawn or measured.
  document.accessors[1] = testing::vec2({});
  // TRANSLATION and ROTATION now have a type that can't be read, while SCALE below is readable but
  // has no elements. That gives an instance list that is present and empty, which draws nothing,
  // whereas a node with no list at all is drawn once.
  document.accessors[2] = testing::vec2({});
  document.accessors[3] = vec3({});
  const DrawScene empty = testing::build(document);
  ASSERT_TRUE(empty.assets.nodes.at(0).instances);
  EXPECT_TRUE(empty.assets.nodes[0].instances->empty());
  EXPECT_EQ(empty.triangle_count, 0u);
  EXPECT_EQ(empty.size, 1.0);
}

// The size is the longest side of the box around everything drawn, and the centre is the middle of
// that box. The third row scales and moves 1 by 1e308, and the sum 2e308 is past the largest
// double. In the last row the whole vertex is left out, since its finite 9s would otherwise
// stretch y and z.
TEST(DrawScene, TheMeasure) {
  struct Case {
    std::vector<double> positions;
    const char* node;
    double size;
    std::array<double, 3> center;
  } cases[] = {
      {kTriangle, R"({"mesh":0,"scale":[2,2,2]})", 2, {1, 1, 0}},
      // All at one point: size 1, centred there.
      {{3, 4, 5, 3, 4, 5, 3, 4, 5}, R"({"mesh":0})", 1, {3, 4, 5}},
      // Corners that all go to infinity: the untransformed box counts.
      {{1, 1, 1, 2, 1, 1, 1, 2, 1},
       R"({"mesh":0,"scale":[1e308,1e308,1e308],"translation":[1e308,1e308,1e308]})",
       1,
       {1.5, 1.5, 1}},
      // A non-finite vertex is not measured.
      {{0, 0, 0, 1, 0, 0, 0, 1, 0, std::nan(""), 9, 9}, R"({"mesh":0})", 1, {0.5, 0.5, 0}},
  };
  for (const Case& c : cases) {
    auto document = testing::document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[)" +
                                             std::string(c.node) + R"(],"scenes":[{"nodes":[0]}]})",
                                         {vec3(c.positions)});
    const DrawScene scene = testing::build(document);
    EXPECT_DOUBLE_EQ(scene.size, c.size) << c.node;
    for (int a = 0; a < 3; ++a) EXPECT_DOUBLE_EQ(scene.center[a], c.center[a]) << c.node << " axis " << a;
  }
}

// Nodes are taken in order, and the first that doesn't fit ends the drawing: in the last row three
// instances exceed two draws, so the plain node after it gets no mesh either, though it would fit
// alone. The warning's total leaves out nodes without a mesh, such as the {} in the second row.
TEST(DrawScene, PastTheBudgetTheRemainingNodesKeepNoMesh) {
  struct Case {
    const char* nodes;
    // With 250 bytes, the first build needs 122 and takes 86, the second needs 86 + 122 = 208 and
    // brings the total to 172, and the third would need 294. With 130 bytes one shared build fits,
    // and the other two nodes reuse it.
    DrawSceneLimits limits;
    std::vector<bool> meshes;
    const char* warning;
  } cases[] = {
      {R"([{"mesh":0},{"mesh":0},{"mesh":0}])",
       {.max_draws = 2},
       {true, true, false},
       "the model is too large to draw whole: 2 of its 3 nodes are drawn"},
      // A build of mesh 0 is bounded by 3 × 36 + 14 bytes and takes 86; a cached one nothing more.
      {R"([{"mesh":0,"weights":[]},{"mesh":0,"weights":[]},{"mesh":0},{}])",
       {.max_bytes = 250},
       {true, true, false, false},
       "the model is too large to draw whole: 2 of its 3 nodes are drawn"},
      {R"([{"mesh":0},{"mesh":0},{"mesh":0}])", {.max_bytes = 130}, {true, true, true}, nullptr},
      {R"([{"mesh":0,"extensions":{"EXT_mesh_gpu_instancing":{"attributes":{"TRANSLATION":2}}}},{"mesh":0}])",
       {.max_draws = 2},
       {false, false},
       "the model is too large to draw whole: 0 of its 2 nodes are drawn"},
  };
  for (const Case& c : cases) {
    auto document = scene_document(c.nodes, "");
    // Three elements in place of two, so that the instanced row asks for three draws against its
    // limit of two.
    document.accessors[2] = vec3({0, 0, 0, 1, 1, 1, 2, 2, 2});
    const DrawScene scene = build_draw_scene(document, {}, c.limits);
    std::vector<bool> meshes;
    for (const DrawNode& node : scene.assets.nodes) meshes.push_back(node.mesh.has_value());
    meshes.resize(c.meshes.size());
    EXPECT_EQ(meshes, c.meshes) << c.nodes;
    // A null warning means that the build must finish without any.
    if (c.warning) {
      EXPECT_EQ(scene.warnings, std::vector<std::string>{c.warning}) << c.nodes;
    } else {
      EXPECT_TRUE(scene.warnings.empty()) << c.nodes;
    }
  }
}

}  // namespace
}  // namespace vantolin::ui
