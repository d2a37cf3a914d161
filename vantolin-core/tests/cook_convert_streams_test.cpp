// Which primitives the HUBO conversion carries, and the vertex streams it gathers.
#include <gtest/gtest.h>

#include <cmath>

#include "vantolin-core/model/cook/convert/convert.h"
#include "vantolin-core/model/cook/convert/steps.h"
#include "vantolin-core/tests/cook_convert_fixture.h"

namespace vantolin::core {
namespace {

using namespace testing;

// One node showing one mesh whose primitives are given as JSON; accessor 0 is the
// triangle's positions.
HuboConversion convert_primitives(std::string_view primitives, std::vector<Accessor> more = {},
                                  std::string_view extra = "") {
  std::vector<Accessor> accessors{triangle_positions()};
  for (Accessor& a : more) accessors.push_back(std::move(a));
  return convert(
      document_of(std::string(R"({"asset":{"version":"2.0"},"nodes":[{"mesh":0}],"meshes":[{"primitives":)") +
                      std::string(primitives) + "}]" + std::string(extra) + "}",
                  std::move(accessors)),
      unordered_float_settings());
}

TEST(CookConvertStreams, LeftOutAndMorphedPrimitivesAreCounted) {
  struct Case {
    const char* primitives;
    std::size_t meshes;
    std::vector<std::string> warnings;
  };
  const std::string lines = " point or line primitive(s) are left out \u2014 an .hubo holds triangles";
  const std::string morphs =
      " primitive(s) have morph targets, which an .hubo does not carry; their base shape is written";
  const Case cases[] = {
      {R"([{"attributes":{"POSITION":0},"mode":1}])", 0, {"1" + lines}},
      {R"([{"attributes":{"POSITION":0},"mode":0},{"attributes":{"NORMAL":0}},{"attributes":{"POSITION":3.5}}])",
       0,
       {"3" + lines}},
      // POSITION of another width than three is left out with them.
      {R"([{"attributes":{"POSITION":1}}])", 0, {"1" + lines}},
      {R"([{"attributes":{"POSITION":0},"mode":5}])", 1, {}},
      {R"([{"attributes":{"POSITION":0},"targets":[{"POSITION":0},{"POSITION":0}]}])", 1, {"1" + morphs}},
      {R"([{"attributes":{"POSITION":0},"targets":[{"POSITION":0}]},{"attributes":{"POSITION":0},"mode":3}])",
       1,
       {"1" + morphs, "1" + lines}},
  };
  for (const Case& c : cases) {
    const auto out = convert_primitives(c.primitives, {vec4({0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1})});
    EXPECT_EQ(out.model.meshes.size(), c.meshes) << c.primitives;
    EXPECT_EQ(out.warnings, c.warnings) << c.primitives;
  }
}

TEST(CookConvertStreams, OptionalStreamsNeedOneElementPerVertex) {
  // Accessor 1: two normals; 2: three normals; 3: three UVs; 4: three float RGB colours.
  const auto out = convert_primitives(
      R"([{"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_1":3}},
          {"attributes":{"POSITION":0,"NORMAL":2,"TEXCOORD_0":3,"COLOR_0":4}},
          {"attributes":{"POSITION":0,"COLOR_0":5}}])",
      {vec3({0, 0, 1, 0, 0, 1}), vec3({0, 0, 1, 0, 0, 1, 0, 0, 1}),
       make_accessor(ElementType::Vec2, ComponentType::F32, {0, 0, 1, 0, 0, 1}),
       vec3({1.5, -0.2, 0.5, 0, 1, 0.25, std::nan(""), 0.998, 0.002}),
       make_accessor(ElementType::Vec2, ComponentType::F32, {0, 0, 1, 0, 0, 1})});
  ASSERT_EQ(out.model.meshes.size(), 3u);
  EXPECT_FALSE(out.mesh_sources[0].source_normals);
  EXPECT_FALSE(out.model.meshes[0].uvs);
  EXPECT_TRUE(out.mesh_sources[1].source_normals);
  ASSERT_TRUE(out.model.meshes[1].uvs);
  ASSERT_TRUE(out.model.meshes[1].colours);
  EXPECT_EQ(*out.model.meshes[1].colours,
            (std::vector<std::array<std::uint8_t, 4>>{{255, 0, 128, 255}, {0, 255, 64, 255}, {0, 254, 1, 255}}));
  // Two-component colours are ignored.
  EXPECT_FALSE(out.model.meshes[2].colours);
}

TEST(CookConvertStreams, NormalizedColoursAndSkinSlots) {
  // Accessor 1: normalised RGBA bytes; 2: joints 1, 7 (past the skin's 5 joints), 0, 4;
  // 3: weights; 4: two weights only.
  std::vector<Accessor> more{
      make_accessor(ElementType::Vec4, ComponentType::U8, {255, 128, 0, 64, 255, 128, 0, 64, 255, 128, 0, 64}, true),
      make_accessor(ElementType::Vec4, ComponentType::U16, {1, 7, 0, 4, 1, 7, 0, 4, 1, 7, 0, 4}),
      vec4({0.5, 0.25, 0.25, 0, 0.5, 0.25, 0.25, 0, 0.5, 0.25, 0.25, 0}), vec4({1, 0, 0, 0, 1, 0, 0, 0})};
  const char* doc = R"({"asset":{"version":"2.0"},"nodes":[{"children":[1,2,3,4,5]},{},{},{},{},{},{"mesh":0,"skin":0}],
      "skins":[{"joints":[1,2,3,4,9]}],
      "meshes":[{"primitives":[{"attributes":{"POSITION":0,"COLOR_0":1,"JOINTS_0":2,"WEIGHTS_0":3}},
                               {"attributes":{"POSITION":0,"JOINTS_0":2,"WEIGHTS_0":4}}]}]})";
  std::vector<Accessor> accessors{triangle_positions()};
  for (Accessor& a : more) accessors.push_back(std::move(a));
  const auto out = convert(document_of(doc, std::move(accessors)), unordered_float_settings());
  ASSERT_EQ(out.model.meshes.size(), 2u);
  EXPECT_EQ(out.model.meshes[0].colours->at(0), (std::array<std::uint8_t, 4>{255, 128, 0, 64}));
  // Bones: node 0 (the joints' parent), then nodes 1..4. Joint 1 is node 2 = bone 2;
  // slot 7 is past the joints; joint 4 is node 9, which is not in the scene.
  EXPECT_EQ(out.model.meshes[0].joints->at(0), (std::array<std::uint16_t, 4>{2, 0, 1, 0}));
  EXPECT_EQ(out.model.meshes[0].weights->at(0), (std::array<float, 4>{0.5, 0.25, 0.25, 0}));
  // Weights short of the vertex count: written unskinned.
  EXPECT_FALSE(out.model.meshes[1].joints);
  EXPECT_FALSE(out.model.meshes[1].weights);
}

TEST(CookConvertStreams, TrianglesNamingMissingVerticesAreDropped) {
  // Indices 0 1 2, then 0 2 3 with 3 past the three vertices.
  const auto out = convert_primitives(R"([{"attributes":{"POSITION":0},"indices":1}])",
                                      {make_accessor(ElementType::Scalar, ComponentType::U16, {0, 1, 2, 0, 2, 3})});
  ASSERT_EQ(out.model.meshes.size(), 1u);
  EXPECT_EQ(out.model.meshes[0].indices, (std::vector<std::uint32_t>{0, 1, 2}));
}

}  // namespace
}  // namespace vantolin::core
