// Tests of reading, checking and writing scene.json.
#include "vantolin-core/model/scene/manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantolin-core/common/json/json_writer.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core {
namespace {

// A failed parse is recorded with its text and message, and a default manifest is returned. The
// test goes on after that, so later checks may fail as well.
SceneManifest parse_ok(const std::string& text) {
  auto doc = read_manifest_text(text);
  EXPECT_TRUE(doc.ok()) << text << "\n" << (doc.ok() ? "" : doc.error());
  return doc.ok() ? doc->manifest : SceneManifest{};
}

// The reverse of `parse_ok`: a text that parses is the failure, and then the returned message is
// empty.
std::string parse_error(const std::string& text) {
  auto doc = read_manifest_text(text);
  EXPECT_FALSE(doc.ok()) << text;
  return doc.ok() ? "" : doc.error();
}

// `extra` is placed right behind the node list, so it has to start with its own comma.
std::string with_nodes(const std::string& nodes, const std::string& extra = "") {
  return R"({"manifestVersion":9,"nodes":[)" + nodes + "]" + extra + "}";
}

TEST(Manifest, VersionAloneIsAnEmptyUntitledScene) {
  SceneManifest m = parse_ok(R"({"manifestVersion":9})");
  // The version is the one member this text supplies, and the values below are the defaults for
  // the rest. Using a default must not cause a warning.
  EXPECT_EQ(m.version, 9u);
  EXPECT_EQ(m.scene_name, "untitled");
  EXPECT_EQ(m.export_unit, "scene");
  EXPECT_EQ(m.up_axis, "Z");
  EXPECT_EQ(m.forward_axis, "-Y");
  EXPECT_TRUE(m.meshes.empty() && m.materials.empty() && m.textures.empty() && m.nodes.empty());
  EXPECT_TRUE(m.warnings.empty());
  // Members without a default stay empty, so a caller can tell an absent one from one that was
  // given.
  EXPECT_FALSE(m.ambient);
  EXPECT_FALSE(m.generator);
}

TEST(Manifest, ErrorsStopTheParse) {
  const std::string older =
      "manifestVersion 8.5 is older than this build of Vantolin supports; re-export the scene from Blender (there is "
      "no in-place migration). Supported version: 9.";
  struct Case {
    std::string text;
    std::string error;
  };
  // Messages name the exact place, so several rows put a good entry before the bad one to check
  // the index. The last row has a fractional parent, 1.5, inside the range of its three nodes,
  // which is an error. A fractional parent beyond the range is just a warning, as the test of
  // parents and roots shows.
  const std::vector<Case> cases = {
      {"[1]", "scene.json must be a JSON object at the top level"},
      {"{", "scene.json is not valid JSON: "},
      {R"({"manifestVersion":"9"})",
       "scene.json has no numeric `manifestVersion` — this is not a Palvane scene manifest"},
      {R"({})", "scene.json has no numeric `manifestVersion` — this is not a Palvane scene manifest"},
      {R"({"manifestVersion":8.5})", older},
      {R"({"manifestVersion":10})",
       "manifestVersion 10 is newer than this build of Vantolin supports. Supported version: 9."},
      {R"({"manifestVersion":9,"assets":{"meshes":[3]}})", "assets.meshes[0] must be an object"},
      {R"({"manifestVersion":9,"assets":{"meshes":[{"id":"","file":"a.qesh"}]}})",
       "assets.meshes[0].id must be a non-empty string"},
      {R"({"manifestVersion":9,"assets":{"meshes":[{"id":"a","file":"a.qesh"},{"id":"b","file":7}]}})",
       "assets.meshes[1].file must be a non-empty string"},
      {R"({"manifestVersion":9,"assets":{"materials":[{"id":5}]}})",
       "assets.materials[0].id must be a non-empty string"},
      {R"({"manifestVersion":9,"assets":{"textures":[{"id":"t"}]}})",
       "assets.textures[0].path must be a non-empty string"},
      {R"({"manifestVersion":9,"assets":{"textures":[null]}})", "assets.textures[0] must be an object"},
      {with_nodes("{},[]"), "nodes[1] must be an object"},
      {with_nodes(R"({},{"n":"b","p":1.5},{})"), "nodes[1] (b): parent index 1.5 is not a whole number"},
  };
  for (const Case& c : cases) {
    const std::string error = parse_error(c.text);
    // An expected text ending in ": " is a prefix, because the JSON reader's own message follows
    // it. Other messages must match in full.
    if (c.error.ends_with(": ")) {
      EXPECT_TRUE(error.starts_with(c.error)) << error;
    } else {
      EXPECT_EQ(error, c.error) << c.text;
    }
  }
  // The version is compared as a number, so the spelling 9.0 is accepted.
  EXPECT_EQ(parse_ok(R"({"manifestVersion":9.0})").version, 9u);
}

TEST(Manifest, ReadsEveryMemberAndItsDefaults) {
  // Good and malformed members are mixed in one scene. An optional member of the wrong type is
  // left empty or at its default without stopping the parse: the text triCount, the two-number
  // specularColor and the text value of `embedded`.
  SceneManifest m = parse_ok(R"({"manifestVersion":9,"generator":"Palvane","generatorVersion":"1.2",
    "sceneName":"yard","upAxis":"Y","ambient":{"skyColor":[0.1,0.2,0.3],"groundColor":[0,0,1]},
    "assets":{
      "meshes":[{"id":"m","file":"m.qesh","kind":"skinned","vertexCount":12,"triCount":"x","hasUVs":true,
                 "bounds":{"min":[1,2,3],"max":[1,2]},"material":"a","materials":["a",3,"b"]}],
      "materials":[{"id":"a","color":[1,0.5,0.25],"specularColor":[1,2],"shininess":40,"cullMode":"none",
                    "vertexColorModulate":false,"textureSlots":[{"kind":"diffuse","texture":"t"},{"kind":1},
                    {"kind":"normal","texture":""}]},{"id":"b"}],
      "textures":[{"id":"t","path":"t.zorb","embedded":true},{"id":"u","path":"../u.zorb","embedded":"yes"}]},
    "nodes":[{"n":"root","type":"mesh","mesh":"m","t":[1,2],"r":[0,0,1,0],"s":[2,2,2],"visible":false}]})");
  EXPECT_EQ(m.generator, "Palvane");
  EXPECT_EQ(m.generator_version, "1.2");
  EXPECT_EQ(m.scene_name, "yard");
  EXPECT_EQ(m.up_axis, "Y");
  ASSERT_TRUE(m.ambient);
  EXPECT_EQ(m.ambient->sky_color, (Vec3{0.1, 0.2, 0.3}));
  ASSERT_EQ(m.meshes.size(), 1u);
  const ManifestMesh& mesh = m.meshes[0];
  EXPECT_EQ(mesh.kind, "skinned");
  EXPECT_EQ(mesh.vertex_count, 12);
  EXPECT_FALSE(mesh.tri_count);
  EXPECT_EQ(mesh.has_uvs, true);
  EXPECT_FALSE(mesh.has_vertex_colors);
  ASSERT_TRUE(mesh.bounds);
  EXPECT_EQ(mesh.bounds->min, (Vec3{1, 2, 3}));
  EXPECT_EQ(mesh.bounds->max, (Vec3{0, 0, 0}));  // a corner that is not a triple
  // The 3 in the list is no string and is left out without a warning.
  EXPECT_EQ(mesh.materials, (std::vector<std::string>{"a", "b"}));
  const ManifestMaterial& a = m.materials[0];
  EXPECT_EQ(a.color, (Vec3{1, 0.5, 0.25}));
  EXPECT_FALSE(a.specular_color);
  EXPECT_EQ(a.shininess, 40);
  EXPECT_EQ(a.cull_mode, "none");
  EXPECT_EQ(a.vertex_color_modulate, false);
  ASSERT_EQ(a.texture_slots.size(), 2u);
  // The last field is the slot's position in the file, not in this vector. Entry 1 of the file was
  // malformed and skipped, so the third slot sits at place 1 here and still reports 2.
  EXPECT_EQ(a.texture_slots[1], (TextureSlot{"normal", "", 2}));
  EXPECT_EQ(m.materials[1].index, 1u);
  EXPECT_TRUE(m.textures[0].embedded);
  EXPECT_FALSE(m.textures[1].embedded);
  const ManifestNode& node = m.nodes[0];
  EXPECT_EQ(node.name, "root");
  EXPECT_EQ(node.node_type, "mesh");
  EXPECT_EQ(node.translation, (Vec3{0, 0, 0}));  // two numbers are no triple
  EXPECT_EQ(node.rotation, (std::array<double, 4>{0, 0, 1, 0}));
  EXPECT_EQ(node.scale, (Vec3{2, 2, 2}));
  EXPECT_FALSE(node.visible);
  // An empty texture name does not make a slot malformed. The slot is kept, and its name is then
  // reported as unknown, after the warning about the skipped entry.
  EXPECT_EQ(m.warnings, (std::vector<std::string>{"assets.materials[0] ('a').textureSlots[1] is malformed; skipped",
                                                  "material 'a' slot 'normal' references unknown texture ''"}));
}

