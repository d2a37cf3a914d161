/*
 * Each test builds a small scene as JSON text, runs it through split_scene or scene_parts, and
 * compares the resulting scene.json members and file names as exact text. The expected strings
 * therefore fix member order and number format as well as values. Between them the tests cover how
 * the parts are chosen, which assets follow a part, how files are renamed when folders are
 * flattened, and how a part's first node takes over its lost parent's transform. The last test
 * loads a finished part again to show that its references still resolve.
 */
#include "vantolin-core/model/scene/split_scene.h"

#include <gtest/gtest.h>

#include "vantolin-core/model/scene/bundle.h"
#include "vantolin-core/common/json/json_writer.h"
#include "vantolin-core/tests/scene_bundle_fixture.h"
#include "vantolin-core/tests/scene_saved_fixture.h"

namespace vantolin::core {
namespace {

using testing::saved_bundle;
using testing::scene_of;

// A null pointer becomes the text "absent", so a test can compare a missing key like any other
// value.
std::string json(const JsonValue* v) { return v ? json_to_string_preserving(*v, nullptr) : "absent"; }
std::string member(const JsonObject& o, std::string_view key) { return json(o.get(key)); }
std::vector<std::string> keys(const SceneFiles& files) {
  std::vector<std::string> out;
  for (const auto& [k, v] : files) out.push_back(k);
  return out;
}

// A packed scene: one root empty at x 10 with three children.
const char* kPacked = R"({"manifestVersion":9,"sceneName":"pack","ambient":{"k":1},"extensions":{"e":1},"skipped":["x"],
  "assets":{"meshes":[{"id":"a","file":"m/box.qesh","material":"ma"},{"id":"b","file":"n/box.qesh","materials":["mb"]},
                      {"id":"unused","file":"u.qesh"}],
    "materials":[{"id":"ma","textureSlots":[{"kind":"diffuse","texture":"ta"}]},{"id":"mb"},{"id":"mc"}],
    "textures":[{"id":"ta","path":"t/a.zorb","embedded":true},{"id":"gobo","path":"g.zorb","embedded":true},
                {"id":"shared","path":"s.zorb"}]},
  "nodes":[{"i":0,"n":"pack","type":"empty","t":[10,0,0]},
           {"i":1,"n":"left","type":"mesh","mesh":"a","p":0,"t":[1,0,0],"boundsAabb":{"min":[10,0,0],"max":[12,1,1]}},
           {"i":2,"type":"empty","p":0},
           {"i":3,"n":"twin","type":"mesh","mesh":"b","p":2,"mats":["mc"]},
           {"i":4,"n":"lamp","type":"light","p":0,"light":{"gobo":{"texture":"gobo"}}},
           {"i":5,"n":"twin2","type":"mesh","mesh":"a","p":2}]})";

// The bundle holds every file that kPacked names except s.zorb, whose texture is not marked
// embedded and is used by no node.
SavedBundle packed() {
  return saved_bundle("pack", kPacked,
                      {{"m/box.qesh", "A"}, {"n/box.qesh", "B"}, {"u.qesh", "U"}, {"t/a.zorb", "TA"}, {"g.zorb", "G"}});
}

TEST(SplitScene, PartsOfTheScene) {
  auto parts = scene_parts(packed());
  ASSERT_TRUE(parts.ok()) << parts.error();
  // The number in a ScenePart is the node's index in the scene, so the lamp is 4: nodes 3 and 5
  // hang below node 2 and are no parts of their own. The unnamed node 2 is given a name.
  EXPECT_EQ(parts.value(), (std::vector<ScenePart>{{1, "left"}, {2, "part 2"}, {4, "lamp"}}));

  // Two roots are two parts, the same name twice stays.
  auto two = scene_parts(saved_bundle("s", R"({"manifestVersion":9,"nodes":[{"n":"a"},{"n":"a"}]})"));
  EXPECT_EQ(two.value(), (std::vector<ScenePart>{{0, "a"}, {1, "a"}}));

  // All three scenes have a single root. In the first the root draws a mesh itself, so it is not
  // opened into its two children. In the second it has only one child. In the third the lone child
  // has three children, but the search for parts does not go down to them.
  const char* one_part[] = {
      R"({"manifestVersion":9,"assets":{"meshes":[{"id":"m","file":"m.qesh"}]},"nodes":[{"mesh":"m"},{"p":0},{"p":0}]})",
      R"({"manifestVersion":9,"nodes":[{},{"p":0}]})",
      R"({"manifestVersion":9,"nodes":[{},{"p":0},{"p":1},{"p":1},{"p":1}]})",
  };
  for (const char* scene : one_part) {
    EXPECT_EQ(split_scene(saved_bundle("s", scene), {}).error(), "The scene has only one part: nothing to split.")
        << scene;
  }
  EXPECT_EQ(split_scene(SavedBundle{"s", {}}, {}).error(), "s: no scene.json");
}

