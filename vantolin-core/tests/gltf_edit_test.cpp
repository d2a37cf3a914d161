/*
 * Checks edits to a glTF model at two levels: image bytes and texture JSON in a GltfDocument held
 * in memory, and material factors in a bare JsonObject or a whole GLB. The image tests hand a span
 * of EditedImage to replace_edited_images, then look at the images and the texture JSON it
 * rewrote. The material tests read and write factors on one JSON object first, then list and edit
 * them through packed GLBs. Expected JSON is compared as exact text, so member order and, in the
 * GLB edits, number spelling are part of the result.
 */
#include "vantolin-core/model/gltf/edits/edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core {
namespace {

using testing::json_object;
using testing::json_text;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// A failed pack is recorded and yields an empty vector, so the calling test runs on without
// dereferencing a missing result. The JSON text is not checked here, which lets tests pack broken
// JSON on purpose.
std::vector<std::uint8_t> glb_of(std::string_view json, const std::vector<std::uint8_t>& bin = {}) {
  auto packed = pack_glb(bytes_of(json), bin);
  EXPECT_TRUE(packed.ok());
  return packed.ok() ? *packed : std::vector<std::uint8_t>{};
}

// The content is the same for each image, so tests tell images apart by length and media type
// alone.
GltfImage image_of(std::size_t length, std::string mime = "image/png") {
  return GltfImage{.bytes = std::vector<std::uint8_t>(length, 7), .mime_type = std::move(mime)};
}

TEST(EditedImages, AnEditFindsItsImageByIndexThenByLength) {
  struct Case {
    const char* what;
    std::uint64_t index;
    std::uint64_t source_length;
    int replaced;  // -1: none
  };
  // The document holds images of 5, 10 and 10 bytes. Index 2 with length 10 takes image 2 although
  // image 1 is as long, so the index wins when its length agrees. With index 9 the search by
  // length takes the first match, image 1. Length 4 fits nothing.
  const Case cases[] = {
      {"the index and its length agree", 2, 10, 2},
      {"only image 0 has the length", 2, 5, 0},
      {"the index is past the images", 9, 10, 1},
      {"no image has the length", 2, 4, -1},
  };
  for (const Case& c : cases) {
    GltfDocument document;
    document.images = {image_of(5), image_of(10), image_of(10)};
    const EditedImage edit{
        .bytes = {1, 2, 3}, .mime_type = "image/jpeg", .image_index = c.index, .source_length = c.source_length};
    const auto warnings = replace_edited_images(document, std::span(&edit, 1));
    // All three images are looked at, so an edit that also changed a neighbour would fail the
    // case.
    for (int i = 0; i < 3; ++i) {
      const bool hit = i == c.replaced;
      EXPECT_EQ(document.images[i].bytes.size(), hit ? 3u : (i == 0 ? 5u : 10u)) << c.what << " image " << i;
      EXPECT_EQ(*document.images[i].mime_type, hit ? "image/jpeg" : "image/png") << c.what;
    }
    // The warning quotes the index the edit asked for, here 2, and the document's images stay as
    // they were.
    if (c.replaced < 0) {
      ASSERT_EQ(warnings.size(), 1u) << c.what;
      EXPECT_EQ(warnings[0], "image 2 no longer matches the source GLB — left unchanged");
    } else {
      EXPECT_TRUE(warnings.empty()) << c.what;
    }
  }
}

TEST(EditedImages, WebpImagesAreDeclaredThroughTheExtensionAndUndeclaredAfterTheLast) {
  // Four texture shapes are covered: a source with a sampler, a source of an image that stays PNG,
  // no source at all, and a source beside another extension. The WebP name is already in
  // "extensionsUsed" and must not be added twice.
  GltfDocument document = testing::document_of(R"({
    "extensionsUsed": ["EXT_texture_webp", "KHR_texture_transform"],
    "textures": [{"source": 0, "sampler": 0}, {"source": 1}, {}, {"source": 0, "extensions": {"X": {}}}]})");
  document.images = {image_of(4), image_of(6)};
  const EditedImage to_webp{.bytes = {9}, .mime_type = "image/webp", .image_index = 0, .source_length = 4};
  EXPECT_TRUE(replace_edited_images(document, std::span(&to_webp, 1)).empty());
  // Textures 0 and 3 use image 0, so their "source" moves into the extension object, next to "X"
  // where that exists. "extensionsRequired" is created because those textures no longer have a
  // plain source.
  EXPECT_EQ(json_text(document.root),
            R"({"extensionsUsed":["EXT_texture_webp","KHR_texture_transform"],)"
            R"("textures":[{"sampler":0,"extensions":{"EXT_texture_webp":{"source":0}}},{"source":1},{},)"
            R"({"extensions":{"X":{},"EXT_texture_webp":{"source":0}}}],)"
            R"("extensionsRequired":["EXT_texture_webp"]})");