TEST(Manifest, NodeWarningsParentsAndRoots) {
  struct Case {
    std::string text;
    std::vector<std::optional<std::size_t>> parents;
    // Holds the roots derived from the parents, in ascending order, whatever the file declares.
    std::vector<std::size_t> roots;
    std::vector<std::string> warnings;
  };
  // A parent that is out of range or the node itself gives a warning and a root, while a negative
  // one gives a root quietly. Declared roots are compared without regard to order, so [2,0] agrees
  // with [0,2]. Entries that are not numbers are ignored, as the "x" in [0,"x",1] shows, and an
  // empty list counts as undeclared. Two nodes that parent each other cause no warning, and
  // neither is a root.
  const std::vector<Case> cases = {
      {with_nodes(R"({},{},{"p":3.5})"),
       {{}, {}, {}},
       {0, 1, 2},
       {"nodes[2] (node_2): parent index 3.5 is out of range; treating as a root"}},
      {with_nodes(R"({},{"n":"me","p":1})"), {{}, {}}, {0, 1}, {"nodes[1] (me): parents itself; treating as a root"}},
      {with_nodes(R"({"p":1},{"p":0},{})"), {1, 0, {}}, {2}, {}},
      {with_nodes(R"({},{"p":0},{"p":-0.5})", R"(,"roots":[2,0])"), {{}, 0, {}}, {0, 2}, {}},
      {with_nodes(R"({},{"p":0},{})", R"(,"roots":[0,"x",1])"),
       {{}, 0, {}},
       {0, 2},
       {"`roots` disagrees with the parent indices (declared [0, 1], derived [0, 2]); using the derived list"}},
      {with_nodes("{}", R"(,"roots":[])"), {{}}, {0}, {}},
      {with_nodes(R"({"i":0},{"i":5},{"i":"7"})"),
       {{}, {}, {}},
       {0, 1, 2},
       {"nodes[1]: declared index 5 does not match its array position; using the position"}},
      {with_nodes(R"({"type":"lamp"},{"type":3})"),
       {{}, {}},
       {0, 1},
       {"nodes[0]: unknown type 'lamp'; rendered as an empty"}},
      {with_nodes(R"({"mat":"a","mats":[]},{"mat":"a","mats":["b"]})"),
       {{}, {}},
       {0, 1},
       {"nodes[1]: carries both `mat` and `mats` (the schema says one or the other); using `mats`"}},
  };
  for (const Case& c : cases) {
    SceneManifest m = parse_ok(c.text);
    std::vector<std::optional<std::size_t>> parents;
    for (const ManifestNode& n : m.nodes) parents.push_back(n.parent);
    EXPECT_EQ(parents, c.parents) << c.text;
    EXPECT_EQ(m.roots, c.roots) << c.text;
    // Unknown-material warnings of the mat/mats case are not what this table is about.
    std::vector<std::string> warnings;
    for (const std::string& w : m.warnings) {
      // Drops the node warnings about unknown references, which arise because these short texts
      // define no materials.
      if (!w.starts_with("nodes[") || w.find("references") == std::string::npos) warnings.push_back(w);
    }
    EXPECT_EQ(warnings, c.warnings) << c.text;
  }
  // Each of the two nodes is the other's child. A walk from the roots does not reach them, and one
  // started at either would go round without end unless it tracks visited nodes.
  SceneManifest pair = parse_ok(with_nodes(R"({"p":1},{"p":0},{})"));
  EXPECT_EQ(pair.nodes[0].children, (std::vector<std::size_t>{1}));
  EXPECT_EQ(pair.nodes[1].children, (std::vector<std::size_t>{0}));
  SceneManifest both = parse_ok(with_nodes(R"({"mat":"a","mats":[]},{"mat":"a","mats":["b"]})"));
  EXPECT_EQ(both.nodes[0].mat, "a");
  // An empty `mats` counts as absent, so `mat` stays in force. A list with entries wins and clears
  // `mat`, so at most one of the two is set in both nodes.
  EXPECT_FALSE(both.nodes[0].mats);
  EXPECT_FALSE(both.nodes[1].mat);
  EXPECT_EQ(both.nodes[1].mats, (std::vector<std::string>{"b"}));
}