TEST(SplitScene, EachPartCarriesWhatItUses) {
  auto split = split_scene(packed(), {});
  ASSERT_TRUE(split.ok()) << split.error();
  // This must stop the test on a mismatch, because parts 0 to 2 are indexed below.
  ASSERT_EQ(split.value().parts.size(), 3u);

  const SavedBundle& left = split.value().parts[0];
  EXPECT_EQ(left.name, "left");
  // Folders are dropped: m/box.qesh becomes box.qesh and t/a.zorb becomes a.zorb.
  EXPECT_EQ(keys(left.files), (std::vector<std::string>{"a.zorb", "box.qesh", "scene.json"}));
  const JsonObject l = scene_of(left.files);
  // The node loses its parent, so the root's x 10 is added to its own 1 and gives 11, and "p"
  // disappears. The box is already in world space, 10 to 12 around x 11, so it must not move.
  EXPECT_EQ(member(l, "nodes"), R"([{"i":0,"n":"left","type":"mesh","mesh":"a","t":[11,0,0],)"
                                R"("boundsAabb":{"min":[10,0,0],"max":[12,1,1]}}])");
  EXPECT_EQ(member(l, "roots"), "[0]");
  EXPECT_EQ(member(l, "sceneName"), R"("left")");
  EXPECT_EQ(member(l, "ambient"), R"({"k":1})");
  EXPECT_EQ(member(l, "extensions"), R"({"e":1})");
  // Scene-wide settings such as ambient are copied into the part, but the list of skipped items is
  // not.
  EXPECT_EQ(member(l, "skipped"), "absent");
  EXPECT_EQ(member(*l.get("assets")->if_object(), "meshes"), R"([{"id":"a","file":"box.qesh","material":"ma"}])");
  // The texture is reached through a chain: the node names mesh a, the mesh names material ma, and
  // the material's slot names ta.
  EXPECT_EQ(member(*l.get("assets")->if_object(), "textures"), R"([{"id":"ta","path":"a.zorb","embedded":true}])");

  // Two files named box.qesh from different folders; mesh a used twice is stored once.
  const SavedBundle& twins = split.value().parts[1];
  // Names are given in asset order, not node order: mesh a is listed first and keeps box.qesh,
  // although the node using mesh b comes first.
  EXPECT_EQ(keys(twins.files), (std::vector<std::string>{"a.zorb", "box.qesh", "box_2.qesh", "scene.json"}));
  const JsonObject t = scene_of(twins.files);
  // Nodes 2, 3 and 5 are renumbered 0, 1 and 2, and the parent index 2 becomes 0 with them. Only
  // the head takes the root's offset; the children stay relative to it.
  EXPECT_EQ(member(t, "nodes"), R"([{"i":0,"type":"empty","t":[10,0,0]},{"i":1,"n":"twin","type":"mesh","mesh":"b",)"
                                R"("p":0,"mats":["mc"]},{"i":2,"n":"twin2","type":"mesh","mesh":"a","p":0}])");
  EXPECT_EQ(member(*t.get("assets")->if_object(), "meshes"),
            R"([{"id":"a","file":"box.qesh","material":"ma"},{"id":"b","file":"box_2.qesh","materials":["mb"]}])");
  // The three materials arrive by different routes: ma and mb from the meshes, mc from the node's
  // own "mats". Here mb stays although the node using mesh b has "mats".
  EXPECT_EQ(member(*t.get("assets")->if_object(), "materials"),
            R"([{"id":"ma","textureSlots":[{"kind":"diffuse","texture":"ta"}]},{"id":"mb"},{"id":"mc"}])");

  // The gobo's texture stays with the light.
  const JsonObject lamp = scene_of(split.value().parts[2].files);
  EXPECT_EQ(member(*lamp.get("assets")->if_object(), "textures"), R"([{"id":"gobo","path":"g.zorb","embedded":true}])");

  // Dropping lights leaves the lamp part without nodes.
  SceneSplitOptions drop;
  drop.drop_lights = true;
  // The part itself remains, so the indices of the parts do not shift when lights are dropped.
  EXPECT_EQ(member(scene_of(split_scene(packed(), drop).value().parts[2].files), "nodes"), "[]");
}

