// Splitting glTF models into parts: which nodes are parts, their names, what each part
// keeps, the parent nodes that keep parts in place, and the refusals.
#include "vantolin-core/model/gltf/combine/split.h"

#include <gtest/gtest.h>

#include <string>

#include "vantolin-core/tests/gltf_parts_fixture.h"

namespace vantolin::core {
namespace {

using testing::json_object;
using testing::json_text;

// The helper dereferences what get returns, so the document has to have a "nodes" member; a test
// for a missing member asks the root directly instead.
std::string nodes_text(const GltfDocument& document) { return json_text(*document.root.get("nodes")); }
std::string scenes_text(const GltfDocument& document) { return json_text(*document.root.get("scenes")); }

// The parts are the scene's top nodes. A single top node gives way to its children only when it is
// a plain holder: an object with at least two children, no "mesh" member, and neither it nor a
// child named as a skin's joint. Without scenes the nodes that no other node lists as a child are
// the top ones, as in "one child", where node 1 is left out and {0} remains.
TEST(GltfSplit, PartNodes) {
  struct Case {
    const char* name;
    const char* root;
    std::vector<std::uint64_t> parts;
  };
  // Children come in the order listed with entries that are not indices skipped, so [3,"x",1,2]
  // gives {3, 1, 2}. A "mesh" member counts by being there, even when it is null, and a skin that
  // is not an object (the 5) is passed over. An index past the nodes comes back as it stands,
  // since model_part_nodes does no checking; the refusal belongs to split_gltf_parts.
  const Case cases[] = {
      {"two top nodes", R"({"scenes":[{"nodes":[0,1]}],"nodes":[{},{}]})", {0, 1}},
      {"holder's children",
       R"({"scenes":[{"nodes":[0]}],"nodes":[{"children":[3,"x",1,2]},{},{},{"children":[1]}]})",
       {3, 1, 2}},
      {"children not looked into further", R"({"nodes":[{"children":[1,2]},{"children":[3,4]},{},{},{}]})", {1, 2}},
      {"holder with a mesh", R"({"nodes":[{"mesh":0,"children":[1,2]},{},{}]})", {0}},
      {"holder with a null mesh", R"({"nodes":[{"mesh":null,"children":[1,2]},{},{}]})", {0}},
      {"one child", R"({"nodes":[{"children":[1]},{}]})", {0}},
      {"holder a joint", R"({"nodes":[{"children":[1,2]},{},{}],"skins":[{"joints":[0]}]})", {0}},
      {"child a joint", R"({"nodes":[{"children":[1,2]},{},{}],"skins":[5,{"joints":[2]}]})", {0}},
      {"holder not an object", R"({"scenes":[{"nodes":[0]}],"nodes":[[1,2]]})", {0}},
      {"holder past the nodes", R"({"scenes":[{"nodes":[4]}],"nodes":[{"children":[1,2]},{},{}]})", {4}},
      {"no nodes", R"({})", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(model_part_nodes(json_object(c.root)), c.parts) << c.name;
}

// A name is returned exactly as stored, path characters included. The third argument only feeds
// the fallback "part N", used for an empty name, a name that is not a string, a missing name or a
// node past the list, so node 1 with number 7 becomes "part 7" and not "part 1".
TEST(GltfSplit, PartNamesAreTheFilesText) {
  const JsonObject root = json_object(R"({"nodes":[{"name":"../../evil"},{"name":""},{"name":3},{}]})");
  EXPECT_EQ(part_name(root, 0, 7), "../../evil");
  EXPECT_EQ(part_name(root, 1, 7), "part 7");
  EXPECT_EQ(part_name(root, 2, 0), "part 0");
  EXPECT_EQ(part_name(root, 3, 2), "part 2");
  EXPECT_EQ(part_name(root, 9, 1), "part 1");
}

TEST(GltfSplit, RefusesModelsWithoutTwoParts) {
  const char* one_part[] = {
      R"({"nodes":[{"name":"Only","mesh":0,"children":[1,2]},{},{}]})",
      R"({"nodes":[{"children":[1]},{}]})",
      R"({"nodes":[{"children":[1,2]},{},{}],"skins":[{"joints":[0,1,2]}]})",
      R"({})",
  };
  // These graphs are all well formed, so what stops them is the number of parts. The empty model
  // has none rather than one and still gets the same message.
  for (const char* root : one_part) {
    auto parts = split_gltf_parts(testing::document_of(root), {});
    ASSERT_FALSE(parts.ok()) << root;
    EXPECT_EQ(parts.error(), "The model has only one part: nothing to split.");
  }
}

// Parts would carry a loop or a node of two parents as it is: the split refuses them, and
// references past the nodes, naming the node.
TEST(GltfSplit, RefusesLoopsAndBadReferences) {
  struct Case {
    const char* root;
    const char* message;
  };
  // The graph is checked before the parts are counted: the first model has a single top node, yet
  // the answer is about node 5 and not about having one part. Within a child list the self
  // reference is reported before the repeat, so [0,0] under node 0 is a loop, while under node 1
  // it is a duplicate. The whole node list is checked and not just what the scene reaches, because
  // ancestors outside the scene also place a part.
  const Case cases[] = {
      {R"({"scenes":[{"nodes":[5]}],"nodes":[{},{}]})", "The model's scene names node 5, but it has 2 nodes."},
      {R"({"scenes":[{"nodes":[0,5]}],"nodes":[{},{}]})", "The model's scene names node 5, but it has 2 nodes."},
      {R"({"scenes":[{"nodes":[0,1]}],"nodes":[{"children":[7]},{}]})",
       "Node 0 names child 7, but the model has 2 nodes."},
      {R"({"scenes":[{"nodes":[0,1]}],"nodes":[{},{"children":[0,0]}]})",
       "Node 1 lists node 0 twice among its children."},
      {R"({"scenes":[{"nodes":[0,1]}],"nodes":[{"children":[0,0]},{}]})",
       "Node 0 lists itself among its children: the node graph has a loop."},
      {R"({"scenes":[{"nodes":[0,1]}],"nodes":[{"children":[2]},{"children":[2]},{}]})",
       "Node 2 is a child of both node 0 and node 1."},
      // The holder's children list each other.
      {R"({"scenes":[{"nodes":[0]}],"nodes":[{"children":[1]},{"children":[0]}]})",
       "Node 0 is its own ancestor: the node graph has a loop."},
      // A part's children loop back to its root.
      {R"({"scenes":[{"nodes":[0,2]}],"nodes":[{"children":[1]},{"children":[0]},{}]})",
       "Node 0 is its own ancestor: the node graph has a loop."},
      // Node 1 hangs under a loop of parents (2 -> 3 -> 2) that no scene reaches.
      {R"({"scenes":[{"nodes":[0,1]}],"nodes":[{"name":"a"},{"name":"b"},{"children":[1,3]},{"children":[2]}]})",
       "Node 2 is its own ancestor: the node graph has a loop."},
  };
  for (const Case& c : cases) {
    auto parts = split_gltf_parts(testing::document_of(c.root), {});
    ASSERT_FALSE(parts.ok()) << c.root;
    EXPECT_EQ(parts.error(), c.message) << c.root;
  }
}

TEST(GltfSplit, TopNodesBecomeParts) {
  const GltfDocument model = testing::two_top_nodes();
  const std::string before = json_text(model.root);
  auto parts = split_gltf_parts(model, {});
  ASSERT_TRUE(parts.ok()) << parts.error();
  // The parts are built as documents of their own, so the source's JSON has to read the same after
  // the split as before it.
  EXPECT_EQ(json_text(model.root), before);
  ASSERT_EQ(parts->size(), 2u);
  const ModelPart& left = (*parts)[0];
  const ModelPart& right = (*parts)[1];
  EXPECT_EQ(left.name, "Left");
  EXPECT_EQ(right.name, "Right");
  // Numbering restarts in each part: its root is node 0, and a new scene naming that node is made
  // the default.
  EXPECT_EQ(scenes_text(left.document), R"([{"nodes":[0]}])");
  EXPECT_EQ(json_text(*left.document.root.get("scene")), "0");
  EXPECT_EQ(nodes_text(left.document), R"([{"name":"Left","mesh":0,"translation":[-2,0,0]}])");
  EXPECT_EQ(json_text(*left.document.root.get("materials")),
            R"([{"name":"red","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}])");
  // Only what the part still reaches is carried along: one red material, the one image its texture
  // needs and the three accessors of its mesh. The texture index inside the material has to fit
  // the part's own shortened list.
  EXPECT_EQ(left.document.images.size(), 1u);
  EXPECT_EQ(left.document.images[0].bytes, model.images[0].bytes);
  EXPECT_EQ(left.document.accessors.size(), 3u);

  // Right keeps its child, which shares Left's mesh: both meshes and both materials.
  EXPECT_EQ(scenes_text(right.document), R"([{"nodes":[0]}])");
  // The text equals the source's, so with both meshes in use they keep their source order, and the
  // accessor and material numbers in them stay right.
  EXPECT_EQ(json_text(*right.document.root.get("meshes")), json_text(*model.root.get("meshes")));
  EXPECT_EQ(right.document.images.size(), 2u);
  EXPECT_EQ(right.document.accessors.size(), 6u);
}

TEST(GltfSplit, HeldPartsStandWhereTheyStood) {
  auto parts = split_gltf_parts(testing::held_parts(), {});
  ASSERT_TRUE(parts.ok()) << parts.error();
  ASSERT_EQ(parts->size(), 3u);
  // The holder's translation × rotation × scale, column by column.
  const std::string matrix = R"([0,2,0,0,-2,0,0,0,0,0,2,0,1,2,3,1])";
  const char* names[] = {"A", "B", "C"};
  for (std::size_t k = 0; k < 3; ++k) {
    const GltfDocument& part = (*parts)[k].document;
    EXPECT_EQ((*parts)[k].name, names[k]);
    const JsonArray& nodes = *part.root.get("nodes")->if_array();
    // C brings its child along, so it has three nodes where A and B have two: the part's own nodes
    // plus the added parent.
    ASSERT_EQ(nodes.size(), k == 2 ? 3u : 2u);
    // The parent node is appended last, which leaves the numbers of the part's nodes alone. The
    // root therefore stays node 0, and the parent's children are [0].
    const std::size_t wrapper = nodes.size() - 1;
    EXPECT_EQ(scenes_text(part), "[{\"nodes\":[" + std::to_string(wrapper) + "]}]");
    EXPECT_EQ(json_text(*nodes[wrapper].get("name")), std::string("\"") + names[k] + " parent\"");
    EXPECT_EQ(json_text(*nodes[wrapper].get("children")), "[0]");
    // Rounding in the composed rotation stays far below the test's tolerance.
    const JsonArray& m = *nodes[wrapper].get("matrix")->if_array();
    // json_object parses an object and not a bare array, so the expected matrix is wrapped in a
    // member "m" and taken out again.
    const JsonArray expect = *json_object(R"({"m":)" + matrix + "}").get("m")->if_array();
    ASSERT_EQ(m.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(*m[i].if_number(), *expect[i].if_number(), 1e-12) << i;
  }
  // The part's node keeps its own translation, since the holder's placement is carried by the
  // parent alone. A's (1,0,0) is turned to y, doubled to (0,2,0) and moved by (1,2,3), so it
  // stands at (1,4,3) as it did in the model.
  EXPECT_EQ(json_text((*parts)[0].document.root.get("nodes")->if_array()->at(0)),
            R"({"name":"A","mesh":0,"translation":[1,0,0]})");
  EXPECT_EQ(json_text(*(*parts)[2].document.root.get("nodes")->if_array()->at(0).get("children")), "[1]");

  // With reset_transform the part's root loses its own placement and gets no parent node, so it
  // stands at the origin. The four keys are removed rather than set to neutral values; glTF reads
  // their absence as the identity.
  auto reset = split_gltf_parts(testing::held_parts(), {.reset_transform = true});
  ASSERT_TRUE(reset.ok());
  for (const ModelPart& part : *reset) {
    EXPECT_EQ(scenes_text(part.document), R"([{"nodes":[0]}])") << part.name;
    const JsonValue& top = part.document.root.get("nodes")->if_array()->at(0);
    for (const char* key : {"matrix", "translation", "rotation", "scale"})
      EXPECT_FALSE(top.get(key)) << part.name << key;
  }
  // The child of a reset part keeps its own placement.
  EXPECT_EQ(json_text(*(*reset)[2].document.root.get("nodes")->if_array()->at(1).get("translation")), "[0,0,2]");

  // When the holder has no placement to pass on, no parent node is added. The scene then names the
  // part's root directly, and no node name contains "parent".
  auto unplaced = split_gltf_parts(testing::held_parts(false), {});
  ASSERT_TRUE(unplaced.ok());
  for (const ModelPart& part : *unplaced) {
    EXPECT_EQ(scenes_text(part.document), R"([{"nodes":[0]}])") << part.name;
    EXPECT_EQ(nodes_text(part.document).find("parent"), std::string::npos);
  }
}

// Body's skin names joints that belong to another part, Rig. The split copies those joints into
// Body's document, because a skin without its joints could not be posed. Rig's own part in turn
// has no use for the skin, as nothing in it is skinned.
TEST(GltfSplit, SkinnedPartKeepsItsSkeleton) {
  // Both settings have to give the same result: Body has no placement of its own to reset, and the
  // skeleton's placement must survive because the skin depends on it. Rig's matrix moves by
  // (0,1,0), so Bone at 0.5 stands at height 1.5 and Tip at 2.5.
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset);
    auto parts = split_gltf_parts(testing::skinned_elsewhere(), {.reset_transform = reset});
    ASSERT_TRUE(parts.ok()) << parts.error();
    ASSERT_EQ(parts->size(), 3u);
    const GltfDocument& body = (*parts)[0].document;
    // Body, Bone, Tip, and the parent node carrying Rig's placement to the skeleton.
    EXPECT_EQ(
        nodes_text(body),
        R"([{"name":"Body","mesh":0,"skin":0},{"name":"Bone","translation":[0,0.5,0],"children":[2]},)"
        R"({"name":"Tip","translation":[0,1,0]},{"name":"Bone parent","matrix":[1,0,0,0,0,1,0,0,0,0,1,0,0,1,0,1],"children":[1]}])");
    // The skeleton is not under Body, so the scene needs two roots: Body and the parent node above
    // Bone.
    EXPECT_EQ(scenes_text(body), R"([{"nodes":[0,3]}])");
    // Joints and skeleton are rewritten to the part's node numbers. The inverse bind matrices are
    // the last of the six accessors.
    EXPECT_EQ(json_text(*body.root.get("skins")), R"([{"joints":[1,2],"skeleton":1,"inverseBindMatrices":5}])");
    EXPECT_EQ(body.accessors.size(), 6u);

    const GltfDocument& rig = (*parts)[1].document;
    // Lists left without entries are removed altogether instead of staying as empty arrays.
    EXPECT_FALSE(rig.root.get("skins"));
    EXPECT_FALSE(rig.root.get("meshes"));
    EXPECT_TRUE(rig.accessors.empty());
    EXPECT_TRUE(rig.images.empty());
  }
}

TEST(GltfSplit, AnimationsFollowTheirNodes) {
  auto parts = split_gltf_parts(testing::animated_parts(), {});
  ASSERT_TRUE(parts.ok()) << parts.error();
  ASSERT_EQ(parts->size(), 3u);
  const GltfDocument& spinner = (*parts)[0].document;
  // A channel goes with the part that holds its target node, and the target is renumbered to that
  // part's node 0. Samplers no kept channel uses are dropped and the rest count from 0; their
  // input and output follow the mesh's three accessors as 3 and 4.
  EXPECT_EQ(json_text(*spinner.root.get("animations")),
            R"([{"name":"move","channels":[{"sampler":0,"target":{"node":0,"path":"rotation"}}],)"
            R"("samplers":[{"input":3,"output":4}]}])");
  ASSERT_EQ(spinner.accessors.size(), 5u);
  // Two rotation keys of four components each make eight values.
  EXPECT_EQ(read_accessor_f64(spinner.accessors[4]).size(), 8u);
  EXPECT_EQ(json_text(*(*parts)[1].document.root.get("animations")),
            R"([{"name":"move","channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}],)"
            R"("samplers":[{"input":3,"output":4}]}])");
  // An animation with no channel left goes, and the member with it once it is the last.
  EXPECT_FALSE((*parts)[2].document.root.get("animations"));

  auto dropped = split_gltf_parts(testing::animated_parts(), {.drop_animations = true});
  ASSERT_TRUE(dropped.ok());
  for (const ModelPart& part : *dropped) {
    EXPECT_FALSE(part.document.root.get("animations")) << part.name;
    // Dropping the animations also lets go of the sampler's two accessors, leaving the mesh's
    // three.
    EXPECT_EQ(part.document.accessors.size(), 3u) << part.name;
  }
}

