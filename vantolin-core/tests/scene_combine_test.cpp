/*
 * Pins down what combining saved scenes produces: the merged manifest, the stored files and the
 * notes. The tests build bundles from JSON text and short byte strings, pass them to
 * combine_scenes, and compare pieces of the resulting scene.json as exact text, so key order
 * counts too. In the results an empty named after its bundle stands before each input's nodes, and
 * parent indices move to match. An id already taken by different content gets a suffix, and the
 * rename travels from textures through materials and meshes to nodes.
 */
#include "vantolin-core/model/scene/combine.h"

#include <gtest/gtest.h>

#include "vantolin-core/common/json/json_writer.h"
#include "vantolin-core/tests/scene_saved_fixture.h"

namespace vantolin::core {
namespace {

using testing::saved_bundle;
using testing::scene_of;
using testing::text_of;

// A missing key prints as absent, which keeps it apart from a key that holds JSON null.
std::string json(const JsonValue* v) { return v ? json_to_string_preserving(*v, nullptr) : "absent"; }
std::string member(const JsonObject& o, std::string_view key) { return json(o.get(key)); }
// This helper and the next follow the pointers unchecked, so the scene must have a nodes array and
// an assets object. Only the kind looked up inside assets may be missing.
std::string node(const JsonObject& scene, std::size_t k) { return json(&scene.get("nodes")->if_array()->at(k)); }
std::string assets(const JsonObject& scene, std::string_view kind) { return json(scene.get("assets")->get(kind)); }
std::vector<std::string> keys(const SceneFiles& files) {
  std::vector<std::string> out;
  for (const auto& [k, v] : files) out.push_back(k);
  return out;
}

// Two nodes: an empty holding a mesh node; the mesh spans X from lo to hi.
std::string crate_scene(double lo, double hi, std::string_view extra = "") {
  // std::to_string writes -1 as -1.000000, yet the expected scenes show -1: numbers are compared
  // as the combined scene prints them, not as they were typed here.
  const std::string b = "[" + std::to_string(lo) + ",0,0]";
  const std::string e = "[" + std::to_string(hi) + ",1,1]";
  // The extra text is spliced in between two members, so it must be empty or hold whole members,
  // each followed by a comma. The sky texture has no embedded flag, so a bundle needs no file for
  // it.
  return std::string(R"({"manifestVersion":9,"sceneName":"crate",)") + std::string(extra) +
         R"("assets":{"meshes":[{"id":"box","file":"meshes/box.qesh","material":"wood","bounds":{"min":)" + b +
         R"(,"max":)" + e +
         R"(}}],"materials":[{"id":"wood","textureSlots":[{"kind":"diffuse","texture":"wood"}]}],)"
         R"("textures":[{"id":"wood","path":"tex/wood.zorb","embedded":true},{"id":"sky","path":"sky.zorb"}]},)"
         R"("nodes":[{"i":0,"n":"top","type":"empty"},{"i":1,"n":"box","type":"mesh","mesh":"box","mat":"wood",)"
         R"("mats":["wood"],"p":0,"boundsAabb":{"min":)" +
         b + R"(,"max":)" + e + "}}]}";
}

TEST(CombineScenes, OneInputGetsARootEmpty) {
  auto crate = saved_bundle("crate", crate_scene(-1, 1, R"("extensions":{"x":1},"skipped":["a"],)"),
                            {{"meshes/box.qesh", "BOX"}, {"tex/wood.zorb", "WOOD"}});
  auto result = combine_scenes({crate}, {});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(result.value().notes.empty());
  // Folders are dropped from stored names, and the paths in the manifest follow: tex/wood.zorb
  // becomes wood.zorb.
  EXPECT_EQ(keys(result.value().files), (std::vector<std::string>{"box.qesh", "scene.json", "wood.zorb"}));
  const JsonObject scene = scene_of(result.value().files);
  EXPECT_EQ(node(scene, 0), R"({"i":0,"n":"crate","type":"empty"})");
  // A node that had no parent now hangs under the new empty, and its index rises by one; its
  // child's parent index rises from 0 to 1 in the same way.
  EXPECT_EQ(node(scene, 1), R"({"i":1,"n":"top","type":"empty","p":0})");
  EXPECT_EQ(member(scene, "roots"), "[0]");
  EXPECT_EQ(member(scene, "extensions"), R"({"x":1})");
  EXPECT_EQ(member(scene, "skipped"), R"(["a"])");
  EXPECT_EQ(assets(scene, "textures"),
            R"([{"id":"wood","path":"wood.zorb","embedded":true},{"id":"sky","path":"sky.zorb"}])");

  ScenePackOptions row;
  row.side_by_side = true;
  const JsonObject placed = scene_of(combine_scenes({crate}, row).value().files);
  // The box spans -1 to 1 in X, so a shift of 1 puts its low edge at 0. Even a lone input is
  // moved.
  EXPECT_EQ(node(placed, 0), R"({"i":0,"n":"crate","type":"empty","t":[1,0,0]})");
  // The shift goes on the root's "t" alone, but boundsAabb is in world space and has to be
  // rewritten: -1 to 1 becomes 0 to 2, with Y and Z untouched.
  EXPECT_EQ(member(*placed.get("nodes")->if_array()->at(2).if_object(), "boundsAabb"),
            R"({"min":[0,0,0],"max":[2,1,1]})");
}

TEST(CombineScenes, TheSameBundleTwiceSharesEverything) {
  auto crate = saved_bundle("crate", crate_scene(-1, 1), {{"meshes/box.qesh", "BOX"}, {"tex/wood.zorb", "WOOD"}});
  auto result = combine_scenes({crate, crate}, {});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(result.value().notes.empty());
  // One mesh, one texture and scene.json: the second copy adds no file.
  EXPECT_EQ(result.value().files.size(), 3u);
  const JsonObject scene = scene_of(result.value().files);
  // The first copy takes indices 0 to 2, its empty and two nodes, so the second empty is 3. The
  // second box's parent was 0 and is now 0 + 3 + 1 = 4.
  EXPECT_EQ(member(scene, "roots"), "[0,3]");
  EXPECT_EQ(node(scene, 5), R"({"i":5,"n":"box","type":"mesh","mesh":"box","mat":"wood","mats":["wood"],"p":4,)"
                            R"("boundsAabb":{"min":[-1,0,0],"max":[1,1,1]}})");
  EXPECT_EQ(scene.get("assets")->get("meshes")->if_array()->size(), 1u);
  EXPECT_EQ(member(scene, "skipped"), "absent");
}

TEST(CombineScenes, SideBySideWithAGap) {
  auto a = saved_bundle("a", crate_scene(-1, 1), {{"meshes/box.qesh", "A"}});
  auto b = saved_bundle("b", crate_scene(3, 7), {{"meshes/box.qesh", "B"}});
  // This input has neither a mesh nor a boundsAabb, so there is nothing to measure its width by.
  auto empty = saved_bundle("e", R"({"manifestVersion":9,"nodes":[{"n":"x"}]})");
  ScenePackOptions row;
  row.side_by_side = true;
  row.gap = 0.5;
  auto result = combine_scenes({a, empty, b}, row);
  ASSERT_TRUE(result.ok()) << result.error();
  const JsonObject scene = scene_of(result.value().files);
  EXPECT_EQ(node(scene, 0), R"({"i":0,"n":"a","type":"empty","t":[1,0,0]})");
  EXPECT_EQ(node(scene, 3), R"({"i":3,"n":"e","type":"empty"})");  // no box: not moved, no room taken
  // a fills 0 to 2 after its shift, and b, which spans 3 to 7, moves by 1 to start at 4. The room
  // between them is 2, half of b's width of 4, so the gap of 0.5 is not a plain distance.
  EXPECT_EQ(node(scene, 5), R"({"i":5,"n":"b","type":"empty","t":[1,0,0]})");
  EXPECT_EQ(member(*scene.get("nodes")->if_array()->at(7).if_object(), "boundsAabb"),
            R"({"min":[4,0,0],"max":[8,1,1]})");
  // Different bytes under the same id: the second mesh is renamed and its nodes follow.
  EXPECT_EQ(assets(scene, "meshes"),
            R"([{"id":"box","file":"box.qesh","material":"wood","bounds":{"min":[-1,0,0],"max":[1,1,1]}},)"
            R"({"id":"box_2","file":"box_2.qesh","material":"wood","bounds":{"min":[3,0,0],"max":[7,1,1]}}])");
  EXPECT_EQ(member(*scene.get("nodes")->if_array()->at(7).if_object(), "mesh"), R"("box_2")");
  // Left-out files are noted for each input, so the same texture path appears under both names.
  EXPECT_EQ(result.value().notes,
            (std::vector<std::string>{"a: texture tex/wood.zorb was not read, so it is left out",
                                      "b: texture tex/wood.zorb was not read, so it is left out",
                                      "b: mesh 'box' is another mesh in an earlier scene; it is 'box_2' here"}));
}

TEST(CombineScenes, ADifferentTextureIsRenamedAndEveryReferenceFollows) {
  auto a = saved_bundle("a", crate_scene(0, 1, R"("ambient":{"k":1},)"),
                        {{"meshes/box.qesh", "BOX"}, {"tex/wood.zorb", "WOOD"}});
  auto b = saved_bundle("b", crate_scene(0, 1, R"("ambient":{"k":2},"fog":1,)"),
                        {{"meshes/box.qesh", "BOX"}, {"tex/wood.zorb", "OTHER"}});
  auto result = combine_scenes({a, b}, {});
  ASSERT_TRUE(result.ok()) << result.error();
  // The order shows the chain: the texture's bytes differ, so it becomes wood_2; the material now
  // names wood_2 and so differs from the first; the mesh then names another material and is
  // renamed in turn. Resolving meshes before materials would miss that last step, since the mesh
  // bytes are equal.
  EXPECT_EQ(result.value().notes,
            (std::vector<std::string>{"b: its ambient differs; the combined scene has the first scene's",
                                      "b: its fog differs; the combined scene has the first scene's",
                                      "b: texture 'wood' is another texture in an earlier scene; it is 'wood_2' here",
                                      "b: material 'wood' is another material in an earlier scene; it is 'wood_2' here",
                                      "b: mesh 'box' is another mesh in an earlier scene; it is 'box_2' here"}));
  EXPECT_EQ(keys(result.value().files),
            (std::vector<std::string>{"box.qesh", "scene.json", "wood.zorb", "wood_2.zorb"}));
  EXPECT_EQ(text_of(result.value().files.at("wood_2.zorb")), "OTHER");
  const JsonObject scene = scene_of(result.value().files);
  EXPECT_EQ(member(scene, "ambient"), R"({"k":1})");
  // Only b has a fog. The first scene decides even when it lacks the key, so b's value is noted
  // and dropped.
  EXPECT_EQ(member(scene, "fog"), "absent");
  // The sky entries are identical in both inputs, so one is listed and no note is made.
  EXPECT_EQ(assets(scene, "textures"),
            R"([{"id":"wood","path":"wood.zorb","embedded":true},{"id":"sky","path":"sky.zorb"},)"
            R"({"id":"wood_2","path":"wood_2.zorb","embedded":true}])");
  EXPECT_EQ(assets(scene, "materials"), R"([{"id":"wood","textureSlots":[{"kind":"diffuse","texture":"wood"}]},)"
                                        R"({"id":"wood_2","textureSlots":[{"kind":"diffuse","texture":"wood_2"}]}])");
  // The mesh's bytes are the same, but it names another material: a new id, the file stored once.
  EXPECT_EQ(assets(scene, "meshes"),
            R"([{"id":"box","file":"box.qesh","material":"wood","bounds":{"min":[0,0,0],"max":[1,1,1]}},)"
            R"({"id":"box_2","file":"box.qesh","material":"wood_2","bounds":{"min":[0,0,0],"max":[1,1,1]}}])");
  // The mesh, the single material and the material list each hold an id of their own, and all
  // three must be rewritten together.
  EXPECT_EQ(node(scene, 5), R"({"i":5,"n":"box","type":"mesh","mesh":"box_2","mat":"wood_2","mats":["wood_2"],"p":4,)"
                            R"("boundsAabb":{"min":[0,0,0],"max":[1,1,1]}})");
}

TEST(CombineScenes, EqualBytesAreStoredOnceUnderTheFirstName) {
  // The path d/scene.json loses its folder like the others, which would put a texture under the
  // manifest's own name.
  const char* scene = R"({"manifestVersion":9,"assets":{"textures":[
    {"id":"x","path":"x.zorb","embedded":true},{"id":"y","path":"y.zorb","embedded":true},
    {"id":"z","path":"d/scene.json","embedded":true}]}})";
  auto result =
      combine_scenes({saved_bundle("a", scene, {{"x.zorb", "SAME"}, {"y.zorb", "SAME"}, {"d/scene.json", "Z"}})}, {});
  ASSERT_TRUE(result.ok()) << result.error();
  // y points at x's file but keeps its own id, so references to y still resolve. The manifest
  // holds scene.json, so the texture stored as Z takes scene_2.json.
  EXPECT_EQ(keys(result.value().files), (std::vector<std::string>{"scene.json", "scene_2.json", "x.zorb"}));
  EXPECT_EQ(assets(scene_of(result.value().files), "textures"),
            R"([{"id":"x","path":"x.zorb","embedded":true},{"id":"y","path":"x.zorb","embedded":true},)"
            R"({"id":"z","path":"scene_2.json","embedded":true}])");
}

