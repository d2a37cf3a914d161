// The places that name accessors: their walk order, their text, the use count, the remap
// and the dropping of accessors with the renumbering of every reference.
#include "vantolin-core/model/gltf/accessors/accessor_uses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core {
namespace {

using testing::document_of;
using testing::json_text;
using testing::numbered_accessors;

// Renders each visit as "use = json" in the order received, so one vector comparison checks the
// visiting order, the positions and the raw value together. The walk passes on members that hold
// no usable index, such as "1", null or 2.5; telling them apart is left to its callers.
std::vector<std::string> walk(const GltfDocument& doc) {
  std::vector<std::string> out;
  for_each_accessor_use(doc, [&](AccessorUse use, const JsonValue& value) {
    out.push_back(accessor_use_text(use) + " = " + json_text(value));
  });
  return out;
}

// The values the accessors hold, telling apart which records survived.
std::vector<float> accessor_tags(const GltfDocument& doc) {
  std::vector<float> out;
  // Only the first element serves as the tag, and at(0) throws for an accessor without elements.
  // The tests below rely on numbered_accessors(n) giving accessor i the tag i.
  for (const Accessor& a : doc.accessors) out.push_back(read_accessor_elements(a).at(0));
  return out;
}

TEST(GltfAccessorUses, WalkOrderAndPositions) {
  // Root members stand in another order than the walk; every position counts skipped elements.
  const GltfDocument doc = document_of(R"({
    "nodes": [{"extensions": {"EXT_mesh_gpu_instancing": {"attributes": {"TRANSLATION": 9, "ROTATION": "x"}}}},
              {"mesh": 0}, 3,
              {"extensions": {"EXT_mesh_gpu_instancing": {"attributes": {"SCALE": 10}}}}],
    "animations": [{"samplers": [{"output": 6, "input": 5}, {"input": 7}]}, {"samplers": 3}],
    "skins": [{"joints": [0]}, {"inverseBindMatrices": 8}],
    "meshes": [
      {"primitives": ["text",
                      {"indices": 2, "targets": [{"POSITION": 3}, 5, {"NORMAL": 4, "TANGENT": null}],
                       "attributes": {"POSITION": 0, "NORMAL": "1"}},
                      {"attributes": 7, "indices": 2.5}]},
      "not a mesh",
      {"primitives": [{"attributes": {"TEXCOORD_0": 11}}]}]
  })");
  // Meshes come first, then skins, animations and nodes. Inside a primitive the attributes precede
  // the indices and the targets, and a sampler's input precedes its output, however the JSON
  // orders them; the semantics within one attributes object keep their written order. The target
  // after the stray 5 is still number 2, and the mesh after the text is still number 2.
  EXPECT_EQ(walk(doc), (std::vector<std::string>{
                           R"(Attribute { mesh: 0, primitive: 1, semantic: "POSITION" } = 0)",
                           R"(Attribute { mesh: 0, primitive: 1, semantic: "NORMAL" } = "1")",
                           R"(Indices { mesh: 0, primitive: 1 } = 2)",
                           R"(TargetAttribute { mesh: 0, primitive: 1, target: 0, semantic: "POSITION" } = 3)",
                           R"(TargetAttribute { mesh: 0, primitive: 1, target: 2, semantic: "NORMAL" } = 4)",
                           R"(TargetAttribute { mesh: 0, primitive: 1, target: 2, semantic: "TANGENT" } = null)",
                           R"(Indices { mesh: 0, primitive: 2 } = 2.5)",
                           R"(Attribute { mesh: 2, primitive: 0, semantic: "TEXCOORD_0" } = 11)",
                           R"(InverseBindMatrices { skin: 1 } = 8)",
                           R"(SamplerInput { animation: 0, sampler: 0 } = 5)",
                           R"(SamplerOutput { animation: 0, sampler: 0 } = 6)",
                           R"(SamplerInput { animation: 0, sampler: 1 } = 7)",
                           R"(InstanceAttribute { node: 0, semantic: "TRANSLATION" } = 9)",
                           R"(InstanceAttribute { node: 0, semantic: "ROTATION" } = "x")",
                           R"(InstanceAttribute { node: 3, semantic: "SCALE" } = 10)",
                       }));
  EXPECT_TRUE(walk(document_of(R"({"asset": {}, "materials": [{"pbrMetallicRoughness": {}}]})")).empty());
  // Containers of the wrong type, such as an object where an array belongs or a number where an
  // object belongs, give no visits and no failure.
  EXPECT_TRUE(
      walk(document_of(R"({"meshes": {}, "skins": [1], "animations": [{"samplers": {}}], "nodes": {}})")).empty());
}