  // The first edit left image 0 with the single byte 9, so source_length is 1 here. The original
  // length of 4 would match no image by now.
  const EditedImage back{.bytes = {1, 2}, .mime_type = "image/png", .image_index = 0, .source_length = 1};
  EXPECT_TRUE(replace_edited_images(document, std::span(&back, 1)).empty());
  // An "extensions" object left empty is removed from texture 0, while texture 3 keeps its own for
  // "X". The name leaves both lists, but the emptied "extensionsRequired" array remains.
  EXPECT_EQ(json_text(document.root),
            R"({"extensionsUsed":["KHR_texture_transform"],)"
            R"("textures":[{"sampler":0,"source":0},{"source":1},{},{"extensions":{"X":{}},"source":0}],)"
            R"("extensionsRequired":[]})");
}

TEST(EditedImages, AStaleWebpReferenceToNoImageFallsBackToAPlainSource) {
  GltfDocument document =
      testing::document_of(R"({"textures": [{"extensions": {"EXT_texture_webp": {"source": 3}}}]})");
  document.images = {image_of(4)};
  // The document has one image, so source 3 names none and cannot be WebP. The index is still
  // carried over as it stands, and the empty "extensions" object goes.
  sync_webp_textures(document);
  EXPECT_EQ(json_text(document.root), R"({"textures":[{"source":3}]})");
}

TEST(MaterialFactors, InvalidMembersReadAsTheirDefaults) {
  struct Case {
    const char* material;
    MaterialFactors want;
  };
  // A vector of the wrong length is dropped whole: three base color entries or two emissive ones
  // give the default. In a vector of the right length a bad entry falls back alone, so [0.5, "x",
  // 0.25, 1] reads as 0.5, 1, 0.25, 1. Types are not converted: "0" is no number, 1 is no boolean,
  // and "mask" in lower case is no alpha mode.
  const Case cases[] = {
      {R"({"pbrMetallicRoughness": {"baseColorFactor": [0.5, 0.5, 0.5]}})", {}},
      {R"({"pbrMetallicRoughness": {"baseColorFactor": [0.5, "x", 0.25, 1], "metallicFactor": "0",
          "roughnessFactor": 0.25}})",
       {.base_color = {0.5, 1, 0.25, 1}, .roughness = 0.25}},
      {R"({"pbrMetallicRoughness": 3, "metallicFactor": 0})", {}},
      {R"({"emissiveFactor": [1, null, 0.5], "alphaMode": "mask", "alphaCutoff": "0.1", "doubleSided": 1})",
       {.emissive = {1, 0, 0.5}}},
      {R"({"emissiveFactor": [1, 1], "alphaMode": "BLEND", "alphaCutoff": 0.75, "doubleSided": true})",
       {.alpha_cutoff = 0.75, .alpha_mode = MaterialAlphaMode::Blend, .double_sided = true}},
      {R"({"alphaMode": "MASK"})", {.alpha_mode = MaterialAlphaMode::Mask}},
  };
  for (const Case& c : cases) EXPECT_EQ(read_material_factors(json_object(c.material)), c.want) << c.material;
}