// A part whose mesh file lies outside the bundle has no such mesh: its scene.json names no file outside.
TEST(SplitScene, FilesOutsideTheBundleAreInNoPart) {
  const char* scene = R"({"manifestVersion":9,"assets":{"meshes":[{"id":"m","file":"../../escape.qesh"},
    {"id":"k","file":"k.qesh"}]},"nodes":[{"n":"out","type":"mesh","mesh":"m"},{"n":"in","type":"mesh","mesh":"k"}]})";
  auto split = split_scene(saved_bundle("s", scene, {{"k.qesh", "K"}}), {});
  ASSERT_TRUE(split.ok()) << split.error();
  ASSERT_EQ(split.value().parts.size(), 2u);
  const JsonObject out = scene_of(split.value().parts[0].files);
  EXPECT_EQ(keys(split.value().parts[0].files), std::vector<std::string>{"scene.json"});
  EXPECT_EQ(member(*out.get("assets")->if_object(), "meshes"), "[]");
  // The node survives without its "mesh" key, so no reference to a removed asset is left behind.
  EXPECT_EQ(member(out, "nodes"), R"([{"n":"out","type":"mesh"}])");
  EXPECT_EQ(member(*scene_of(split.value().parts[1].files).get("assets")->if_object(), "meshes"),
            R"([{"id":"k","file":"k.qesh"}])");
}

// Nor does a part name a file that was not read: its entry and the references to it go, and the
// split says so.
TEST(SplitScene, FilesNotReadAreInNoPart) {
  const char* scene = R"({"manifestVersion":9,"assets":{"meshes":[{"id":"m","file":"gone.qesh"},
    {"id":"k","file":"k.qesh"}],"textures":[{"id":"t","path":"t.zorb","embedded":true}]},
    "nodes":[{"n":"out","type":"mesh","mesh":"m","particle":{"texture":"t"}},{"n":"in","type":"mesh","mesh":"k"}]})";
  auto split = split_scene(saved_bundle("s", scene, {{"k.qesh", "K"}}), {});
  ASSERT_TRUE(split.ok()) << split.error();
  // The list belongs to the whole split, and each message starts with the name of the source
  // bundle.
  EXPECT_EQ(split.value().left_out, (std::vector<std::string>{"s: mesh gone.qesh was not read, so it is left out",
                                                              "s: texture t.zorb was not read, so it is left out"}));
  ASSERT_EQ(split.value().parts.size(), 2u);
  const SceneFiles& out = split.value().parts[0].files;
  EXPECT_EQ(keys(out), std::vector<std::string>{"scene.json"});
  EXPECT_EQ(member(*scene_of(out).get("assets")->if_object(), "meshes"), "[]");
  EXPECT_EQ(member(*scene_of(out).get("assets")->if_object(), "textures"), "[]");
  // Only the texture reference inside "particle" is removed; the emptied object stays.
  EXPECT_EQ(member(scene_of(out), "nodes"), R"([{"n":"out","type":"mesh","particle":{}}])");
  EXPECT_EQ(keys(split.value().parts[1].files), (std::vector<std::string>{"k.qesh", "scene.json"}));
  // The unread s.zorb of kPacked is not reported here.
  EXPECT_TRUE(split_scene(packed(), {}).value().left_out.empty());
}

TEST(SplitScene, ResetTransformMovesBoxesBack) {
  SceneSplitOptions reset;
  reset.reset_transform = true;
  auto split = split_scene(packed(), reset);
  ASSERT_TRUE(split.ok()) << split.error();
  const JsonObject l = scene_of(split.value().parts[0].files);
  // The head sat at x 11; its box from 10 to 12 comes back to -1 to 1.
  EXPECT_EQ(member(l, "nodes"), R"([{"i":0,"n":"left","type":"mesh","mesh":"a",)"
                                R"("boundsAabb":{"min":[-1,0,0],"max":[1,1,1]}}])");

  // A box from 10 to 12 under a head at x 10.
  const char* scene =
      R"({"manifestVersion":9,"nodes":[{"n":"h","t":[10,0,0]},{"p":0,"boundsAabb":{"min":[10,0,0],"max":[12,1,1]}},{"n":"o"}]})";
  // The extra root "o" is needed: with "h" alone, a root with one child, there would be nothing to
  // split.
  auto moved = split_scene(saved_bundle("s", scene), reset);
  ASSERT_TRUE(moved.ok()) << moved.error();
  // The child's box moves with its head: 10 - 10 = 0 and 12 - 10 = 2.
  EXPECT_EQ(member(scene_of(moved.value().parts[0].files), "nodes"),
            R"([{"n":"h"},{"p":0,"boundsAabb":{"min":[0,0,0],"max":[2,1,1]}}])");
}

