// Blinn–Phong and PBR values of glTF materials, and which texture each shading model gets.
#include <gtest/gtest.h>

#include <cmath>

#include "vantolin-ui/draw/materials.h"
#include "vantolin-ui/tests/draw_fixture.h"

namespace vantolin::ui {
namespace {

using core::testing::json_object;

// The expected numbers fit specular = (1 - r)² and shininess = 2 / r⁴ - 2, with roughness r held
// to at least 0.05 and shininess to 1 .. 512. Roughness 0.5 gives 0.25 and 30; 0 gives 0.95² =
// 0.9025 and the cap of 512; 1 gives 0 and the floor of 1. A material without roughness counts as
// 1.
TEST(DrawMaterials, EngineValuesFromRoughnessColourAndAlpha) {
  struct Case {
    const char* material;
    bool textured;
    std::array<float, 3> diffuse, specular;
    // The cutoff is rounded to six decimals (0.1234567 becomes 0.123457) and is read only under
    // the exact mode "MASK"; lower-case "mask" with 0.2 still yields the default 0.5.
    float shininess, alpha_cutoff;
    // Cull is 2 for a doubleSided that is the boolean true and 0 otherwise; the number 1 does not
    // count as true.
    std::uint8_t alpha_test, unlit, cull;
  } cases[] = {
      {R"({"pbrMetallicRoughness":{"roughnessFactor":0.5}})",
       false,
       {1, 1, 1},
       {0.25f, 0.25f, 0.25f},
       30,
       0.5f,
       0,
       0,
       0},
      {R"({"pbrMetallicRoughness":{"roughnessFactor":0}})",
       false,
       {1, 1, 1},
       {0.9025f, 0.9025f, 0.9025f},
       512,
       0.5f,
       0,
       0,
       0},
      {R"({"pbrMetallicRoughness":{"roughnessFactor":1}})", false, {1, 1, 1}, {0, 0, 0}, 1, 0.5f, 0, 0, 0},
      {R"({})", false, {1, 1, 1}, {0, 0, 0}, 1, 0.5f, 0, 0, 0},
      {R"({"pbrMetallicRoughness":{"baseColorFactor":[0.3333333333,0.5,1,0.25]}})",
       false,
       {0.333333f, 0.5f, 1},
       {0, 0, 0},
       1,
       0.5f,
       0,
       0,
       0},
      // Three numbers, or a string among four, are no colour.
      {R"({"pbrMetallicRoughness":{"baseColorFactor":[0.5,0.5,0.5]}})", false, {1, 1, 1}, {0, 0, 0}, 1, 0.5f, 0, 0, 0},
      {R"({"pbrMetallicRoughness":{"baseColorFactor":[0.5,"0.5",0.5,1]}})",
       false,
       {1, 1, 1},
       {0, 0, 0},
       1,
       0.5f,
       0,
       0,
       0},
      {R"({"alphaMode":"MASK"})", false, {1, 1, 1}, {0, 0, 0}, 1, 0.5f, 1, 0, 0},
      {R"({"alphaMode":"MASK","alphaCutoff":0.1234567})", false, {1, 1, 1}, {0, 0, 0}, 1, 0.123457f, 1, 0, 0},
      {R"({"alphaMode":"mask","alphaCutoff":0.2})", false, {1, 1, 1}, {0, 0, 0}, 1, 0.5f, 0, 0, 0},
      {R"({"alphaMode":"BLEND"})", true, {1, 1, 1}, {0, 0, 0}, 1, 0.5f, 0, 0, 0},
      // An opaque textured material tests alpha at 0.5; without the texture it does not.
      {R"({"alphaMode":"OPAQUE"})", true, {1, 1, 1}, {0, 0, 0}, 1, 0.5f, 1, 0, 0},
      {R"({"doubleSided":true,"extensions":{"KHR_materials_unlit":{}}})",
       false,
       {1, 1, 1},
       {0, 0, 0},
       1,
       0.5f,
       0,
       1,
       2},
      {R"({"doubleSided":1})", false, {1, 1, 1}, {0, 0, 0}, 1, 0.5f, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto material = json_object(c.material);
    // Texture 3 is an arbitrary index: the checks below depend only on whether there is one. The
    // final true is expected back as vertex_color_modulate 1.
    const DrawMaterial m =
        engine_material(&material, c.textured ? std::optional<std::uint64_t>(3) : std::nullopt, true);
    EXPECT_EQ(m.diffuse, c.diffuse) << c.material;
    EXPECT_EQ(m.specular, c.specular) << c.material;
    EXPECT_EQ(m.shininess, c.shininess) << c.material;
    EXPECT_EQ(m.alpha_cutoff, c.alpha_cutoff) << c.material;
    EXPECT_EQ(m.alpha_test, c.alpha_test) << c.material;
    EXPECT_EQ(m.unlit, c.unlit) << c.material;
    EXPECT_EQ(m.cull, c.cull) << c.material;
    EXPECT_EQ(m.vertex_color_modulate, 1) << c.material;
    // engine_material leaves the PBR part unset; a whole build fills it in, as the texture test
    // below requires.
    EXPECT_FALSE(m.pbr) << c.material;
  }
  const DrawMaterial none = engine_material(nullptr, std::nullopt, false);
  EXPECT_EQ(none, DrawMaterial{});
  // No material but a texture behaves like an opaque textured material, so the alpha test is on.
  EXPECT_EQ(engine_material(nullptr, 1, false).alpha_test, 1);
}

TEST(DrawMaterials, PbrValuesKeepTheColourUnrounded) {
  struct Case {
    const char* material;
    std::array<float, 4> color;
    // Here the alpha test is the threshold itself, with 0 for no test, unlike the separate flag
    // and cutoff of the engine values.
    float alpha_test;
    std::uint8_t blended, cull;
  } cases[] = {
      {R"({"pbrMetallicRoughness":{"baseColorFactor":[0.3333333333,0.5,1,0.25],"roughnessFactor":0.1}})",
       {0.3333333333f, 0.5f, 1, 0.25f},
       0,
       0,
       0},
      {R"({"alphaMode":"MASK"})", {1, 1, 1, 1}, 0.5f, 0, 0},
      {R"({"alphaMode":"MASK","alphaCutoff":0.3})", {1, 1, 1, 1}, 0.3f, 0, 0},
      {R"({"alphaMode":"BLEND","doubleSided":true,"extensions":{"KHR_materials_unlit":{}}})", {1, 1, 1, 1}, 0, 1, 2},
      {R"({"alphaMode":"mask"})", {1, 1, 1, 1}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto material = json_object(c.material);
    const PbrValues p = pbr_material(&material, 4, false);
    EXPECT_EQ(p.color, c.color) << c.material;
    // Roughness stays 0.75 whatever the material says: the first case asks for 0.1.
    EXPECT_EQ(p.roughness, 0.75f) << c.material;
    EXPECT_EQ(p.alpha_test, c.alpha_test) << c.material;
    // Only the mode "BLEND" sets this; the first case has alpha 0.25 in its colour and is still
    // not blended.
    EXPECT_EQ(p.blended, c.blended) << c.material;
    EXPECT_EQ(p.cull, c.cull) << c.material;
    EXPECT_EQ(p.pbr_texture, 4u) << c.material;
  }
  EXPECT_EQ(pbr_material(nullptr, std::nullopt, true), (PbrValues{.vertex_colors = 1}));
}

TEST(DrawMaterials, RoundSixHalvesUp) {
  EXPECT_EQ(round6(0.0000005), 0.000001);
  EXPECT_EQ(round6(0.3333333333), 0.333333);
  // Negative zero compares equal to zero, so only the sign bit can show that the sign of a tiny
  // negative value survives rounding.
  EXPECT_TRUE(std::signbit(round6(-0.0000004)));
  EXPECT_EQ(round6(-0.0000016), -0.000002);
}

// Which texture each model draws, through a whole build: the base-colour texture for both, an
// emissive one for PBR alone and on its own coordinate set, none without coordinates.
TEST(DrawMaterials, TextureChoiceThroughABuild) {
  // Both textures use image 0, so texture indices 0 and 1 end up as the same draw texture 0, which
  // is why an emissive index of 1 is expected as 0. Index 5 lies beyond the two textures and
  // stands for a missing one.
  const std::string materials = R"(,"materials":[
      {"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}},
      {"emissiveTexture":{"index":1,"texCoord":1}},
      {"pbrMetallicRoughness":{"baseColorTexture":{"index":5}},"emissiveTexture":{"index":1}}],
    "textures":[{"source":0},{"source":0}])";
  struct Case {
    const char* primitive;
    std::optional<std::uint64_t> texture, pbr_texture;
    bool uvs_from_set1;
  } cases[] = {
      {R"({"attributes":{"POSITION":0,"TEXCOORD_0":1},"material":0})", 0, 0, false},
      {R"({"attributes":{"POSITION":0},"material":0})", std::nullopt, std::nullopt, false},
      {R"({"attributes":{"POSITION":0,"TEXCOORD_1":2},"material":1})", std::nullopt, 0, true},
      // A base-colour texture that is not there falls through to the emissive one.
      {R"({"attributes":{"POSITION":0,"TEXCOORD_0":1},"material":2})", std::nullopt, 0, false},
  };
  for (const Case& c : cases) {
    // Set 0 starts at (0, 0) and every value of set 1 is 0.5, so the first u value alone tells
    // which set the mesh took.
    auto document = testing::one_mesh(c.primitive,
                                      {testing::vec3({0, 0, 0, 1, 0, 0, 0, 1, 0}), testing::vec2({0, 0, 1, 0, 0, 1}),
                                       testing::vec2({0.5, 0.5, 0.5, 0.5, 0.5, 0.5})},
                                      materials);
    document.images.push_back(testing::image_of(testing::png_image(2, 1)));
    const DrawScene scene = testing::build(document);
    ASSERT_EQ(scene.assets.nodes.at(0).materials.size(), 1u) << c.primitive;
    const DrawMaterial& m = scene.assets.nodes[0].materials[0];
    EXPECT_EQ(m.texture, c.texture) << c.primitive;
    ASSERT_TRUE(m.pbr);
    EXPECT_EQ(m.pbr->pbr_texture, c.pbr_texture) << c.primitive;
    const auto& uvs = scene.assets.meshes.at(0)->uvs;
    // The mesh has UVs exactly when at least one of the two models got a texture.
    ASSERT_EQ(uvs.has_value(), c.texture || c.pbr_texture) << c.primitive;
    if (c.uvs_from_set1) {
      EXPECT_EQ((*uvs)[0], 0.5f);
    }
  }
}

}  // namespace
}  // namespace vantolin::ui
