// Tests of diffuse texture slots, replacing and dropping the textures of an open bundle.
#include "vantolin-core/model/scene/texture_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantolin-core/common/json/json_writer.h"
#include "vantolin-core/tests/scene_bundle_fixture.h"

namespace vantolin::core {
namespace {

// Checks edits to a scene's JSON and to the textures loaded beside it. Tests parse this one scene
// afresh, edit it, then compare both views of the document: the JSON tree written back as text,
// and the parsed manifest. Edits that are refused or have nothing to do must leave that text as it
// was. The bundle test also checks the list of decoded images, which has to stay in step with the
// JSON.
const std::string kScene =
    R"({"manifestVersion":9,"assets":{"meshes":[{"id":"m","file":"m.qesh","materials":["plain","two"]},)"
    R"({"id":"one","file":"m.qesh","material":"odd"},{"id":"none","file":"m.qesh","materials":[]}],"materials":[)"
    R"({"id":"plain","shininess":2.50},)"
    R"({"id":"two","textureSlots":[{"kind":"normal","texture":"n"},{"texture":"t","kind":"diffuse"}]},)"
    R"({"id":"odd","textureSlots":[{"kind":"diffuse","texture":5}]}],)"
    R"("textures":[{"id":"t","path":"t.zorb","embedded":true},{"id":"n","path":"n.zorb","embedded":true},)"
    R"({"id":"u","path":"u.zorb","embedded":true}]}})";

ManifestDocument doc_of(const std::string& text) {
  auto doc = read_manifest_text(text);
  EXPECT_TRUE(doc.ok()) << (doc.ok() ? "" : doc.error());
  return std::move(doc.value());
}

std::string text_of(const ManifestDocument& d) { return json_to_string_preserving(JsonValue(d.root), &d.source); }

std::string material_text(const ManifestDocument& d, std::size_t position) {
  return json_to_string_preserving((*d.root.get("assets")->get("materials")->if_array())[position], nullptr);
}

TEST(TextureSlots, DiffuseSlotEdits) {
  struct Case {
    std::string material, texture;
    bool changed;
    std::optional<std::string> previous;
    std::size_t position;
    std::string after;
  };
  // The three starting states: no slot list, so one is appended; a diffuse slot after a normal
  // one, where only the texture name changes and key order stays; and a slot whose texture is the
  // number 5, which is overwritten but reported as no previous texture.
  const std::vector<Case> cases = {
      {"plain",
       "u",
       true,
       {},
       0,
       R"({"id":"plain","shininess":2.5,"textureSlots":[{"kind":"diffuse","texture":"u"}]})"},
      {"two", "u", true, "t", 1,
       R"({"id":"two","textureSlots":[{"kind":"normal","texture":"n"},{"texture":"u","kind":"diffuse"}]})"},
      {"odd", "t", true, {}, 2, R"({"id":"odd","textureSlots":[{"kind":"diffuse","texture":"t"}]})"},
  };
  for (const Case& c : cases) {
    ManifestDocument d = doc_of(kScene);
    auto r = set_material_diffuse_texture(d, c.material, c.texture);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->changed, c.changed);
    EXPECT_EQ(r->previous, c.previous) << c.material;
    EXPECT_EQ(material_text(d, c.position), c.after);
    // Reads the parsed manifest rather than the JSON, so an edit that changed only the tree would
    // fail here.
    EXPECT_EQ(material_diffuse_texture(d.manifest, c.material), c.texture);
  }
  ManifestDocument d = doc_of(kScene);
  const std::string before = text_of(d);
  auto same = set_material_diffuse_texture(d, "two", "t");
  ASSERT_TRUE(same.ok());
  EXPECT_FALSE(same->changed);
  EXPECT_EQ(text_of(d), before);
  // Both names are unknown and the material is the one reported, so it is looked up before the
  // texture.
  EXPECT_EQ(set_material_diffuse_texture(d, "nope", "nope").error(), "no material 'nope' in this scene");
  EXPECT_EQ(set_material_diffuse_texture(d, "two", "nope").error(), "no texture 'nope' in this scene");
  EXPECT_EQ(text_of(d), before);
}

TEST(TextureSlots, ArrayAndObjectEntries) {
  JsonObject o = JsonObject::from_pairs({{"a", 1}, {"list", "text"}, {"z", true}});
  // A value of the wrong type is replaced in its old position, while a missing key is added at the
  // end. That is why "list" stays second and "new" comes last.
  json_array_entry(o, "list").push_back(JsonValue(3));
  json_array_entry(o, "new").push_back(JsonValue(4));
  json_object_entry(o, "z").insert("k", JsonValue(5));
  EXPECT_EQ(json_to_string_preserving(JsonValue(o), nullptr), R"({"a":1,"list":[3],"z":{"k":5},"new":[4]})");
}

TEST(TextureSlots, FailedReparseRestoresTheDocument) {
  ManifestDocument d = doc_of(kScene);
  // Put straight into the tree, so the manifest has not seen it yet. The 0.5 parent makes the next
  // parse fail, which happens inside the texture edit below.
  d.root.insert("nodes",
                JsonValue(JsonArray{JsonValue(JsonObject::from_pairs({{"p", 0.5}})), JsonValue(JsonObject{})}));
  // Taken after the bad nodes went in: the rollback must undo only the texture edit and keep them.
  const std::string before = text_of(d);
  const SceneManifest manifest = d.manifest;
  auto r = set_material_diffuse_texture(d, "plain", "t");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "nodes[0] (node_0): parent index 0.5 is not a whole number");
  EXPECT_EQ(text_of(d), before);
  EXPECT_EQ(d.manifest, manifest);
}