// The order of the inverse steps matters because the scale differs per axis. Halving x before
// turning back would give local x from 1 to 5 and y from -0.5 to 0.5, instead of the values
// expected below.
TEST(SplitScene, ResetUnderATurnedNonUniformHeadIsTheExactInverse) {
  // Head turned 90° about Z with scale (2, 1, 1): a world point p comes back to S⁻¹ R⁻¹ (p − t).
  const std::string scene = std::string(R"({"manifestVersion":9,"nodes":[{"n":"h","t":[5,0,0],"r":[0,0,)") +
                            "0.70710678118654752,0.70710678118654752" +
                            R"(],"s":[2,1,1]},{"p":0,"boundsAabb":{"min":[4,1,0],"max":[6,5,1]}},{"n":"o"}]})";
  SceneSplitOptions reset;
  reset.reset_transform = true;
  auto split = split_scene(saved_bundle("s", scene), reset);
  ASSERT_TRUE(split.ok()) << split.error();
  // The parsed scene is kept in a variable because aabb refers into it.
  const JsonObject part = scene_of(split.value().parts[0].files);
  const JsonObject& aabb = *part.get("nodes")->if_array()->at(1).get("boundsAabb")->if_object();
  const auto lo = read_three(aabb, "min");
  const auto hi = read_three(aabb, "max");
  // Reference: R⁻¹ turns (dx, dy) into (dy, -dx); then x is halved. The corners' x − 5 span
  // [-1, 1] and y [1, 5], so local x = y / 2 spans [0.5, 2.5] and local y = −(x − 5) spans [-1, 1].
  const std::array<double, 3> want_lo{0.5, -1, 0}, want_hi{2.5, 1, 1};
  // The quaternion's components are rounded decimals, so the turned corners are compared with a
  // tolerance and not as text.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(lo[i], want_lo[i], 1e-9);
    EXPECT_NEAR(hi[i], want_hi[i], 1e-9);
  }
}

// Without its folder the mesh file would take the name of the part's own scene.json, and one would
// overwrite the other. The scene keeps the name and the mesh becomes scene_2.json.
TEST(SplitScene, AMeshFileNamedSceneJsonSurvivesAndThePartLoadsClean) {
  // The mesh needs real content here, since the part is passed to the loader below.
  const std::string qesh = testing::text_of(testing::empty_qesh());
  const char* scene = R"({"manifestVersion":9,"assets":{"meshes":[{"id":"m","file":"meshes/scene.json"}]},
    "nodes":[{"n":"a","mesh":"m"},{"n":"b"}]})";
  SavedBundle bundle{"s", {}};
  bundle.files["scene.json"] = testing::bytes_of(scene);
  bundle.files["meshes/scene.json"] = testing::bytes_of(qesh);
  auto split = split_scene(bundle, {});
  ASSERT_TRUE(split.ok()) << split.error();
  const auto& files = split.value().parts[0].files;
  EXPECT_EQ(keys(files), (std::vector<std::string>{"scene.json", "scene_2.json"}));
  EXPECT_EQ(member(*scene_of(files).get("assets")->if_object(), "meshes"), R"([{"id":"m","file":"scene_2.json"}])");

  testing::MemoryBundleReader reader;
  reader.files = files;
  auto loaded = load_bundle(reader);
  // std::get throws if the variant holds another type, so the test stops here when loading fails.
  ASSERT_TRUE(std::holds_alternative<LoadedBundle>(loaded));
  EXPECT_TRUE(std::get<LoadedBundle>(loaded).warnings.empty());
  EXPECT_EQ(std::get<LoadedBundle>(loaded).meshes.size(), 1u);
}

}  // namespace
}  // namespace vantolin::core
