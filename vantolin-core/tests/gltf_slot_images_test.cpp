/*
 * Runs replace_slot_images on small hand-written documents and checks how it rewires materials,
 * textures, samplers and images. A test builds a document from JSON with car, describes the new
 * image and its (mesh, primitive) targets with paint, and makes the call, which edits the document
 * in place and returns warnings and the images added. The results are read back as JSON text and
 * as the material index of a primitive. Replaced images that nothing shows any more are removed in
 * the same call, so the expected indices are those after the lists have closed up.
 */
#include "vantolin-core/model/gltf/edits/slot_images.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core {
namespace {

using testing::json_text;

// Mesh 0 "Car" has two textured primitives sharing material 0 "Body"; mesh 1 has an
// untextured primitive without UVs.
constexpr std::string_view kCar = R"({
  "meshes": [{"name": "Car", "primitives": [
      {"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "material": 0},
      {"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "material": 0}]},
    {"primitives": [{"attributes": {"POSITION": 0}}]}],
  "materials": [{"name": "Body", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0, "texCoord": 1},
    "metallicFactor": 0}}],
  "textures": [{"source": 0}]})";

// Images are kept in document.images, outside the JSON root, so they are added separately. Image i
// holds the single byte i, which lets a test tell which image stands at an index after others were
// removed.
GltfDocument car(std::string_view root = kCar, std::size_t images = 1) {
  GltfDocument document = testing::document_of(root);
  for (std::size_t i = 0; i < images; ++i) {
    document.images.push_back({.bytes = {static_cast<std::uint8_t>(i)}, .mime_type = "image/png"});
  }
  return document;
}

// The byte 42 differs from those car gives its images, so the painted image can be recognised by
// its content. Each target is a mesh index followed by a primitive index.
SlotImage paint(std::vector<std::pair<std::uint64_t, std::uint64_t>> targets, std::string name = "paint") {
  return SlotImage{.targets = std::move(targets), .name = std::move(name), .mime_type = "image/png", .bytes = {42}};
}

// The three lists are joined into one text, so a comparison also catches an unexpected change in a
// list the test is not mainly about. An absent list reads as "none", distinct from an empty one.
std::string materials_textures_samplers(const GltfDocument& document) {
  std::string out;
  for (const char* key : {"materials", "textures", "samplers"}) {
    const JsonValue* value = document.root.get(key);
    out += std::string(key) + "=" + (value ? json_text(*value) : "none") + "\n";
  }
  return out;
}

// Nothing is checked on the way down, so the mesh and primitive must exist and the primitive must
// have a numeric material.
std::uint64_t material_of(const GltfDocument& document, std::uint64_t mesh, std::uint64_t primitive) {
  const JsonValue& p = (*(*document.root.get("meshes")->if_array())[mesh].get("primitives")->if_array())[primitive];
  return static_cast<std::uint64_t>(*p.get("material")->if_number());
}

// With both users of material 0 targeted, nobody needs the old look, so no copy is made and the
// primitives keep their material index.
TEST(SlotImages, TargetingEveryUserChangesTheMaterialInPlaceAndDropsTheOldImage) {
  GltfDocument document = car();
  const SlotImage slot = paint({{0, 0}, {0, 1}});
  const auto result = replace_slot_images(document, std::span(&slot, 1));
  EXPECT_TRUE(result.warnings.empty());
  // The new image takes index 0 because the old one is gone. The reported index is the final one,
  // not the one at the time it was appended.
  ASSERT_EQ(result.added, (std::vector<AddedSlotImage>{{.image = 0, .slot = 0}}));
  ASSERT_EQ(document.images.size(), 1u);
  EXPECT_EQ(document.images[0].bytes, std::vector<std::uint8_t>{42});
  EXPECT_EQ(json_text(document.images[0].members), R"({"name":"paint"})");
  // The texture reference is replaced whole, so the old texCoord 1 disappears and the image is
  // mapped with UV set 0. Other material members, such as metallicFactor, stay.
  EXPECT_EQ(materials_textures_samplers(document),
            "materials=[{\"name\":\"Body\",\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0},"
            "\"metallicFactor\":0}}]\n"
            "textures=[{\"source\":0,\"sampler\":0}]\n"
            "samplers=[{}]\n");
  EXPECT_EQ(material_of(document, 0, 0), 0u);
  EXPECT_EQ(material_of(document, 0, 1), 0u);
}

TEST(SlotImages, TargetingSomeUsersSplitsTheMaterialOff) {
  GltfDocument document = car();
  // The same primitive is listed twice but is one user. Counting it as two would match the two
  // users of material 0 and wrongly change the material that primitive 0 still shows.
  const SlotImage slot = paint({{0, 1}, {0, 1}});
  const auto result = replace_slot_images(document, std::span(&slot, 1));
  EXPECT_TRUE(result.warnings.empty());
  EXPECT_EQ(result.added, (std::vector<AddedSlotImage>{{.image = 1, .slot = 0}}));
  EXPECT_EQ(document.images.size(), 2u);
  // The original material keeps its texture and its texCoord. The copy takes over metallicFactor
  // and points to a new texture with the new image, and the primitive is moved to the copy.
  EXPECT_EQ(materials_textures_samplers(document),
            "materials=[{\"name\":\"Body\",\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0,"
            "\"texCoord\":1},\"metallicFactor\":0}},{\"name\":\"Body (paint)\",\"pbrMetallicRoughness\":"
            "{\"baseColorTexture\":{\"index\":1},\"metallicFactor\":0}}]\n"
            "textures=[{\"source\":0},{\"source\":1,\"sampler\":0}]\n"
            "samplers=[{}]\n");
  EXPECT_EQ(material_of(document, 0, 0), 0u);
  EXPECT_EQ(material_of(document, 0, 1), 1u);

  // An unnamed material gives its copy the name "material (...)".
  GltfDocument unnamed = car(R"({"meshes": [{"primitives": [
      {"attributes": {"TEXCOORD_0": 0}, "material": 0}, {"attributes": {"TEXCOORD_0": 0}, "material": 0}]}],
      "materials": [{"name": ""}]})",
                             0);
  // The same slot is used again, since its target, primitive 1 of mesh 0, also exists here and
  // shares its material with primitive 0.
  replace_slot_images(unnamed, std::span(&slot, 1));
  // Index 1 is the copy, appended after the original. The [0] after get dereferences the returned
  // pointer.
  EXPECT_EQ(json_text((*unnamed.root.get("materials")->if_array())[1].if_object()->get("name")[0]),
            "\"material (paint)\"");
}

