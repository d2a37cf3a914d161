// The cook preview: what a read-back .hubo becomes as a glTF document.
#include <gtest/gtest.h>

#include <cstring>

#include "vantolin-core/model/cook/preview.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core {
namespace {

using namespace testing;

// Builds small models in memory, turns them into a preview against one fixed source document,
// loads the result and compares its JSON and accessor values with literals. A test starts from
// this three-vertex mesh and sets the streams it is about. It then calls preview_of, which runs
// the write and load round trip, and reads root arrays through array(). Materials come from the
// MeshSource list, whose entries line up with the model's meshes.
hubo::StoredMesh triangle(std::string name) {
  hubo::StoredMesh m;
  m.name = std::move(name);
  m.vertex_count = 3;
  m.indices = hubo::MeshIndices::for_vertex_count({0, 1, 2}, 3);
  m.positions = hubo::FloatPositions{{0, 0, 0, 1, 0, 0, 0, 1, 0}};
  return m;
}

// Material 0 is textured, masked and extended; the root carries what a .hubo drops.
GltfDocument source() {
  return document_of(
      R"({"asset":{"version":"2.0"},"cameras":[{"type":"perspective","perspective":{"yfov":1,"znear":0.1}}],
      "extensionsUsed":["EXT_mesh_gpu_instancing","EXT_texture_webp","KHR_materials_emissive_strength"],
      "materials":[{"name":"paint","normalTexture":{"index":0},"emissiveTexture":{"index":0},"alphaMode":"BLEND",
        "pbrMetallicRoughness":{"baseColorFactor":[1,0.5,0.5,1],"baseColorTexture":{"index":0,"texCoord":1},
          "metallicRoughnessTexture":{"index":0}},
        "extensions":{"KHR_materials_emissive_strength":{"emissiveStrength":2}}}],
      "nodes":[{"mesh":0,"extensions":{"EXT_mesh_gpu_instancing":{"attributes":{}}}}],
      "animations":[{"channels":[],"samplers":[]}]})");
}

// A missing key and a value that is not an array both look like an empty array. The static
// fallback lets callers hold the result by reference; a result found in the document lives as long
// as that document.
const JsonArray& array(const JsonObject& root, std::string_view key) {
  static const JsonArray empty;
  const JsonValue* v = root.get(key);
  return v && v->if_array() ? *v->if_array() : empty;
}

// Non-fatal expectations are used because GoogleTest's fatal ones need a function that returns
// void. If the loader rejects the preview, the failure is recorded and the caller gets an empty
// document.
GltfDocument preview_of(const hubo::HuboFile& model, const std::vector<MeshSource>& sources) {
  auto bytes = hubo_preview_gltf(source(), model, sources);
  EXPECT_TRUE(bytes) << bytes.error();
  auto document = load_gltf(*bytes);
  EXPECT_TRUE(document) << document.error();
  return document ? std::move(*document) : GltfDocument{};
}

