/*
 * Exercises the functions that read and edit a parsed scene.json: node parents and world
 * transforms, dropping cameras and lights, renaming references, leaving out files outside the
 * bundle, and choosing free names. Inputs are short JSON literals turned into objects by object_of
 * and nodes_of. Edited scenes are written back to text and compared whole, so a member that was
 * lost, added or moved shows up as well as a wrong value.
 */
#include "vantolin-core/model/scene/scene_json_ops.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/common/json/json_writer.h"

namespace vantolin::core {
namespace {

// The text must hold a JSON object at the top level. It is returned as a copy, so it outlives the
// local parse result.
JsonObject object_of(std::string_view text) {
  auto parsed = parse_json(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return *parsed.value().value.if_object();
}

// Wraps the list in a root object because scene_node_objects looks for the "nodes" member itself.
std::vector<JsonObject> nodes_of(std::string_view nodes_json) {
  return scene_node_objects(object_of(std::string("{\"nodes\":") + std::string(nodes_json) + "}"));
}

// The preserving writer keeps members in their stored order, which lets the tests compare exact
// strings.
std::string text_of(const std::vector<JsonObject>& nodes) {
  JsonArray a;
  for (const auto& n : nodes) a.emplace_back(n);
  return json_to_string_preserving(JsonValue(std::move(a)), nullptr);
}

TEST(SceneJson, RootsTable) {
  // A parent counts only if "p" is a whole number that is a position in the list. 0.5, -1, the
  // string "0" and 2 in a list of two all leave the node a root.
  struct Case {
    const char* nodes;
    std::vector<std::size_t> roots;
  } cases[] = {
      {R"([{},{"p":0}])", {0}},      {R"([{},{"p":0.5}])", {0, 1}},
      {R"([{},{"p":-1}])", {0, 1}},  {R"([{},{"p":2}])", {0, 1}},
      {R"([{},{"p":"0"}])", {0, 1}}, {R"([{"p":0},{"p":0}])", {}},  // a node naming itself is no root
      {R"([5,{"p":0}])", {0}},                                      // a non-object keeps its place
  };
  for (const auto& c : cases) {
    EXPECT_EQ(root_node_indices(nodes_of(c.nodes)), c.roots) << c.nodes;
  }
  // "nodes" of the wrong type reads as an empty list.
  EXPECT_TRUE(scene_node_objects(object_of(R"({"nodes":{}})")).empty());
}

TEST(SceneJson, WorldTransforms) {
  // A child under a parent scaled by 2 and moved by (0, 5, 0).
  auto world = world_transforms(nodes_of(R"([{"s":[2,2,2],"t":[0,5,0]},{"p":0,"t":[1,0,0]}])"));
  // The parent's scale applies before its translation: x = 1 * 2 + 0 and y = 0 * 2 + 5.
  EXPECT_EQ(world[1].translation, (std::array<double, 3>{2, 5, 0}));
  EXPECT_EQ(world[1].scale, (std::array<double, 3>{2, 2, 2}));

  // Short arrays and non-numbers keep the identity's parts.
  auto local = world_transforms(nodes_of(R"([{"r":[0,0,0],"s":[2,2],"t":[1,"x",3]},{"r":["a",0,0,"b"]}])"));
  // A short array is ignored as a whole, so "s":[2,2] gives 1, 1, 1 and not 2, 2, 1. In an array
  // of full length only the entry that is no number falls back, which is why the translation is 1,
  // 0, 3.
  EXPECT_EQ(local[0].rotation, (std::array<double, 4>{0, 0, 0, 1}));
  EXPECT_EQ(local[0].scale, (std::array<double, 3>{1, 1, 1}));
  EXPECT_EQ(local[0].translation, (std::array<double, 3>{1, 0, 3}));
  EXPECT_EQ(local[1].rotation, (std::array<double, 4>{0, 0, 0, 1}));

  // A node naming itself is only its local transform.
  auto self = world_transforms(nodes_of(R"([{"p":0,"t":[3,0,0]}])"));
  EXPECT_EQ(self[0].translation, (std::array<double, 3>{3, 0, 0}));

  // A two-node cycle stops after 256 levels: each node adds its own step 257 times.
  auto cycle = world_transforms(nodes_of(R"([{"p":1,"t":[1,0,0]},{"p":0,"t":[1,0,0]}])"));
  EXPECT_EQ(cycle[0].translation[0], 257);
  EXPECT_EQ(cycle[1].translation[0], 257);

  // 90° about Z turns the child's +X step into +Y.
  const double h = std::sqrt(0.5);
  auto turned = world_transforms(
      nodes_of("[{\"r\":[0,0," + std::to_string(h) + "," + std::to_string(h) + "]},{\"p\":0,\"t\":[1,0,0]}]"));
  // std::to_string writes six decimals, so the quaternion holds 0.707107 and the result is only
  // close to exact.
  EXPECT_NEAR(turned[1].translation[0], 0, 1e-6);
  EXPECT_NEAR(turned[1].translation[1], 1, 1e-6);
}

TEST(SceneJson, DeepChainIsComputedFromEachNodesOwnPosition) {
  // Node k's parent is k + 1, so the walk from node 0 is cut at 256 levels; node 100's
  // chain (199 levels) is whole and must not take the cut result of node 0's walk.
  std::string nodes = "[";
  for (int k = 0; k < 300; ++k) {
    if (k) nodes += ",";
    // The last node has no "p" and ends the chain. Parents stand after their children, so a single
    // pass from front to back would not find them computed.
    nodes += k < 299 ? "{\"p\":" + std::to_string(k + 1) + ",\"t\":[1,0,0]}" : "{\"t\":[1,0,0]}";
  }
  nodes += "]";
  auto world = world_transforms(nodes_of(nodes));
  // Its own step plus 256 ancestors; the uncut chain would give 300.
  EXPECT_EQ(world[0].translation[0], 257);
  // Node 100's own step plus 199 ancestors. Reusing what node 0's walk saw, nodes 100 to 256,
  // would give 157.
  EXPECT_EQ(world[100].translation[0], 200);
  EXPECT_EQ(world[299].translation[0], 1);
}

TEST(SceneJson, InverseTransformUndoesATurnedNonUniformHead) {
  NodeTransform t;
  // The squared length is 0.99, so the inverse must treat such a rotation the way apply_transform
  // does.
  t.rotation = {0.1, -0.3, 0.5, 0.8};  // deliberately not of unit length
  t.translation = {4, -2, 7};
  // Unequal scales make the order matter: the inverse has to undo the translation, then the
  // rotation, then the scale.
  t.scale = {2, 1, 0.5};
  const std::array<double, 3> p{1.5, -3, 0.25};
  const auto back = apply_inverse_transform(t, apply_transform(t, p));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], p[i], 1e-12);
}

TEST(SceneJson, DropCameraLightNodes) {
  // The light parents the mesh: it stays as an empty without "light".
  auto kept = drop_camera_light_nodes(
      nodes_of(R"([{"type":"empty","i":0},{"type":"light","p":0,"light":{"k":1},"i":1},{"type":"mesh","p":1,"i":2}])"),
      false, true);
  // Because the light keeps its place, the mesh's "p":1 still points at it and no index changes.
  EXPECT_EQ(text_of(kept), R"([{"type":"empty","i":0},{"type":"empty","p":0,"i":1},{"type":"mesh","p":1,"i":2}])");

  // A childless light goes; the mesh keeps its parent and moves up.
  auto dropped = drop_camera_light_nodes(
      nodes_of(R"([{"type":"empty","i":0},{"type":"light","p":0,"i":1},{"type":"mesh","p":0,"i":2}])"), false, true);
  // The mesh moves from position 2 to 1. Its "p" stays 0 because node 0 did not move.
  EXPECT_EQ(text_of(dropped), R"([{"type":"empty","i":0},{"type":"mesh","p":0,"i":1}])");

  // A flag with nothing to drop still renumbers: "p" -1 goes, "i" becomes the position.
  auto renumbered = drop_camera_light_nodes(nodes_of(R"([{"p":-1,"i":7},{"p":0,"i":3}])"), true, false);
  // The -1 named no parent, so removing it changes nothing in the tree.
  EXPECT_EQ(text_of(renumbered), R"([{"i":0},{"p":0,"i":1}])");

  // No flag: untouched.
  EXPECT_EQ(text_of(drop_camera_light_nodes(nodes_of(R"([{"p":-1,"i":7}])"), false, false)), R"([{"p":-1,"i":7}])");

  // A camera is dropped only with drop_cameras.
  EXPECT_EQ(drop_camera_light_nodes(nodes_of(R"([{"type":"camera"},{}])"), true, false).size(), 1u);
  // The second flag covers lights alone, so the camera stays.
  EXPECT_EQ(drop_camera_light_nodes(nodes_of(R"([{"type":"camera"},{}])"), false, true).size(), 2u);
}

TEST(SceneJson, RenameReferencesFollowsEveryPlace) {
  // Holds each place a reference can sit, along with entries that are no string or object (3 and
  // 7) and names the maps lack (b and u), all of which must come through unchanged.
  JsonObject root = object_of(R"({"assets":{"meshes":[{"id":"m","material":"a","materials":["a","b",3]}],
    "materials":[{"id":"a","textureSlots":[{"texture":"t"},{"texture":"u"},7]}]},
    "nodes":[{"mesh":"m","mat":"a","mats":["b","a"],"particle":{"texture":"t","mesh":"m"},
              "light":{"gobo":{"texture":"t"}}}],"other":{"mesh":"m"}})");
  const RenameMap meshes{{"m", "m_2"}};
  const RenameMap materials{{"a", "a_2"}};
  const RenameMap textures{{"t", "t_2"}};
  // Only references follow the maps. The assets' own "id" members keep their old values, so a
  // caller has to rename those itself, and the "mesh" under "other" is not treated as a reference.
  rename_references(root, &meshes, &materials, &textures);
  EXPECT_EQ(json_to_string_preserving(JsonValue(root), nullptr),
            R"({"assets":{"meshes":[{"id":"m","material":"a_2","materials":["a_2","b",3]}],)"
            R"("materials":[{"id":"a","textureSlots":[{"texture":"t_2"},{"texture":"u"},7]}]},)"
            R"("nodes":[{"mesh":"m_2","mat":"a_2","mats":["b","a_2"],"particle":{"texture":"t_2","mesh":"m_2"},)"
            R"("light":{"gobo":{"texture":"t_2"}}}],"other":{"mesh":"m"}})");
}