TEST(SlotImages, UsersAreCountedByTheirPositionInPrimitives) {
  // Primitive 3 shares material 0 with the targeted primitive 2 and must keep it, even with
  // a non-object element ahead of them.
  GltfDocument document = car(R"({"meshes": [{"primitives": [5,
      {"attributes": {"TEXCOORD_0": 0}, "material": 1}, {"attributes": {"TEXCOORD_0": 0}, "material": 0},
      {"attributes": {"TEXCOORD_0": 0}, "material": 0}]}], "materials": [{"name": "Body"}, {"name": "Trim"}]})",
                              0);
  // If the leading 5 were skipped when counting users, primitives 2 and 3 would be numbered 1 and
  // 2, both of them targets. Material 0 would then be changed in place and primitive 3 would
  // change with it.
  const SlotImage slot = paint({{0, 1}, {0, 2}});
  replace_slot_images(document, std::span(&slot, 1));
  EXPECT_EQ(material_of(document, 0, 1), 1u);
  EXPECT_EQ(material_of(document, 0, 2), 2u);
  EXPECT_EQ(material_of(document, 0, 3), 0u);
  // Primitive 1 is the only user of material 1, so that is edited in place, while primitive 2 gets
  // a copy at index 2. Both refer to texture 0, as one slot adds one texture however many
  // materials it reaches.
  EXPECT_EQ(json_text(*document.root.get("materials")),
            R"j([{"name":"Body"},{"name":"Trim","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}},)j"
            R"j({"name":"Body (paint)","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}])j");
}