TEST(GltfSplit, DroppedCamerasAndLights) {
  const GltfDocument model = testing::document_of(
      R"({"extensionsUsed":["KHR_lights_punctual"],"nodes":[{"name":"a","camera":0},)"
      R"({"name":"b","extensions":{"KHR_lights_punctual":{"light":0}}}],"cameras":[{"type":"perspective"}],)"
      R"("extensions":{"KHR_lights_punctual":{"lights":[{"type":"point"}]}}})");
  auto kept = split_gltf_parts(model, {});
  ASSERT_TRUE(kept.ok());
  // The camera stays with the node that uses it and the light list goes, along with the name in
  // "extensionsUsed". The root's "extensions" stays behind as an empty object. Since the text is
  // compared whole, the order of members counts too: the new "scenes" and "scene" come last.
  EXPECT_EQ(json_text((*kept)[0].document.root),
            R"({"nodes":[{"name":"a","camera":0}],"cameras":[{"type":"perspective"}],)"
            R"("extensions":{},"scenes":[{"nodes":[0]}],"scene":0})");
  EXPECT_EQ(
      json_text((*kept)[1].document.root),
      R"({"extensionsUsed":["KHR_lights_punctual"],"nodes":[{"name":"b","extensions":{"KHR_lights_punctual":{"light":0}}}],)"
      R"("extensions":{"KHR_lights_punctual":{"lights":[{"type":"point"}]}},"scenes":[{"nodes":[0]}],"scene":0})");
  // Dropping clears both the reference on the node and the list at the root, so each part is left
  // with a bare named node. Here the emptied "extensions" objects go as well.
  auto dropped = split_gltf_parts(model, {.drop_cameras = true, .drop_lights = true});
  ASSERT_TRUE(dropped.ok());
  for (const ModelPart& part : *dropped) {
    EXPECT_EQ(json_text(part.document.root),
              "{\"nodes\":[{\"name\":\"" + part.name + R"("}],"scenes":[{"nodes":[0]}],"scene":0})");
  }
}

