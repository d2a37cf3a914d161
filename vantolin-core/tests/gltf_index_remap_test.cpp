// Renumbering item kinds in glTF JSON: single members and index arrays, texture references,
// material mappings, kind stores, extension lists, optional parts, scene roots, accessors.
#include "vantolin-core/model/gltf/combine/index_remap.h"

#include <gtest/gtest.h>

#include <string>

#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core {
namespace {

using testing::json_object;
using testing::json_text;

// Parses small glTF JSON texts, runs index remapping calls on them in place and compares the
// resulting text, so the members a call must leave alone are checked along with the ones it
// changes. An IndexRemap takes an old index and gives the new one, or nothing when the item goes.
// What "nothing" does depends on the place: a single member is removed, an array entry is taken
// out, a texture reference goes with its whole object. The later tests combine this with changes
// to the item lists themselves, where references must be renumbered in step with the items.
const IndexRemap kKeepAll = [](std::uint64_t i) -> std::optional<std::uint64_t> { return i; };
const IndexRemap kDropAll = [](std::uint64_t) -> std::optional<std::uint64_t> { return std::nullopt; };

// Both table maps give nothing for an index past their end, so a reference to an item that does
// not exist is dropped. With the table {4, 2}, index 1 becomes 2 and index 2 is already outside.
TEST(GltfIndexRemap, StockMaps) {
  EXPECT_EQ(offset_map(5)(2), 7u);
  const IndexRemap table = table_map({4, 2});
  EXPECT_EQ(table(1), 2u);
  EXPECT_EQ(table(2), std::nullopt);
  const IndexRemap optional = optional_table_map({std::nullopt, 0});
  EXPECT_EQ(optional(0), std::nullopt);
  EXPECT_EQ(optional(1), 0u);
  EXPECT_EQ(optional(9), std::nullopt);
  // The marking map writes into this vector while it is being called, so the vector has to outlive
  // the map.
  std::vector<bool> flags(3, false);
  const IndexRemap marking = marking_map(flags);
  EXPECT_EQ(marking(1), 1u);
  EXPECT_EQ(marking(8), 8u);  // past the flags: still unchanged, nothing marked
  EXPECT_EQ(flags, (std::vector<bool>{false, true, false}));
}

// A value counts as an index only if it is a whole number from 0 up and below 2^53, the point from
// which a double can no longer tell neighbouring integers apart. Members and arrays treat other
// values differently: a member keeps such a value even under a map that drops everything, while an
// array loses it even under a map that keeps everything.
TEST(GltfIndexRemap, OnlyIndexNumbersAreRemapped) {
  struct Case {
    const char* value;
    const char* member_after;    // remap_index_member with offset 10
    const char* member_dropped;  // remap_index_member with a map that drops everything
    const char* array_after;     // remap_index_array of [value, 2], keeping everything
  };
  // "-0" reads as index 0, so the offset gives 10 and the array gets a plain 0.
  const Case cases[] = {
      {"3", R"({"mesh":13})", "{}", R"({"children":[3,2]})"},
      {"-0", R"({"mesh":10})", "{}", R"({"children":[0,2]})"},
      {"1.5", R"({"mesh":1.5})", R"({"mesh":1.5})", R"({"children":[2]})"},
      {"-1", R"({"mesh":-1})", R"({"mesh":-1})", R"({"children":[2]})"},
      {R"("1")", R"({"mesh":"1"})", R"({"mesh":"1"})", R"({"children":[2]})"},
      {"9007199254740992", R"({"mesh":9007199254740992})", R"({"mesh":9007199254740992})", R"({"children":[2]})"},
      {"null", R"({"mesh":null})", R"({"mesh":null})", R"({"children":[2]})"},
      {"[0]", R"({"mesh":[0]})", R"({"mesh":[0]})", R"({"children":[2]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    JsonObject member = json_object(std::string(R"({"mesh":)") + c.value + "}");
    remap_index_member(member, "mesh", offset_map(10));
    EXPECT_EQ(json_text(member), c.member_after);
    // Parsed again because the first remap has already changed the object.
    member = json_object(std::string(R"({"mesh":)") + c.value + "}");
    remap_index_member(member, "mesh", kDropAll);
    EXPECT_EQ(json_text(member), c.member_dropped);
    JsonObject array = json_object(std::string(R"({"children":[)") + c.value + ",2]}");
    remap_index_array(array, "children", kKeepAll);
    EXPECT_EQ(json_text(array), c.array_after);
  }
  // An array that loses all its entries stays as [], unlike a single member, which disappears.
  JsonObject emptied = json_object(R"({"children":[0,1],"x":1})");
  remap_index_array(emptied, "children", kDropAll);
  EXPECT_EQ(json_text(emptied), R"({"children":[],"x":1})");
  JsonObject not_array = json_object(R"({"children":4})");
  remap_index_array(not_array, "children", kDropAll);
  EXPECT_EQ(json_text(not_array), R"({"children":4})");
}

// The search goes through nested objects, extensions included, and takes "texture" as well as
// names ending in "Texture". A reference whose index is not an index number is left as it is.
TEST(GltfIndexRemap, TextureReferencesAtAnyDepth) {
  JsonValue material = JsonValue(json_object(
      R"({"pbrMetallicRoughness":{"baseColorTexture":{"index":0,"texCoord":1},"metallicRoughnessTexture":{"index":1}},)"
      R"("normalTexture":{"index":1,"scale":2,"extensions":{"X":{}}},"occlusionTexture":{"index":"a"},)"
      R"("texture":{"index":2},"TextureLike":{"inner":{"emissiveTexture":{"index":0}}},)"
      R"("extensions":{"KHR_materials_clearcoat":{"clearcoatTexture":{"index":1,"strength":3},"clearcoatFactor":1}}})"));
  // Texture 0 becomes 5, texture 1 goes, texture 2 becomes 6.
  remap_texture_refs(material, optional_table_map({5, std::nullopt, 6}));
  // Texture 1 is dropped, so normalTexture goes together with its scale and extensions, and
  // clearcoatTexture with its strength. The objects around them stay, which is why clearcoatFactor
  // is still there.
  EXPECT_EQ(json_text(material), R"({"pbrMetallicRoughness":{"baseColorTexture":{"index":5,"texCoord":1}},)"
                                 R"("occlusionTexture":{"index":"a"},"texture":{"index":6},)"
                                 R"("TextureLike":{"inner":{"emissiveTexture":{"index":5}}},)"
                                 R"("extensions":{"KHR_materials_clearcoat":{"clearcoatFactor":1}}})");
}

TEST(GltfIndexRemap, KindReferencesFollowTheirPlaces) {
  // The stray 5, 7, "n":3 and empty target check that entries of an unexpected shape are passed
  // over without failing.
  const std::string doc =
      R"({"scenes":[{"nodes":[0,1]},5],"nodes":[{"children":[1],"mesh":0,"skin":0,"camera":0,)"
      R"("extensions":{"KHR_lights_punctual":{"light":0}}},{"mesh":1}],)"
      R"("skins":[{"joints":[1],"skeleton":1}],"animations":[{"channels":[{"target":{"node":1}},{"target":{}}]}],)"
      R"("meshes":[{"primitives":[{"material":0,"extensions":{"KHR_materials_variants":{"mappings":[)"
      R"({"material":1,"variants":[0]},{"variants":[1]},{"material":"x"},7]}}}]}],)"
      R"("materials":[{"normalTexture":{"index":0}}],)"
      R"("textures":[{"source":0,"sampler":0,"extensions":{"EXT_texture_webp":{"source":1},"n":3}}]})";
  struct Case {
    ItemKind kind;
    const char* expect;  // the fragment the offset-10 remap changes
  };
  // Each fragment also holds neighbouring references of other kinds. In the first Meshes row
  // "children" is still [1], so renumbering meshes has not touched node indices.
  const Case cases[] = {
      {ItemKind::Nodes, R"("scenes":[{"nodes":[10,11]},5],"nodes":[{"children":[11])"},
      {ItemKind::Nodes,
       R"("skins":[{"joints":[11],"skeleton":11}],"animations":[{"channels":[{"target":{"node":11}},{"target":{}}]}])"},
      {ItemKind::Meshes, R"({"children":[1],"mesh":10,)"},
      {ItemKind::Meshes, R"({"mesh":11}])"},
      {ItemKind::Skins, R"("skin":10,)"},
      {ItemKind::Cameras, R"("camera":10,)"},
      {ItemKind::Lights, R"({"KHR_lights_punctual":{"light":10}})"},
      {ItemKind::Materials, R"("material":10,)"},
      // A mapping object without "material" goes, one with a material of any type stays.
      {ItemKind::Materials, R"("mappings":[{"material":11,"variants":[0]},{"material":"x"}])"},
      {ItemKind::Textures, R"("materials":[{"normalTexture":{"index":10}}])"},
      {ItemKind::Images, R"({"source":10,"sampler":0,"extensions":{"EXT_texture_webp":{"source":11},"n":3}})"},
      {ItemKind::Samplers, R"({"source":0,"sampler":10,)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // Each case starts from a fresh parse, since offsets would otherwise add up from one kind to
    // the next.
    JsonObject root = json_object(doc);
    remap_kind_refs(root, c.kind, offset_map(10));
    EXPECT_NE(json_text(root).find(c.expect), std::string::npos) << json_text(root);
  }
  // Nothing in this document refers to an animation by index, so the remap must change nothing.
  JsonObject root = json_object(doc);
  remap_kind_refs(root, ItemKind::Animations, offset_map(10));
  EXPECT_EQ(json_text(root), json_text(json_object(doc)));
}

// Meshes are stored in a root array, lights inside the root's KHR_lights_punctual extension. A
// missing store, or one of the wrong type, reads as an empty list.
TEST(GltfIndexRemap, KindItemsAndTheirStore) {
  JsonObject root = json_object(
      R"({"meshes":[{"a":1}],"extensions":{"KHR_lights_punctual":{"lights":[{"type":"point"}],"x":1},"Y":{}}})");
  EXPECT_EQ(kind_items(root, ItemKind::Meshes).size(), 1u);
  EXPECT_EQ(kind_items(root, ItemKind::Lights).size(), 1u);
  EXPECT_TRUE(kind_items(root, ItemKind::Skins).empty());
  EXPECT_TRUE(kind_items(json_object(R"({"extensions":{"KHR_lights_punctual":[]}})"), ItemKind::Lights).empty());

  // Setting lights replaces the whole extension object, so its "x" goes too, while the
  // neighbouring "Y" stays.
  set_kind_items(root, ItemKind::Lights, JsonArray{JsonValue(json_object(R"({"type":"spot"})"))});
  EXPECT_EQ(json_text(root),
            R"({"meshes":[{"a":1}],"extensions":{"KHR_lights_punctual":{"lights":[{"type":"spot"}]},"Y":{}}})");
  // An empty list removes the store itself and does not leave an empty array behind.
  set_kind_items(root, ItemKind::Meshes, {});
  set_kind_items(root, ItemKind::Lights, {});
  EXPECT_EQ(json_text(root), R"({"extensions":{"Y":{}}})");

  // An emptied "extensions" stays in the root; one that was no object is replaced in place.
  JsonObject lights_only = json_object(R"({"extensions":{"KHR_lights_punctual":{"lights":[1]}}})");
  set_kind_items(lights_only, ItemKind::Lights, {});
  EXPECT_EQ(json_text(lights_only), R"({"extensions":{}})");
  JsonObject bad = json_object(R"({"extensions":3,"z":0})");
  set_kind_items(bad, ItemKind::Lights, JsonArray{JsonValue(1)});
  EXPECT_EQ(json_text(bad), R"({"extensions":{"KHR_lights_punctual":{"lights":[1]}},"z":0})");
}

// Mesh 1 is the only one kept and becomes 0, so the node that used 1 now uses 0. The nodes that
// used 0, 2 and 3 lose their "mesh", and so does the one naming 9, which never existed.
TEST(GltfIndexRemap, RetainKindKeepsFlaggedItemsAndRenumbers) {
  JsonObject root = json_object(
      R"({"nodes":[{"mesh":0},{"mesh":1},{"mesh":2},{"mesh":3},{"mesh":9}],"meshes":[{"n":0},{"n":1},{"n":2},{"n":3}]})");
  // Fewer flags than items: the items past the flags go too.
  retain_kind(root, ItemKind::Meshes, {false, true, false});
  EXPECT_EQ(json_text(root), R"({"nodes":[{},{"mesh":0},{},{},{}],"meshes":[{"n":1}]})");
  // No flags at all means that no item is kept. The nodes themselves stay, so their own numbering
  // holds.
  retain_kind(root, ItemKind::Meshes, {});
  EXPECT_EQ(json_text(root), R"({"nodes":[{},{},{},{},{}]})");
}

// Every occurrence of the name goes, and a list that ends up empty is removed, even if it was
// empty before. Entries that are not strings stay, and so does a value that is not an array.
TEST(GltfIndexRemap, UnlistExtension) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {R"({"extensionsUsed":["A","B","A"],"extensionsRequired":["A"]})", R"({"extensionsUsed":["B"]})"},
      {R"({"extensionsUsed":[],"extensionsRequired":["B"]})", R"({"extensionsRequired":["B"]})"},
      {R"({"extensionsUsed":[1,"B"],"extensionsRequired":"A"})",
       R"({"extensionsUsed":[1,"B"],"extensionsRequired":"A"})"},
      {R"({"extensionsUsed":[1,"A"]})", R"({"extensionsUsed":[1]})"},
  };
  for (const Case& c : cases) {
    JsonObject root = json_object(c.before);
    unlist_extension(root, "A");
    EXPECT_EQ(json_text(root), c.after) << c.before;
  }
}

// The three switches stand for cameras, lights and animations, in that order.
TEST(GltfIndexRemap, DropOptionalParts) {
  const std::string doc =
      R"({"extensionsUsed":["KHR_lights_punctual","X"],"nodes":[{"camera":0,"extensions":{"KHR_lights_punctual":{"light":0}}},)"
      R"({"extensions":{}},{"extensions":{"X":{},"KHR_lights_punctual":{"light":0}}}],"cameras":[{}],)"
      R"("animations":[{}],"extensions":{"KHR_lights_punctual":{"lights":[{}]}}})";
  JsonObject root = json_object(doc);
  // With all switches off even the second node's empty "extensions" must survive; the call below
  // removes it.
  drop_optional_parts(root, false, false, false);
  EXPECT_EQ(json_text(root), json_text(json_object(doc)));
  drop_optional_parts(root, true, true, true);
  EXPECT_EQ(json_text(root), R"({"extensionsUsed":["X"],"nodes":[{},{},{"extensions":{"X":{}}}]})");
  // The extension goes even when it holds no "lights" array.
  JsonObject other_root_extension = json_object(R"({"extensions":{"KHR_lights_punctual":{},"Y":{}}})");
  drop_optional_parts(other_root_extension, false, true, false);
  EXPECT_EQ(json_text(other_root_extension), R"({"extensions":{"Y":{}}})");
  JsonObject cameras = json_object(doc);
  drop_optional_parts(cameras, true, false, false);
  // Searching for "camera" also finds "cameras", so this one check covers the nodes and the root
  // list.
  EXPECT_EQ(json_text(cameras).find("camera"), std::string::npos);
  EXPECT_NE(json_text(cameras).find(R"("animations")"), std::string::npos);
}

TEST(GltfIndexRemap, SceneRootNodes) {
  struct Case {
    const char* root;
    std::vector<std::uint64_t> expect;
  };
  // Without a usable "scene" number, scene 0 is taken, as with 1.5. Entries of the chosen scene
  // are given as they stand, with repeats and numbers past the nodes, and only non-indices like
  // "x" are skipped. A scene entry that is there but is no object gives an empty list and does not
  // fall back to the parentless nodes. In that fallback a node listing itself is somebody's child,
  // so {"children":[3,0]} at 3 is no root, and two nodes naming each other leave none.
  const Case cases[] = {
      {R"({"scene":1,"scenes":[{"nodes":[0]},{"nodes":[2,"x",2,7]}]})", {2, 2, 7}},
      {R"({"scenes":[{"nodes":[1]}],"nodes":[{},{}]})", {1}},
      {R"({"scene":1.5,"scenes":[{"nodes":[1]}]})", {1}},
      {R"({"scenes":[5],"nodes":[{}]})", {}},
      // No such scene: the nodes that are nobody's child.
      {R"({"scene":1,"scenes":[{"nodes":[0]}],"nodes":[{"children":[2,9]},{},{}]})", {0, 1}},
      {R"({"nodes":[{"children":[2]},{},{},{"children":[3,0]}]})", {1}},
      {R"({"nodes":[{"children":[1]},{"children":[0]}]})", {}},
      {R"({})", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(scene_root_nodes(json_object(c.root)), c.expect) << c.root;
}

TEST(GltfIndexRemap, UnusedAccessorsGo) {
  GltfDocument used = testing::document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":1},"indices":0}]}],"skins":[{"inverseBindMatrices":2}]})",
      testing::numbered_accessors(3));
  const std::string before = json_text(used.root);
  // Attributes, indices and a skin's inverseBindMatrices each count as a use.
  EXPECT_EQ(accessor_use_counts(used), (std::vector<std::uint64_t>{1, 1, 1}));
  drop_unused_accessors(used);
  EXPECT_EQ(json_text(used.root), before);
  EXPECT_EQ(used.accessors.size(), 3u);

  GltfDocument partly = testing::document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":3,"NORMAL":3,"X":7},"indices":1}]}]})",
      testing::numbered_accessors(4));
  // Accessor 3 is named by two attributes and counts twice; 7 is past the four accessors and
  // counts for nothing.
  EXPECT_EQ(accessor_use_counts(partly), (std::vector<std::uint64_t>{0, 1, 0, 2}));
  drop_unused_accessors(partly);
  // Accessors 1 and 3 remain and become 0 and 1. The 7 named no accessor, so it is left unchanged.
  EXPECT_EQ(json_text(partly.root),
            R"({"meshes":[{"primitives":[{"attributes":{"POSITION":1,"NORMAL":1,"X":7},"indices":0}]}]})");
  ASSERT_EQ(partly.accessors.size(), 2u);
  // Reading the data back shows that the accessors moved together with their numbers, not just the
  // references.
  EXPECT_EQ(read_accessor_f64(partly.accessors[1]), std::vector<double>{3});
}

// The list keeps order and repeats, skips what is not an index and reads -0 as 0. Equality ignores
// the order of members but not the type of a value, so 1 and "1" differ.
TEST(GltfIndexRemap, IndexListAndEquality) {
  const JsonObject list = json_object(R"({"a":[1,-1,"2",2.5,-0,3,1]})");
  EXPECT_EQ(index_list(*list.get("a")->if_array()), (std::vector<std::uint64_t>{1, 0, 3, 1}));
  EXPECT_TRUE(values_equal(JsonValue(json_object(R"({"a":1,"b":[2]})")), JsonValue(json_object(R"({"b":[2],"a":1})"))));
  EXPECT_FALSE(values_equal(JsonValue(json_object(R"({"a":1})")), JsonValue(json_object(R"({"a":"1"})"))));
}

}  // namespace
}  // namespace vantolin::core