TEST(GltfAccessorUses, TextQuotesTheSemantic) {
  EXPECT_EQ(accessor_use_text(accessor_use::Indices{0, 1}), "Indices { mesh: 0, primitive: 1 }");
  // The expected text is a raw string: the quote, the backslash and the line feed must each come
  // out as a two-character escape, keeping the text on one line.
  EXPECT_EQ(accessor_use_text(accessor_use::Attribute{3, 4, "a\"b\\c\nd"}),
            R"(Attribute { mesh: 3, primitive: 4, semantic: "a\"b\\c\nd" })");
  // The largest 64-bit unsigned value must print with all its digits; a signed conversion would
  // show -1 and a double would round it.
  EXPECT_EQ(accessor_use_text(accessor_use::SamplerOutput{18446744073709551615u, 2}),
            "SamplerOutput { animation: 18446744073709551615, sampler: 2 }");
}

TEST(GltfAccessorUses, CountsEveryPlaceNamingTheAccessor) {
  const GltfDocument doc = document_of(R"({
    "meshes": [{"primitives": [{"attributes": {"POSITION": 1}}, {"attributes": {"POSITION": 1, "NORMAL": 2},
                                                                    "indices": 1.0}]}],
    "skins": [{"inverseBindMatrices": 1}],
    "animations": [{"samplers": [{"input": 1, "output": "1"}]}]
  })");
  // Accessor 1 is named by two POSITION members, the indices, the inverse bind matrices and the
  // sampler input. The indices' 1.0 counts because it is a whole number; the output's "1" is text
  // and does not.
  EXPECT_EQ(count_accessor_uses(doc, 1), 5u);
  EXPECT_EQ(count_accessor_uses(doc, 2), 1u);
  EXPECT_EQ(count_accessor_uses(doc, 0), 0u);
}

TEST(GltfAccessorUses, RemapRewritesAndRemovesReferences) {
  GltfDocument doc = document_of(R"({
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "COLOR_0": 2}, "indices": 1,
                                "targets": [{"POSITION": 1}]}]}],
    "nodes": [{"extensions": {"EXT_mesh_gpu_instancing": {"attributes": {"SCALE": 1, "ROTATION": 2}}}}]
  })");
  std::vector<std::string> asked;
  // The callback's answer decides each reference: a number replaces the index, nullopt removes the
  // member that held it. Here 0 becomes 10, 2 becomes 12, and each mention of 1 disappears.
  remap_accessor_refs(doc, [&](const AccessorUse& use, std::uint64_t index) -> std::optional<std::uint64_t> {
    asked.push_back(accessor_use_text(use));
    if (index == 1) return std::nullopt;
    return index + 10;
  });
  // Three attributes, the indices, one target attribute and two instance attributes make seven
  // calls. Removing SCALE must not make the walk skip ROTATION, the member after it.
  EXPECT_EQ(asked.size(), 7u);
  EXPECT_EQ(asked.back(), R"(InstanceAttribute { node: 0, semantic: "ROTATION" })");
  // The morph target that loses its last attribute stays as {}; dropping it would shift the
  // numbers of any targets behind it.
  EXPECT_EQ(json_text(doc.root),
            R"({"meshes":[{"primitives":[{"attributes":{"POSITION":10,"COLOR_0":12},"targets":[{}]}]}],)"
            R"("nodes":[{"extensions":{"EXT_mesh_gpu_instancing":{"attributes":{"ROTATION":12}}}}]})");
}