// Names are not made unique, so a caller cannot use them as keys. The fallback number counts from
// 0, which makes the third part "part 2".
TEST(GltfSplit, TwoPartsMayShareAName) {
  auto parts = split_gltf_parts(testing::document_of(R"({"nodes":[{"name":"x"},{"name":"x"},{}]})"), {});
  ASSERT_TRUE(parts.ok());
  ASSERT_EQ(parts->size(), 3u);
  EXPECT_EQ((*parts)[0].name, "x");
  EXPECT_EQ((*parts)[1].name, "x");
  EXPECT_EQ((*parts)[2].name, "part 2");
}

TEST(GltfSplit, AncestorsComposeOutermostFirst) {
  // "deep" hangs under "mid" (moved along x), under "outer" (turned a quarter about z).
  const GltfDocument model = testing::document_of(
      R"({"scenes":[{"nodes":[0,1]}],"nodes":[{"name":"a"},{"name":"deep"},{"name":"mid","translation":[1,0,0],"children":[1]},)"
      R"({"name":"outer","rotation":[0,0,0.7071067811865476,0.7071067811865476],"children":[2]}]})");
  // The scene names "deep" directly, although "mid" and "outer" lie above it. Those two are in no
  // scene and still count towards where the part stands.
  auto parts = split_gltf_parts(model, {});
  ASSERT_TRUE(parts.ok()) << parts.error();
  const JsonArray& nodes = *(*parts)[1].document.root.get("nodes")->if_array();
  // Both ancestors are folded into one parent node instead of being copied one by one.
  ASSERT_EQ(nodes.size(), 2u);
  const JsonArray& m = *nodes[1].get("matrix")->if_array();
  // The last column shows the order: mid's move (1,0,0) is turned by outer to (0,1,0). Composed
  // the other way round it would stay (1,0,0).
  const double expect[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};
  for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(*m[i].if_number(), expect[i], 1e-12) << i;
}

}  // namespace
}  // namespace vantolin::core