// Every way a path can leave the folder takes its entry out, with the references to it; a file
// inside, a shared texture (named from the assets root) and an id another entry still holds stay.
TEST(SceneJson, FilesOutsideTheBundleAreLeftOutWithTheirReferences) {
  // The meshes leave by climbing up, by an absolute path, by a drive letter and by a backslash.
  // "d/../../c.qesh" starts inside but ends one level above the folder.
  JsonObject root =
      object_of(R"({"assets":{"meshes":[{"id":"a","file":"../../escape.qesh"},{"id":"b","file":"/abs.qesh"},
      {"id":"c","file":"d/../../c.qesh"},{"id":"e","file":"c:/e.qesh"},{"id":"f","file":"..\\f.qesh"},
      {"id":"k","file":"m/k.qesh"},{"id":"twice","file":"../t.qesh"},{"id":"twice","file":"t.qesh"}],
    "materials":[{"id":"wood","textureSlots":[{"kind":"diffuse","texture":"t"},{"kind":"normal","texture":"n"}]}],
    "textures":[{"id":"t","path":"../t.zorb","embedded":true},{"id":"n","path":"n.zorb","embedded":true},
                {"id":"s","path":"../shared/s.zorb"}]},
    "nodes":[{"n":"a","type":"mesh","mesh":"a","mat":"wood"},{"n":"k","mesh":"k","particle":{"mesh":"b","texture":"t"}},
             {"n":"lamp","type":"light","light":{"gobo":{"texture":"t"}}},{"n":"twice","mesh":"twice"}]})");
  std::vector<std::string> left;
  // The call edits root in place and returns what it removed, meshes before textures and each in
  // list order.
  for (const LeftOutFile& f : leave_out_outside_files(root)) left.push_back(f.kind + " " + f.id + " " + f.path);
  EXPECT_EQ(left, (std::vector<std::string>{"mesh a ../../escape.qesh", "mesh b /abs.qesh", "mesh c d/../../c.qesh",
                                            "mesh e c:/e.qesh", "mesh f ..\\f.qesh", "mesh twice ../t.qesh",
                                            "texture t ../t.zorb"}));
  // Node "a" loses "mesh" but keeps its material, and the slot that used t goes as a whole.
  // Particle and gobo objects stay, though empty. "twice" remains referenced because its second
  // entry is inside the folder. Texture s has no "embedded" flag, so its path is not held to the
  // bundle folder.
  EXPECT_EQ(json_to_string_preserving(JsonValue(root), nullptr),
            R"({"assets":{"meshes":[{"id":"k","file":"m/k.qesh"},{"id":"twice","file":"t.qesh"}],)"
            R"("materials":[{"id":"wood","textureSlots":[{"kind":"normal","texture":"n"}]}],)"
            R"("textures":[{"id":"n","path":"n.zorb","embedded":true},{"id":"s","path":"../shared/s.zorb"}]},)"
            R"("nodes":[{"n":"a","type":"mesh","mat":"wood"},{"n":"k","mesh":"k","particle":{}},)"
            R"({"n":"lamp","type":"light","light":{"gobo":{}}},{"n":"twice","mesh":"twice"}]})");

  // With nothing to leave out, the scene must come back with exactly the same text.
  JsonObject inside = object_of(R"({"assets":{"meshes":[{"id":"k","file":"k.qesh"}]},"nodes":[{"mesh":"k"}]})");
  const std::string before = json_to_string_preserving(JsonValue(inside), nullptr);
  EXPECT_TRUE(leave_out_outside_files(inside).empty());
  EXPECT_EQ(json_to_string_preserving(JsonValue(inside), nullptr), before);
}