TEST(Manifest, ReferenceAndKindWarningsInOrderAndDuplicateIds) {
  SceneManifest m = parse_ok(R"({"manifestVersion":9,"assets":{
      "meshes":[{"id":"m","file":"a","kind":"rigid","material":"x","materials":["y","a"]},{"id":"m","file":"b"}],
      "materials":[{"id":"a","textureSlots":[{"kind":"diffuse","texture":"t"}]}],
      "textures":[{"id":"t","path":"t1"},{"id":"t","path":"t2"}]},
    "nodes":[{"n":"a","mesh":"m"},{"n":"b","mesh":"gone"}]})");
  // Warnings follow the file: first the mesh kind, then the mesh's single `material` before its
  // list, and last the nodes. Material "a" and texture "t" exist and cause none, and neither do
  // the repeated ids.
  EXPECT_EQ(m.warnings, (std::vector<std::string>{"assets.meshes[0] ('m'): unknown kind 'rigid'; treated as static",
                                                  "mesh 'm' references unknown material 'x'",
                                                  "mesh 'm' references unknown material 'y'",
                                                  "nodes[1] (b) references unknown mesh 'gone'"}));
  // The unknown kind is kept as written. Treating it as static is left to whoever reads the field.
  EXPECT_EQ(m.meshes[0].kind, "rigid");
  // With a repeated id the lookup points to the last entry, index 1, although both entries stay in
  // the list.
  EXPECT_EQ(m.mesh_index.at("m"), 1u);
  EXPECT_EQ(m.texture_index.at("t"), 1u);
}