// A mesh or texture whose file was not read is left out with the references to it, as a file
// outside its bundle is: kept, it would name a file the pack lacks, or the next scene's file that
// takes the same name.
TEST(CombineScenes, AnEntryWhoseFileWasNotReadIsLeftOut) {
  // The first bundle is given no files below, so its mesh and its embedded texture are unread. The
  // texture s is not marked embedded and stays listed without a file or a note.
  const char* box = R"({"manifestVersion":9,"assets":{"meshes":[{"id":"mesh","file":"mesh.qesh","material":"m"}],
    "materials":[{"id":"m","textureSlots":[{"kind":"diffuse","texture":"t"}]}],
    "textures":[{"id":"t","path":"t.zorb","embedded":true},{"id":"s","path":"shared.zorb"}]},
    "nodes":[{"n":"box","type":"mesh","mesh":"mesh"}]})";
  const char* other = R"({"manifestVersion":9,"assets":{"meshes":[{"id":"mesh","file":"mesh.qesh"}]},
    "nodes":[{"n":"other","type":"mesh","mesh":"mesh"}]})";
  auto result = combine_scenes({saved_bundle("a", box), saved_bundle("b", other, {{"mesh.qesh", "B"}})}, {});
  ASSERT_TRUE(result.ok()) << result.error();
  const std::vector<std::string> left{"a: mesh mesh.qesh was not read, so it is left out",
                                      "a: texture t.zorb was not read, so it is left out"};
  // Both lists hold the same lines here, because nothing was renamed and no scene setting
  // differed.
  EXPECT_EQ(result.value().notes, left);
  EXPECT_EQ(result.value().left_out, left);
  EXPECT_EQ(keys(result.value().files), (std::vector<std::string>{"mesh.qesh", "scene.json"}));
  EXPECT_EQ(text_of(result.value().files.at("mesh.qesh")), "B");
  const JsonObject scene = scene_of(result.value().files);
  // b's mesh keeps its id: a's is gone, so nothing else is named "mesh" or names its file.
  EXPECT_EQ(assets(scene, "meshes"), R"([{"id":"mesh","file":"mesh.qesh"}])");
  EXPECT_EQ(assets(scene, "textures"), R"([{"id":"s","path":"shared.zorb"}])");
  // The slot is removed whole instead of staying behind without a texture. The material remains
  // although the mesh that named it is gone.
  EXPECT_EQ(assets(scene, "materials"), R"([{"id":"m","textureSlots":[]}])");
  // The node stays, still of type mesh but without its mesh key. Deleting it would shift the
  // indices that later parents and roots rely on.
  EXPECT_EQ(member(scene, "nodes"), R"([{"n":"a","type":"empty"},{"n":"box","type":"mesh","p":0},)"
                                    R"({"n":"b","type":"empty"},{"n":"other","type":"mesh","mesh":"mesh","p":2}])");
}