TEST(SceneJson, UniqueNames) {
  // The suffix goes before the last dot and counts up from 2 until a name is free. A leading dot
  // starts no extension, so ".hidden" gets its suffix at the end.
  struct Case {
    const char* name;
    std::vector<std::string> taken;
    const char* expected;
  } cases[] = {
      {"wood.zorb", {}, "wood.zorb"},
      {"wood.zorb", {"wood.zorb"}, "wood_2.zorb"},
      {"wood.zorb", {"wood.zorb", "wood_2.zorb"}, "wood_3.zorb"},
      {"a.b.c", {"a.b.c"}, "a.b_2.c"},
      {".hidden", {".hidden"}, ".hidden_2"},
      {"noext", {"noext"}, "noext_2"},
  };
  for (const auto& c : cases) {
    SceneFiles files;
    for (const auto& t : c.taken) files[t] = {};
    // unique_suffixed_name is handed the test for "taken", so one routine serves file names, file
    // contents and ids.
    EXPECT_EQ(unique_suffixed_name(c.name, file_name_taken(files)), c.expected) << c.name;
  }
  const SceneFiles files{{"a.qesh", {1}}};
  // The same name with the same bytes counts as free, so an identical file can share its entry;
  // different bytes force a new name.
  EXPECT_EQ(unique_suffixed_name("a.qesh", name_taken_by_other_bytes(files, {1})), "a.qesh");
  EXPECT_EQ(unique_suffixed_name("a.qesh", name_taken_by_other_bytes(files, {2})), "a_2.qesh");
  const std::vector<JsonObject> objects{object_of(R"({"id":"oak"})")};
  EXPECT_EQ(unique_suffixed_name("oak", id_taken(objects)), "oak_2");

  // Both slash directions separate folders. An empty path, "." and ".." name no file, so "file"
  // stands in.
  for (auto [path, base] : std::vector<std::pair<const char*, const char*>>{
           {"m/a.qesh", "a.qesh"}, {"m\\b.qesh", "b.qesh"}, {"", "file"}, {"m/.", "file"}, {"..", "file"}}) {
    EXPECT_EQ(carried_base_name(path), base) << path;
  }
}

TEST(SceneJson, AssetObjectsAndLists) {
  JsonObject root = object_of(R"({"assets":{"meshes":[{"id":"a"},3,{"id":"b"}],"textures":{}}})");
  // The 3 is skipped here, whereas the node list keeps a place for a non-object: nodes refer to
  // each other by position, assets by id.
  EXPECT_EQ(asset_objects(root, "meshes").size(), 2u);
  EXPECT_TRUE(asset_objects(root, "textures").empty());
  EXPECT_TRUE(asset_objects(object_of(R"({"assets":[]})"), "meshes").empty());
  EXPECT_EQ(string_list_member(object_of(R"({"m":["a",1,"b"]})"), "m"), (std::vector<std::string>{"a", "b"}));
  // Whole numbers are written without a decimal part.
  EXPECT_EQ(json_to_string_preserving(numbers_array({2, 5, 0}), nullptr), "[2,5,0]");
}

}  // namespace
}  // namespace vantolin::core