// Three meshes cover three ways to get a material: textured and masked from source material 0,
// plain from the same material, and with no source material.
TEST(CookPreview, MaterialsTexturesAndWhatTheFileDoesNotCarry) {
  hubo::HuboFile model;
  hubo::StoredMesh masked = triangle("a");
  // The number indexes model.images, which holds a single image.
  masked.texture = 0;
  masked.cutoff = 0.5f;
  masked.colours = hubo::OneColour{{255, 0, 51, 255}};
  hubo::StoredMesh rebuilt = triangle("c");
  // The reader gives corners of degenerate triangles no direction.
  rebuilt.normals = hubo::RebuiltNormals{{0, 0, 0, 0, 0.6f, 0.8f, 0, 0, 0}, 45};
  model.meshes = {masked, triangle("b"), rebuilt};
  // The choices differ from linear filtering and repeat wrapping, so a sampler that was not
  // carried over would show up in the expected numbers below.
  hubo::ImageSampler nearest{.wrap_s = hubo::WrapMode::ClampToEdge,
                             .wrap_t = hubo::WrapMode::MirroredRepeat,
                             .mag_nearest = true,
                             .min_nearest = true};
  model.images = {
      hubo::HuboImage{.bytes = {0x89, 'P', 'N', 'G', 1, 2, 3}, .kind = hubo::HuboImageKind::Png, .sampler = nearest}};
  // Meshes "a" and "b" name the same source material, and the last entry leaves the material unset
  // for "c".
  const std::vector<MeshSource> sources{{.material = 0}, {.material = 0}, {}};
  const GltfDocument d = preview_of(model, sources);
  const JsonObject& root = d.root;

  EXPECT_TRUE(array(root, "animations").empty());
  EXPECT_EQ(array(root, "cameras").size(), 1u);
  // EXT_texture_webp is gone because the image is a PNG, and the instancing extension has gone
  // along with the source's nodes.
  EXPECT_EQ(json_string_array(root, "extensionsUsed"), std::vector<std::string>{"KHR_materials_emissive_strength"});
  ASSERT_EQ(d.images.size(), 1u);
  EXPECT_EQ(d.images[0].bytes, model.images[0].bytes);
  EXPECT_EQ(d.images[0].mime_type, "image/png");
  ASSERT_EQ(array(root, "textures").size(), 1u);
  EXPECT_EQ(array(root, "textures")[0], json_object(R"({"source":0,"sampler":0})"));
  // These are the glTF numbers for nearest magnification, nearest minification with linear
  // mipmaps, clamp to edge and mirrored repeat.
  EXPECT_EQ(array(root, "samplers")[0],
            json_object(R"({"magFilter":9728,"minFilter":9986,"wrapS":33071,"wrapT":33648})"));

  const JsonArray& materials = array(root, "materials");
  // One source material yields two here, because the meshes that share it differ in texture and
  // cutoff. The third belongs to the mesh without a source.
  ASSERT_EQ(materials.size(), 3u);
  // The masked, textured copy of the source material; its texture slots other than the
  // base colour are gone, the extension stays.
  EXPECT_EQ(materials[0], json_object(R"({"name":"paint","alphaMode":"MASK","alphaCutoff":0.5,
      "pbrMetallicRoughness":{"baseColorFactor":[1,0.5,0.5,1],"baseColorTexture":{"index":0}},
      "extensions":{"KHR_materials_emissive_strength":{"emissiveStrength":2}}})"));
  // The same source material without a texture: a material of its own, opaque (the
  // writer leaves out the default mode), without the base colour texture.
  EXPECT_EQ(materials[1], json_object(R"({"name":"paint","pbrMetallicRoughness":{"baseColorFactor":[1,0.5,0.5,1]},
      "extensions":{"KHR_materials_emissive_strength":{"emissiveStrength":2}}})"));
  // No source material: nothing but an empty PBR block.
  EXPECT_EQ(materials[2], json_object(R"({"pbrMetallicRoughness":{}})"));

  const JsonArray& meshes = array(root, "meshes");
  ASSERT_EQ(meshes.size(), 3u);
  EXPECT_EQ(*meshes[1].get("primitives")->if_array()->at(0).get("material")->if_number(), 1.0);
  const JsonValue* attributes = meshes[0].get("primitives")->if_array()->at(0).get("attributes");
  ASSERT_TRUE(attributes->get("COLOR_0"));
  // Mesh "a" stored neither normals nor joints, so its primitive must not name such attributes.
  EXPECT_FALSE(attributes->get("NORMAL"));
  EXPECT_FALSE(attributes->get("JOINTS_0"));
  const Accessor& colours = d.accessors.at(static_cast<std::size_t>(*attributes->get("COLOR_0")->if_number()));
  // The one stored colour is repeated for the three vertices and scaled from bytes: 51 / 255 =
  // 0.2.
  EXPECT_EQ(read_accessor_elements(colours), (std::vector<float>{1, 0, 0.2f, 1, 1, 0, 0.2f, 1, 1, 0, 0.2f, 1}));
  const JsonValue* rebuilt_attributes = meshes[2].get("primitives")->if_array()->at(0).get("attributes");
  // The two zero normals come out as (0, 0, 1), since glTF asks for unit-length normals. The
  // middle one already has length 1 (0.36 + 0.64) and is kept.
  EXPECT_EQ(
      read_accessor_elements(d.accessors.at(static_cast<std::size_t>(*rebuilt_attributes->get("NORMAL")->if_number()))),
      (std::vector<float>{0, 0, 1, 0, 0.6f, 0.8f, 0, 0, 1}));
  EXPECT_FALSE(root.get("skins"));
  // The source has one node and the model three meshes, so three nodes show that the node list is
  // built from the model.
  ASSERT_EQ(array(root, "nodes").size(), 3u);
  for (const JsonValue& node : array(root, "nodes")) {
    EXPECT_FALSE(node.get("skin"));
    EXPECT_FALSE(node.get("extensions"));
  }
}

TEST(CookPreview, WebpImagesAndCutoffText) {
  hubo::HuboFile model;
  hubo::StoredMesh m = triangle("a");
  m.texture = 0;
  m.cutoff = 0.3f;  // written as 0.3, the shortest text of the float
  model.meshes = {m};
  // Four bytes are not a decodable image, so the MIME type has to come from the declared kind.
  model.images = {hubo::HuboImage{.bytes = {'R', 'I', 'F', 'F'}, .kind = hubo::HuboImageKind::Webp}};
  const GltfDocument d = preview_of(model, {{.material = 5}});  // past the materials: an empty start
  // The material starts empty here, yet the emissive extension stays listed: the source's entry is
  // kept whether or not a material uses it.
  EXPECT_EQ(json_string_array(d.root, "extensionsUsed"),
            (std::vector<std::string>{"EXT_texture_webp", "KHR_materials_emissive_strength"}));
  EXPECT_TRUE(json_string_array(d.root, "extensionsRequired").empty());
  EXPECT_EQ(d.images.at(0).mime_type, "image/webp");
  const JsonValue& material = array(d.root, "materials").at(0);
  // As a double, 0.3f is about 0.3000000119, so this exact comparison passes because the number
  // went through its short text form.
  EXPECT_EQ(*material.get("alphaCutoff")->if_number(), 0.3);
  // With no sampler given, the preview spells out linear filtering with mipmaps (9729, 9987) and
  // repeat wrapping (10497).
  EXPECT_EQ(array(d.root, "samplers").at(0),
            json_object(R"({"magFilter":9729,"minFilter":9987,"wrapS":10497,"wrapT":10497})"));
}