// A file outside its bundle is never carried, and the packed scene names it nowhere: its entry and
// the references to it go, so a node of the first scene does not draw the second scene's "m".
TEST(CombineScenes, FilesOutsideTheirBundleAreLeftOut) {
  // One path climbs out with parent steps and the other is absolute; both must be refused. The
  // mesh k is ordinary, so the rest of the same bundle can be seen to survive.
  const char* sly =
      R"({"manifestVersion":9,"assets":{"meshes":[{"id":"m","file":"../../escape.qesh"},{"id":"k","file":"k.qesh"}],
    "materials":[{"id":"wood","textureSlots":[{"kind":"diffuse","texture":"t"}]}],
    "textures":[{"id":"t","path":"/etc/t.zorb","embedded":true}]},
    "nodes":[{"n":"hidden","type":"mesh","mesh":"m","mat":"wood"},{"n":"kept","type":"mesh","mesh":"k"}]})";
  const char* fine = R"({"manifestVersion":9,"assets":{"meshes":[{"id":"m","file":"m.qesh"}]},
    "nodes":[{"n":"real","type":"mesh","mesh":"m"}]})";
  auto result =
      combine_scenes({saved_bundle("a", sly, {{"k.qesh", "K"}}), saved_bundle("b", fine, {{"m.qesh", "M"}})}, {});
  ASSERT_TRUE(result.ok()) << result.error();
  // No bytes are supplied for these two paths either, yet the notes say outside and not unread:
  // where a path points is judged before whether its file was read.
  const std::vector<std::string> left{"a: mesh ../../escape.qesh lies outside its bundle, so it is left out",
                                      "a: texture /etc/t.zorb lies outside its bundle, so it is left out"};
  EXPECT_EQ(result.value().notes, left);
  EXPECT_EQ(result.value().left_out, left);
  EXPECT_EQ(keys(result.value().files), (std::vector<std::string>{"k.qesh", "m.qesh", "scene.json"}));
  const JsonObject scene = scene_of(result.value().files);
  // The refused entry does not reserve its id, so b's mesh is still m and needs no suffix.
  EXPECT_EQ(assets(scene, "meshes"), R"([{"id":"k","file":"k.qesh"},{"id":"m","file":"m.qesh"}])");
  EXPECT_EQ(assets(scene, "textures"), "[]");
  EXPECT_EQ(assets(scene, "materials"), R"([{"id":"wood","textureSlots":[]}])");
  EXPECT_EQ(member(scene, "nodes"), R"([{"n":"a","type":"empty"},{"n":"hidden","type":"mesh","mat":"wood","p":0},)"
                                    R"({"n":"kept","type":"mesh","mesh":"k","p":0},{"n":"b","type":"empty"},)"
                                    R"({"n":"real","type":"mesh","mesh":"m","p":3}])");
}