TEST(Manifest, ParseLeavesTheRootAndMembersItDoesNotKnow) {
  const std::string text = R"({"manifestVersion":9,"exportedAt":"2026","extensions":{"x":[1.50,2e3]},"nodes":[]})";
  auto doc = read_manifest_text(text);
  ASSERT_TRUE(doc.ok());
  // Writes the kept root with its source record, so members the parser does not know come back
  // too, with the spellings 1.50 and 2e3 intact.
  EXPECT_EQ(json_to_string_preserving(JsonValue(doc->root), &doc->source), text);
}

TEST(ManifestWriter, NumbersByTheirKey) {
  // The key decides how a number is written: a count is rounded to an integer, while an ordinary
  // number has a point even when it is whole.
  JsonObject mesh = JsonObject::from_pairs({{"vertexCount", 12.5}, {"t", JsonArray{1, 0.5, 2}}});
  EXPECT_EQ(manifest_json_text(JsonValue(mesh)), R"({"vertexCount":13,"t":[1.0,0.5,2.0]})");
  struct Case {
    std::string key;
    double x;
    std::string text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Integer keys round halves upward as `Math.round` does, so 2.5 gives 3 and -2.5 gives -2. Other
  // keys round to six decimals: 0.1234567 gives 0.123457, and -0.0000001 gives 0.0 without a sign.
  // Very large values take exponent form under both sorts of key, and values that are not finite
  // become null.
  const std::vector<Case> cases = {
      {"p", 2.5, "3"},
      {"p", -2.5, "-2"},
      {"roots", 0.49, "0"},
      {"x", 0.1234567, "0.123457"},
      {"x", -0.0000001, "0.0"},
      {"x", 1e21, "1e+21"},
      {"x", 1e-7, "0.0"},
      {"x", 0.25, "0.25"},
      {"x", nan, "null"},
      {"x", -inf, "null"},
      {"i", nan, "null"},
      {"x", 1e300, "1e+300"},
      {"manifestVersion", 9, "9"},
      {"x", 3, "3.0"},
      {"triCount", 1e21, "1e+21"},
  };
  for (const Case& c : cases) {
    std::string out;
    write_manifest_value(JsonValue(c.x), c.key, out);
    EXPECT_EQ(out, c.text) << c.key << " " << c.x;
  }
  // Arrays pass their key on to their elements, even through nesting. Under "roots", 0.6 and the
  // inner 1.4 both round to 1.
  JsonObject nested = JsonObject::from_pairs(
      {{"roots", JsonArray{0.6, JsonArray{1.4}}}, {"s\"q", "a\nb"}, {"ok", true}, {"none", nullptr}});
  EXPECT_EQ(manifest_json_text(JsonValue(nested)), R"({"roots":[1,[1]],"s\"q":"a\nb","ok":true,"none":null})");
}