TEST(SlotImages, UnusableTargetsAreNamedAndASlotWithoutTargetsAddsNothing) {
  GltfDocument document = car(R"({"meshes": [{"name": "Car", "primitives": [{"attributes": {"POSITION": 0}}]},
      {"name": "", "primitives": [5]}, {"primitives": [{"attributes": {"TEXCOORD_0": "0"}}]}, {}]})",
                              1);
  const std::string before = json_text(document.root);
  // Targets fail for different reasons: a mesh index past the end, no UV attribute, a primitive
  // that is not an object, a TEXCOORD_0 that is a string instead of an index, a mesh without
  // primitives, and a primitive index past the end.
  const SlotImage slot = paint({{7, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 4}});
  const auto result = replace_slot_images(document, std::span(&slot, 1));
  // Warnings come in target order. A missing primitive is reported by mesh index, even in the mesh
  // named Car, while missing UVs are reported by the mesh's name where it has one.
  EXPECT_EQ(result.warnings, (std::vector<std::string>{
                                 "paint: mesh 7 primitive 0 is not in the file — skipped there",
                                 "paint: Car has no UVs to map it with — skipped there",
                                 "paint: mesh 1 primitive 0 is not in the file — skipped there",
                                 "paint: mesh 2 has no UVs to map it with — skipped there",
                                 "paint: mesh 3 primitive 0 is not in the file — skipped there",
                                 "paint: mesh 0 primitive 4 is not in the file — skipped there",
                             }));
  EXPECT_TRUE(result.added.empty());
  EXPECT_EQ(document.images.size(), 1u);
  // With no usable target the root must be untouched, so not even an empty textures or samplers
  // list may appear.
  EXPECT_EQ(json_text(document.root), before);
}

// The three primitives have no material, a material index past the end, and an index whose element
// is a number. None gives anything to copy, so one new material is appended and serves all three.
// The 7 stays in place so that indices do not shift.
TEST(SlotImages, PrimitivesWithoutAUsableMaterialShareOneNewMaterial) {
  GltfDocument document = car(R"({"meshes": [{"primitives": [
      {"attributes": {"TEXCOORD_0": 0}}, {"attributes": {"TEXCOORD_0": 0}, "material": 4},
      {"attributes": {"TEXCOORD_0": 0}, "material": 0}]}], "materials": [7]})",
                              0);
  const SlotImage slot = paint({{0, 0}, {0, 1}, {0, 2}}, "");
  replace_slot_images(document, std::span(&slot, 1));
  EXPECT_EQ(materials_textures_samplers(document),
            "materials=[7,{\"name\":\"\",\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}]\n"
            "textures=[{\"source\":0,\"sampler\":0}]\n"
            "samplers=[{}]\n");
  for (int p = 0; p < 3; ++p) EXPECT_EQ(material_of(document, 0, p), 1u);
  EXPECT_EQ(json_text(document.images[0].members), "{}");
}

TEST(SlotImages, TheOldTexturesSamplerComesFirstThenAPlainOne) {
  struct Case {
    const char* samplers;
    const char* old_texture;
    const char* want_texture;  // the new texture
    std::size_t samplers_after;
  };
  // A sampler with wrap values of 10497, the glTF default, counts as plain even with a name and
  // extras. The element 3 is no sampler but keeps its index, so a new one lands at 2. The old
  // texture's own sampler 0 wins over the plain one at 1. A samplers value that is not an array is
  // replaced by a new list.
  const Case cases[] = {
      {R"([{"magFilter": 9729}, {"wrapS": 10497, "wrapT": 10497, "name": "s", "extras": {}}])", R"({"source": 0})",
       R"({"source":1,"sampler":1})", 2},
      {R"([{"magFilter": 9729}, 3])", R"({"source": 0})", R"({"source":1,"sampler":2})", 3},
      {R"([{"magFilter": 9729}, {}])", R"({"source": 0, "sampler": 0})", R"({"source":1,"sampler":0})", 2},
      {R"({"wrapS": 10497})", R"({"source": 0})", R"({"source":1,"sampler":0})", 1},
  };
  for (const Case& c : cases) {
    // Material 1 still uses texture 1, which shows image 0, so that image stays and the new one
    // becomes source 1.
    GltfDocument document = car(std::string(R"({"meshes": [{"primitives": [{"attributes": {"TEXCOORD_0": 0},
        "material": 0}]}], "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}},
        {"normalTexture": {"index": 1}}],
        "textures": [)") + c.old_texture +
                                    R"(, {"source": 0}], "samplers": )" + c.samplers + "}",
                                1);
    const SlotImage slot = paint({{0, 0}});
    replace_slot_images(document, std::span(&slot, 1));
    const JsonArray& textures = *document.root.get("textures")->if_array();
    // Texture 0 has lost its only user but stays, because textures are removed along with their
    // image and image 0 is still there. The new texture is therefore at index 2.
    ASSERT_EQ(textures.size(), 3u) << c.samplers;  // the old image stays: texture 1 still shows it
    EXPECT_EQ(json_text(textures[2]), c.want_texture) << c.samplers;
    EXPECT_EQ(document.root.get("samplers")->if_array()->size(), c.samplers_after) << c.samplers;
  }
}