TEST(GltfAccessorUses, RetainDropsMaskedAccessorsAndRenumbers) {
  const std::string root = R"({
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3},
                               {"attributes": {"POSITION": 2, "COLOR_0": 7, "A": "2", "B": 2.5, "C": -1,
                                               "D": 9007199254740992}}]}],
    "skins": [{"inverseBindMatrices": 3}],
    "animations": [{"samplers": [{"input": 2, "output": 1}]}]
  })";
  GltfDocument doc = document_of(root, numbered_accessors(5));
  // True marks an accessor for removal. Accessors 1 and 3 go, so 0 stays 0, 2 becomes 1 and 4
  // becomes 2, since the mask's missing fifth entry means keep.
  retain_accessors(doc, {false, true, false, true});
  // References to dropped accessors vanish, but the skin and the sampler that held them remain, so
  // their positions hold. Values that name none of the five accessors stay as written: 7 is past
  // the end, and text, a fraction, a negative number and 2^53 are no valid index either.
  EXPECT_EQ(json_text(doc.root),
            R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1}},)"
            R"({"attributes":{"POSITION":1,"COLOR_0":7,"A":"2","B":2.5,"C":-1,"D":9007199254740992}}]}],)"
            R"("skins":[{}],"animations":[{"samplers":[{"input":1}]}]})");
  EXPECT_EQ(accessor_tags(doc), (std::vector<float>{0, 2, 4}));

  // An empty mask, and a mask of only false, change nothing; a longer mask's surplus is ignored.
  for (const RemovalMask& mask :
       {RemovalMask{}, RemovalMask{false, false}, RemovalMask{false, false, false, false, false, true, true}}) {
    // The longest mask has its only true entries at 5 and 6, past the five accessors, so nothing
    // may be dropped or renumbered.
    GltfDocument same = document_of(root, numbered_accessors(5));
    retain_accessors(same, mask);
    EXPECT_EQ(json_text(same.root), json_text(document_of(root).root));
    EXPECT_EQ(accessor_tags(same), (std::vector<float>{0, 1, 2, 3, 4}));
  }
  // A shorter mask keeps the accessors beyond it.
  GltfDocument shorter = document_of(root, numbered_accessors(5));
  // Only accessor 0 goes and the other four move down by one, so the skin's reference to 3 must
  // now read 2.
  retain_accessors(shorter, {true});
  EXPECT_EQ(accessor_tags(shorter), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(*shorter.root.get("skins")->if_array()->at(0).get("inverseBindMatrices")->if_number(), 2);
}

TEST(GltfAccessorUses, RetainRenumbersKeysThatHoldLoneSurrogates) {
  // Such a key never matches a plain-text lookup; the remap still finds its member.
  GltfDocument doc = document_of(R"({"meshes": [{"primitives": [{"attributes": {"\ud800": 2, "\udc00x": 1}}]}]})",
                                 numbered_accessors(3));
  retain_accessors(doc, {false, true});
  const JsonObject& attributes =
      *doc.root.get("meshes")->if_array()->at(0).get("primitives")->if_array()->at(0).get("attributes")->if_object();
  ASSERT_EQ(attributes.size(), 1u);
  // The surviving key must still be held as UTF-16, since a lone surrogate has no valid UTF-8
  // form.
  EXPECT_TRUE(attributes.members()[0].key.utf16());
  EXPECT_EQ(*attributes.members()[0].value.if_number(), 1);
}

TEST(GltfAccessorUses, AttributeAccessorsKeepMemberOrder) {
  const JsonValue attributes(testing::json_object(R"({"NORMAL": 4, "POSITION": 0, "X": "1", "Y": 1.5, "0": 3})"));
  // "0" is written last but listed first: integer-like keys lead, as in a JavaScript object, and
  // the others follow in written order. "X" and "Y" are left out because text and 1.5 are no
  // index.
  EXPECT_EQ(attribute_accessors(&attributes),
            (std::vector<AttributeAccessor>{{"0", 3}, {"NORMAL", 4}, {"POSITION", 0}}));
  // A primitive without attributes can pass its null lookup result straight in; like a value that
  // is not an object, it yields an empty list.
  EXPECT_TRUE(attribute_accessors(nullptr).empty());
  const JsonValue not_object(JsonArray{JsonValue(1)});
  EXPECT_TRUE(attribute_accessors(&not_object).empty());
}

}  // namespace
}  // namespace vantolin::core