TEST(ManifestWriter, NodeReadsEveryWrittenNumber) {
  // Stops the test at once when node cannot be found, since the comparison depends on it.
  ASSERT_TRUE(testing::have_tool("node"));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Chosen from the extremes: large exponents, NaN, the smallest positive double, and values that
  // round to zero from below. "a" follows the rule for ordinary numbers and "p" the rule for
  // integers.
  JsonObject root = JsonObject::from_pairs({{"manifestVersion", 9},
                                            {"a", JsonArray{1e21, nan, -0.0000001, -1e-7, 1e300, 5e-324, -0.0}},
                                            {"p", JsonArray{1e21, nan, -0.5}}});
  const std::string text = manifest_json_text(JsonValue(root));
  const auto dir = testing::scratch_dir("manifest-writer-node");
  // Both the JSON and the script go through files, so the shell's quoting cannot alter them.
  testing::write_text(dir / "m.json", text);
  const std::string script =
      "const t=require('fs').readFileSync(process.argv[2],'utf8');const v=JSON.parse(t);"
      "process.stdout.write(JSON.stringify(v));";
  testing::write_text(dir / "read.js", script);
  // `JSON.parse` throws on text that is not valid JSON, which ends node with a nonzero status and
  // fails the test here.
  ASSERT_EQ(testing::run("node " + (dir / "read.js").string() + " " + (dir / "m.json").string() + " > " +
                         (dir / "out.json").string()),
            0)
      << text;
  const auto out = testing::read_file(dir / "out.json");
  // Node prints its own form of each number, so 0.0 comes back as 0. It prints negative zero as 0
  // as well, so a stray minus sign would not show up here. The table of the previous test covers
  // that.
  EXPECT_EQ(std::string(out.begin(), out.end()),
            R"({"manifestVersion":9,"a":[1e+21,null,0,0,1e+300,0,0],"p":[1e+21,null,0]})")
      << text;
}

}  // namespace
}  // namespace vantolin::core