TEST(CookPreview, SkinBonesComeFirstAndSkinnedMeshesUseIt) {
  hubo::HuboFile model;
  hubo::StoredMesh skinned = triangle("body");
  // There are four joint slots per vertex, and the numbers index model.skin. The middle vertex is
  // shared by joints 1 and 0.
  skinned.joints = std::vector<std::uint16_t>{0, 1, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
  // The four weights of a vertex add up to 255, the byte form of 1; for the middle vertex that is
  // 128 + 127.
  skinned.weights = std::vector<std::uint8_t>{255, 0, 0, 0, 128, 127, 0, 0, 255, 0, 0, 0};
  // A quantised shipped normal: values at the top of their 8-bit container.
  hubo::QuantizedStream normals;
  normals.bits = 8;
  normals.container = 8;
  // Two values are stored per normal, so six cover the three vertices and must come back as nine
  // floats.
  normals.values = {255, 255, 127, 127, 0, 0};
  skinned.normals = normals;
  model.meshes = {skinned, triangle("prop")};
  hubo::HuboBone root{.name = "hips"}, spine{.name = "spine", .parent = 0u}, other{.name = "other"};
  spine.translation = {0, 1, 0};
  // Element 13 is the y translation of a column-major 4x4 matrix; -1 undoes the spine's offset of
  // 1 along y.
  spine.inverse_bind[13] = -1;
  model.skin = std::vector<hubo::HuboBone>{root, spine, other};
  const GltfDocument d = preview_of(model, {});

  const JsonArray& nodes = array(d.root, "nodes");
  // Three bones and two meshes make five nodes: 0 to 2 are the bones in skin order, 3 is "body"
  // and 4 is "prop".
  ASSERT_EQ(nodes.size(), 5u);
  EXPECT_EQ(*nodes[0].get("name")->if_string(), JsString("hips"));
  // The expected array is wrapped in an object and taken out again because the helper parses a
  // JSON object.
  EXPECT_EQ(*nodes[0].get("children"), json_object(R"({"c":[1]})").get("c")->clone());
  EXPECT_FALSE(nodes[1].get("children"));
  EXPECT_EQ(*nodes[1].get("translation"), json_object(R"({"t":[0,1,0]})").get("t")->clone());
  EXPECT_EQ(*nodes[3].get("skin")->if_number(), 0.0);
  EXPECT_FALSE(nodes[4].get("skin"));
  // The scene lists root nodes. Node 1, the spine, is absent because it hangs under the hips;
  // listing it as well would give it two places in the tree.
  EXPECT_EQ(*array(d.root, "scenes").at(0).get("nodes"), json_object(R"({"n":[0,2,3,4]})").get("n")->clone());
  const JsonValue& skin = array(d.root, "skins").at(0);
  EXPECT_EQ(*skin.get("joints"), json_object(R"({"j":[0,1,2]})").get("j")->clone());
  const Accessor& binds = d.accessors.at(static_cast<std::size_t>(*skin.get("inverseBindMatrices")->if_number()));
  // The matrices lie one after another at 16 floats per bone, so 16 + 13 is element 13 of the
  // spine, the second bone.
  EXPECT_EQ(read_accessor_elements(binds).at(16 + 13), -1.0f);

  const JsonValue* attributes = array(d.root, "meshes").at(0).get("primitives")->if_array()->at(0).get("attributes");
  const auto elements = [&](std::string_view key) {
    return read_accessor_elements(d.accessors.at(static_cast<std::size_t>(*attributes->get(key)->if_number())));
  };
  EXPECT_EQ(elements("JOINTS_0"), (std::vector<float>{0, 1, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}));
  // Element 4 is the first weight of the second vertex, stored as 128 and read back normalised,
  // about 0.502.
  EXPECT_EQ(elements("WEIGHTS_0").at(4), 128.0f / 255.0f);
  const auto n = elements("NORMAL");
  ASSERT_EQ(n.size(), 9u);
  for (int v = 0; v < 3; ++v) {
    // Decoding from 8 bits moves a direction slightly but must still give unit length, so the
    // squared length is checked for the three vertices.
    EXPECT_NEAR(n[3 * v] * n[3 * v] + n[3 * v + 1] * n[3 * v + 1] + n[3 * v + 2] * n[3 * v + 2], 1.0, 1e-6);
  }
  EXPECT_EQ(n[2], -1.0f);         // the folded corner (255, 255)
  EXPECT_NEAR(n[5], 1.0, 0.001);  // near the middle, (127, 127)
}

}  // namespace
}  // namespace vantolin::core