TEST(MaterialFactors, WritingTouchesOnlyWhatDiffersAndDropsDefaults) {
  JsonObject material = json_object(R"({"name": "m"})");
  MaterialFactors wanted;
  // Metallic defaults to 1, so 0 has to be written, and "pbrMetallicRoughness" is created to hold
  // it.
  wanted.metallic = 0;
  write_material_factors(material, wanted);
  EXPECT_EQ(json_text(material), R"({"name":"m","pbrMetallicRoughness":{"metallicFactor":0}})");
  // Back at the default, the member is removed, and so is the object that held nothing else.
  wanted.metallic = 1;
  write_material_factors(material, wanted);
  EXPECT_EQ(json_text(material), R"({"name":"m"})");

  // Textures and unknown members stay, and members keep their places.
  material = json_object(R"({"alphaMode": "BLEND", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0},
      "roughnessFactor": 0.5}, "doubleSided": true, "emissiveFactor": [0, 0, 0], "extras": 1})");
  // Starting from the factors read keeps the others at their current values. Roughness 1, Opaque
  // and single-sided are defaults, so their members vanish. The emissive vector is rewritten in
  // its place, while base color and cutoff are new and go to the end of their objects.
  wanted = read_material_factors(material);
  wanted.base_color = {0.25, 0.5, 1, 1};
  wanted.roughness = 1;
  wanted.alpha_mode = MaterialAlphaMode::Opaque;
  wanted.double_sided = false;
  wanted.emissive = {0, 0, 0.5};
  wanted.alpha_cutoff = 0.25;
  write_material_factors(material, wanted);
  EXPECT_EQ(json_text(material),
            R"({"pbrMetallicRoughness":{"baseColorTexture":{"index":0},"baseColorFactor":[0.25,0.5,1,1]},)"
            R"("emissiveFactor":[0,0,0.5],"extras":1,"alphaCutoff":0.25})");
  EXPECT_EQ(read_material_factors(material), wanted);

  // A default value stated in the file is left alone while it stays the wanted value.
  material = json_object(R"({"pbrMetallicRoughness": {"metallicFactor": 1}, "alphaCutoff": 0.5})");
  // Wanted and current factors are equal, so nothing is written, even though 1 and 0.5 are the
  // defaults.
  write_material_factors(material, read_material_factors(material));
  EXPECT_EQ(json_text(material), R"({"pbrMetallicRoughness":{"metallicFactor":1},"alphaCutoff":0.5})");
}

TEST(GlbMaterials, ListsEveryElementWithItsNameOrPosition) {
  const auto glb = glb_of(R"({"asset":{"version":"2.0"},"materials":[{"name":"Body",
      "pbrMetallicRoughness":{"metallicFactor":0.25}}, 5, {"name":""}, {"name": 7}, {"doubleSided": true}]})");
  auto list = list_glb_materials(glb);
  ASSERT_TRUE(list.ok()) << list.error();
  ASSERT_EQ(list->size(), 5u);
  // The number 5 in the array is listed as well, which keeps each index equal to the position in
  // the JSON. A name that is absent, empty or not a string gives way to "material" and that
  // position.
  const char* names[] = {"Body", "material 1", "material 2", "material 3", "material 4"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ((*list)[i].name, names[i]);
    EXPECT_EQ((*list)[i].index, i);
  }
  EXPECT_EQ((*list)[0].factors.metallic, 0.25);
  EXPECT_TRUE((*list)[4].factors.double_sided);

  // "materials" that is not an array counts as no materials, not as an error.
  auto none = list_glb_materials(glb_of(R"({"asset":{"version":"2.0"},"materials":{}})"));
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

TEST(GlbMaterials, UnreadableGlbsGiveTheReadersMessage) {
  EXPECT_EQ(list_glb_materials(bytes_of("not a glb at all")).error(), "Invalid glTF 2.0 binary.");
  // The byte 0xFF occurs in no valid UTF-8 text, so reading fails on the encoding before JSON
  // syntax matters.
  std::string bad_utf8 = "{\"a\":\"\xff\"}";
  EXPECT_EQ(list_glb_materials(glb_of(bad_utf8)).error(), "The GLB's JSON chunk is not UTF-8.");
  EXPECT_FALSE(list_glb_materials(glb_of("{\"a\":")).ok());
  // Trailing NULs and spaces are padding, not text.
  std::string padded = std::string(R"({"materials":[{}]})") + std::string(3, '\0') + "  ";
  auto read = list_glb_materials(glb_of(padded));
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->size(), 1u);
}