// Slots are applied in order. The first splits material 0, so the second finds a copy used by
// primitive 1 alone and changes it in place, which is why the copy is still called "Body (paint)".
TEST(SlotImages, ASecondSlotOnTheSamePrimitivesReplacesTheFirstsImage) {
  GltfDocument document = car();
  const SlotImage slots[] = {paint({{0, 1}}), paint({{0, 1}}, "gloss")};
  const auto result = replace_slot_images(document, slots);
  // The first slot's image is no longer shown at the end, so it is removed and has no entry here.
  // The second slot's image ends up at index 1.
  EXPECT_EQ(result.added, (std::vector<AddedSlotImage>{{.image = 1, .slot = 1}}));
  ASSERT_EQ(document.images.size(), 2u);
  // Both slots carry the same byte, so the name is what tells their images apart.
  EXPECT_EQ(json_text(document.images[1].members), R"({"name":"gloss"})");
  EXPECT_EQ(materials_textures_samplers(document),
            "materials=[{\"name\":\"Body\",\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0,"
            "\"texCoord\":1},\"metallicFactor\":0}},{\"name\":\"Body (paint)\",\"pbrMetallicRoughness\":"
            "{\"baseColorTexture\":{\"index\":1},\"metallicFactor\":0}}]\n"
            "textures=[{\"source\":0},{\"source\":1,\"sampler\":0}]\n"
            "samplers=[{}]\n");
}

TEST(SlotImages, AnExtensionSourceNamesTheImageAndLaterSourcesMoveDown) {
  // Texture 0 shows image 2 through its extension whatever the lists say; texture 1 still
  // shows image 0 and names image 2 in a second extension, which is stale once 2 is gone.
  GltfDocument document = car(R"({"meshes": [{"primitives": [{"attributes": {"TEXCOORD_0": 0}, "material": 0}]}],
      "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}},
        {"emissiveTexture": {"index": 2}, "normalTexture": {"index": 1}}],
      "textures": [{"source": 0, "extensions": {"EXT_texture_webp": {"source": 2}}},
        {"source": 3, "extensions": {"A": {"source": 0}, "B": {"source": 2}}}, {"source": 3}]})",
                              4);
  const SlotImage slot = paint({{0, 0}});
  const auto result = replace_slot_images(document, std::span(&slot, 1));
  // Four images plus the new one make five. Removing image 2 moves the new one from 4 to 3.
  EXPECT_EQ(result.added, (std::vector<AddedSlotImage>{{.image = 3, .slot = 0}}));
  ASSERT_EQ(document.images.size(), 4u);
  // Old image 3 has moved down to index 2. Image 1, which no texture names, is not removed, since
  // only the replaced image is cleared out.
  EXPECT_EQ(document.images[2].bytes, std::vector<std::uint8_t>{3});
  // Old texture 0 goes with its image, so textures 1 and 2 become 0 and 1 and the material
  // references follow. Source 3 becomes 2, A keeps source 0 because it lies below the gap, and B
  // loses its source as the image it named is gone.
  EXPECT_EQ(materials_textures_samplers(document),
            "materials=[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":2}}},"
            "{\"emissiveTexture\":{\"index\":1},\"normalTexture\":{\"index\":0}}]\n"
            "textures=[{\"source\":2,\"extensions\":{\"A\":{\"source\":0},\"B\":{}}},{\"source\":2},"
            "{\"source\":3,\"sampler\":0}]\n"
            "samplers=[{}]\n");
}

}  // namespace
}  // namespace vantolin::core