TEST(CombineScenes, NodesSkippedAndDroppedLights) {
  // lamp has no children and can go. holder is the parent of m, so it has to stay in the tree as a
  // plain empty without its light.
  const char* a = R"({"manifestVersion":9,"skipped":["s1"],"nodes":[{"n":"lamp","type":"light","light":{}},
    {"n":"holder","type":"light","light":{}},{"n":"m","p":1}]})";
  const char* b = R"({"manifestVersion":9,"skipped":[{"s":2}],"nodes":[{"n":"c","type":"camera"}]})";
  ScenePackOptions drop;
  drop.drop_lights = true;
  auto result = combine_scenes({saved_bundle("a", a), saved_bundle("b", b)}, drop);
  ASSERT_TRUE(result.ok()) << result.error();
  const JsonObject scene = scene_of(result.value().files);
  // No "i" in the inputs, so none on the root empties.
  EXPECT_EQ(member(scene, "nodes"), R"([{"n":"a","type":"empty"},{"n":"holder","type":"empty","p":0},{"n":"m","p":1},)"
                                    R"({"n":"b","type":"empty"},{"n":"c","type":"camera","p":3}])");
  EXPECT_EQ(member(scene, "roots"), "[0,3]");
  // The skipped lists are joined in input order, and their elements pass through as they are,
  // whether string or object.
  EXPECT_EQ(member(scene, "skipped"), R"(["s1",{"s":2}])");

  // An empty skipped list is not written out, so the result is the same as for an input without
  // the key.
  auto none = combine_scenes({saved_bundle("a", R"({"manifestVersion":9,"skipped":[]})")}, {});
  EXPECT_EQ(member(scene_of(none.value().files), "skipped"), "absent");
}

TEST(CombineScenes, Errors) {
  EXPECT_EQ(combine_scenes({}, {}).error(), "Nothing to combine.");
  SavedBundle lacking{"second", {}};
  // One unreadable input fails the whole call, even after a good one, and the error carries that
  // bundle's name.
  EXPECT_EQ(combine_scenes({saved_bundle("first", R"({"manifestVersion":9})"), lacking}, {}).error(),
            "second: no scene.json");
  // This text is valid JSON, so the refusal comes from its top level being an array.
  EXPECT_EQ(combine_scenes({saved_bundle("bad", "[]")}, {}).error(),
            "bad: scene.json must be a JSON object at the top level");
}

}  // namespace
}  // namespace vantolin::core