TEST(GlbMaterials, EditsPatchTheJsonChunkAndKeepTheBinChunk) {
  // Spellings such as 1.0e0, 0.10 and 1.50 would change if the numbers were parsed and printed
  // again, so they show whether the text was patched or rewritten.
  const std::string json =
      R"({"asset":{"version":"2.0"},"materials":[{"name":"A","pbrMetallicRoughness":{"roughnessFactor":1.0e0}},)"
      R"({"name":"B","emissiveFactor":[0.10,0,0]}],"extras":{"n":1.50}})";
  const std::vector<std::uint8_t> bin = {1, 2, 3, 4, 5, 6, 7, 8};
  const auto glb = glb_of(json, bin);

  MaterialEdits edits;
  // Roughness keeps its default of 1, which equals the 1.0e0 in the file, so that member is not
  // touched. Material 1 has no entry in the edits and must stay as it is.
  MaterialFactors a;
  a.metallic = 0;
  a.base_color = {1, 0, 0, 1};
  edits[0] = a;
  auto out = apply_glb_material_edits(glb, edits);
  ASSERT_TRUE(out.ok()) << out.error();
  auto chunks = read_glb_container(*out);
  ASSERT_TRUE(chunks.ok());
  ASSERT_TRUE(chunks->bin);
  EXPECT_EQ(std::vector<std::uint8_t>(chunks->bin->begin(), chunks->bin->end()), bin);
  // The JSON chunk is padded with spaces to a multiple of four bytes, so they are trimmed before
  // the text is compared.
  std::string text(chunks->json.begin(), chunks->json.end());
  while (text.back() == ' ') text.pop_back();
  // Unchanged numbers keep the spelling they had.
  EXPECT_EQ(text,
            R"({"asset":{"version":"2.0"},"materials":[{"name":"A","pbrMetallicRoughness":{"roughnessFactor":1.0e0,)"
            R"("baseColorFactor":[1,0,0,1],"metallicFactor":0}},{"name":"B","emissiveFactor":[0.10,0,0]}],)"
            R"("extras":{"n":1.50}})");
  auto listed = list_glb_materials(*out);
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ((*listed)[0].factors, a);
}

TEST(GlbMaterials, UnchangedAndFailedEditsGiveNoNewBytes) {
  const auto glb = glb_of(
      R"({"materials":[{"name":"A","pbrMetallicRoughness":{"metallicFactor":0.5}},{},{},{},{"doubleSided":false}]})");
  EXPECT_EQ(*apply_glb_material_edits(glb, {}), glb);
  auto listed = list_glb_materials(glb);
  ASSERT_TRUE(listed.ok());
  MaterialEdits same;
  // Writing back the listed factors must return the input byte for byte, including material 4,
  // which states the default false.
  for (const MaterialInfo& info : *listed) same[info.index] = info.factors;
  EXPECT_EQ(*apply_glb_material_edits(glb, same), glb);

  // The edit of material 1 is valid, but the one for 7 fails the whole call, so no partly edited
  // GLB comes back.
  MaterialEdits past_the_end{{1, MaterialFactors{.metallic = 0}}, {7, MaterialFactors{}}};
  auto failed = apply_glb_material_edits(glb, past_the_end);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "The model has no material 7.");
  // An element that is not an object cannot be edited, although list_glb_materials gives it an
  // entry.
  EXPECT_EQ(apply_glb_material_edits(glb_of(R"({"materials":[{}, 3]})"), {{1, MaterialFactors{}}}).error(),
            "The model has no material 1.");
  EXPECT_EQ(apply_glb_material_edits(glb_of(R"({"meshes":[]})"), {{0, MaterialFactors{}}}).error(),
            "The model has no materials to edit.");
  EXPECT_EQ(apply_glb_material_edits(glb_of(R"([1])"), {{0, MaterialFactors{}}}).error(),
            "The model has no materials to edit.");
  EXPECT_EQ(apply_glb_material_edits(bytes_of("xx"), {{0, MaterialFactors{}}}).error(), "Invalid glTF 2.0 binary.");
}

}  // namespace
}  // namespace vantolin::core