TEST(BundleTextures, RemoveReplaceAndMaterialsOfNodes) {
  LoadedBundle b;
  b.document = doc_of(kScene);
  for (const char* id : {"t", "n", "u"}) {
    b.textures.push_back(BundleTexture{id, std::string(id) + ".zorb", *zorb::decode_zorb(testing::tiny_zorb(1))});
  }
  EXPECT_FALSE(remove_orphan_texture(b, "n"));  // a normal slot still names it
  EXPECT_FALSE(remove_orphan_texture(b, "t"));
  EXPECT_TRUE(remove_orphan_texture(b, "u"));
  EXPECT_EQ(b.textures.size(), 2u);
  EXPECT_FALSE(b.document.manifest.texture_index.contains("u"));
  EXPECT_EQ(text_of(b.document).find("u.zorb"), std::string::npos);
  // Loaded but without an entry in scene.json: nothing changes.
  b.textures.push_back(BundleTexture{"u", "u.zorb", {}});
  const std::string before = text_of(b.document);
  // The loaded image alone is not enough for a removal; it stays in the list, which still counts
  // three.
  EXPECT_FALSE(remove_orphan_texture(b, "u"));
  EXPECT_EQ(b.textures.size(), 3u);
  EXPECT_EQ(text_of(b.document), before);

  ASSERT_TRUE(read_zorb_texture(b, "t", testing::tiny_zorb(42)).ok());
  EXPECT_EQ(b.textures[0].image.palette[0], 42);
  // Two bytes cannot be decoded. The error wraps the decoder's own message, and the image from the
  // previous replacement, with 42 first in its palette, must survive.
  auto bad = read_zorb_texture(b, "t", std::vector<std::uint8_t>{1, 2});
  EXPECT_EQ(bad.error(), "'t' is not a valid ZORB file: " + zorb::decode_zorb(std::vector<std::uint8_t>{1, 2}).error());
  EXPECT_EQ(b.textures[0].image.palette[0], 42);
  EXPECT_EQ(read_zorb_texture(b, "q", testing::tiny_zorb(1)).error(), "no texture 'q' in this scene");

  const SceneManifest& m = b.document.manifest;
  using Ids = std::vector<std::string_view>;
  const std::optional<std::string> no_mat;
  const std::optional<std::vector<std::string>> no_mats;
  // A list on the node wins even when empty, then its single material, then the mesh's own. An
  // empty material string counts as unset, so mesh "m" supplies "plain" and "two". Names such as
  // "x" are returned although the scene has no such material.
  EXPECT_EQ(node_material_ids(m, "m", no_mat, std::vector<std::string>{}), Ids{});
  EXPECT_EQ(node_material_ids(m, "m", std::string("x"), std::vector<std::string>{"y"}), Ids{"y"});
  EXPECT_EQ(node_material_ids(m, "m", std::string("x"), no_mats), Ids{"x"});
  EXPECT_EQ(node_material_ids(m, "m", std::string(""), no_mats), (Ids{"plain", "two"}));
  EXPECT_EQ(node_material_ids(m, "one", no_mat, no_mats), Ids{"odd"});
  EXPECT_EQ(node_material_ids(m, "none", no_mat, no_mats), Ids{});
  EXPECT_EQ(node_material_ids(m, "missing", no_mat, no_mats), Ids{});
  EXPECT_EQ(node_material_ids(m, std::nullopt, no_mat, no_mats), Ids{});
  EXPECT_EQ(material_diffuse_texture(m, "two"), "t");
  EXPECT_EQ(material_diffuse_texture(m, "plain"), std::nullopt);
  EXPECT_EQ(material_diffuse_texture(m, ""), std::nullopt);
}

}  // namespace
}  // namespace vantolin::core
