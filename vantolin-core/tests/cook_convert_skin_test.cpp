// Bones, merged binds and bone scales of the HUBO conversion.
#include <gtest/gtest.h>

#include "vantolin-core/model/cook/convert/convert.h"
#include "vantolin-core/model/mat4.h"
#include "vantolin-core/tests/cook_convert_fixture.h"

namespace vantolin::core {
namespace {

using namespace testing;

// A MAT4 accessor of one matrix per entry: the identity with element 12 (x translation)
// set to the entry.
Accessor binds(const std::vector<double>& x_offsets, ComponentType type = ComponentType::F32, bool normalized = false) {
  std::vector<double> values;
  for (double x : x_offsets) {
    Mat4 m = kMat4Identity;
    m[12] = x;
    values.insert(values.end(), m.begin(), m.end());
  }
  return make_accessor(ElementType::Mat4, type, values, normalized);
}

// Positions, joints (all slot 0 = joint 0) and weights of one skinned triangle.
std::vector<Accessor> skinned_triangle() {
  return {triangle_positions(), make_accessor(ElementType::Vec4, ComponentType::U8, std::vector<double>(12, 0)),
          vec4({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})};
}

constexpr const char* kSkinnedMesh =
    R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"JOINTS_0":1,"WEIGHTS_0":2}}]}])";

GltfDocument skinned_document(std::string_view nodes, std::string_view skins, std::vector<Accessor> bind_accessors) {
  auto accessors = skinned_triangle();
  for (Accessor& a : bind_accessors) accessors.push_back(std::move(a));
  return document_of(std::string(R"({"asset":{"version":"2.0"},"nodes":)") + std::string(nodes) +
                         ",\"skins\":" + std::string(skins) + "," + kSkinnedMesh + "}",
                     std::move(accessors));
}

TEST(CookConvertSkin, JointsUnderAPlainRootBringTheirAncestors) {
  // R (0) -> mid (1) -> joints 2 and 3; the mesh node (4) is a root of its own.
  const auto c = convert(skinned_document(
      R"([{"name":"R","translation":[0,2,0],"children":[1]},{"name":"mid","children":[2,3]},{"name":"a"},{"name":7,
          "matrix":[2,0,0,0, 0,2,0,0, 0,0,2,0, 1,2,3,1]},{"mesh":0,"skin":0}])",
      R"([{"joints":[2,3],"inverseBindMatrices":3}])", {binds({0.25, 0.5})}));
  ASSERT_TRUE(c.model.skin);
  const auto& skin = *c.model.skin;
  ASSERT_EQ(skin.size(), 4u);
  std::vector<std::string> names;
  for (const auto& b : skin) names.push_back(b.name);
  EXPECT_EQ(names, (std::vector<std::string>{"R", "mid", "a", "node_3"}));
  EXPECT_EQ(skin[0].parent, std::nullopt);
  EXPECT_EQ(skin[1].parent, 0u);
  EXPECT_EQ(skin[2].parent, 1u);
  EXPECT_EQ(skin[3].parent, 1u);
  // Plain nodes are bound at their scene place; joints keep the skin's matrices.
  EXPECT_EQ(skin[0].inverse_bind[13], -2.0f);
  EXPECT_EQ(skin[1].inverse_bind[13], -2.0f);
  EXPECT_EQ(skin[2].inverse_bind[12], 0.25f);
  EXPECT_EQ(skin[3].inverse_bind[12], 0.5f);
  // A matrix node's record holds its decomposition.
  EXPECT_EQ(skin[3].translation, (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(skin[3].scale, (std::array<float, 3>{2, 2, 2}));
  // Slot 0 names joint 0 of the skin, which is node 2, bone 2.
  EXPECT_EQ(c.model.meshes[0].joints->at(0)[0], 2);
}

TEST(CookConvertSkin, DisagreeingBindsAreCountedOncePerJoint) {
  struct Case {
    std::vector<double> first, second;
    std::string warning;
  };
  const Case cases[] = {
      {{0, 0},
       {0, 2e-5},
       "1 joint(s) are bound differently by two skins; an .hubo has one skin, and the first skin's bind is kept"},
      {{0, 0}, {0, 1e-6}, ""},
      {{0, 0},
       {1, 1},
       "2 joint(s) are bound differently by two skins; an .hubo has one skin, and the first skin's bind is kept"},
  };
  for (const Case& c : cases) {
    // Three skinned mesh nodes: skin 0, then skin 1 twice (each joint still counts once).
    const auto out = convert(
        skinned_document(R"([{"children":[1]},{},{"mesh":0,"skin":0},{"mesh":0,"skin":1},{"mesh":0,"skin":1}])",
                         R"([{"joints":[0,1],"inverseBindMatrices":3},{"joints":[0,1],"inverseBindMatrices":4}])",
                         {binds(c.first), binds(c.second)}));
    EXPECT_EQ(out.warnings, c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
    ASSERT_TRUE(out.model.skin);
    // The first skin's bind stays.
    EXPECT_EQ(out.model.skin->at(1).inverse_bind[12], static_cast<float>(c.first[1]));
  }
}

TEST(CookConvertSkin, ShortAndNormalizedBindData) {
  // Two matrices for three joints: the third is bound by the identity.
  const auto short_binds =
      convert(skinned_document(R"([{"children":[1,2]},{},{},{"mesh":0,"skin":0}])",
                               R"([{"joints":[0,1,2],"inverseBindMatrices":3}])", {binds({3, 4})}));
  ASSERT_EQ(short_binds.model.skin->size(), 3u);
  EXPECT_EQ(short_binds.model.skin->at(2).inverse_bind, hubo::HuboBone{}.inverse_bind);
  // Normalized SHORT: -32768 decodes as -1.
  const auto normalized =
      convert(skinned_document(R"([{},{"mesh":0,"skin":0}])", R"([{"joints":[0],"inverseBindMatrices":3}])",
                               {binds({-32768}, ComponentType::I16, true)}));
  EXPECT_EQ(normalized.model.skin->at(0).inverse_bind[12], -1.0f);
  EXPECT_EQ(normalized.model.skin->at(0).inverse_bind[0], 1.0f / 32767);
}

TEST(CookConvertSkin, BoneScaleTightensThePositionTolerance) {
  // A joint at the scene place scaled 2 against its bind: errors grow by 2.
  HuboSettings settings;
  settings.reorder = Reorder::None;
  const auto c =
      convert(skinned_document(R"([{"scale":[2,2,2]},{"mesh":0,"skin":0}])", R"([{"joints":[0]}])", {}), settings);
  ASSERT_EQ(c.mesh_sources.size(), 1u);
  // Without bind data the joint's bind is the identity, so world x bind scales by 2.
  EXPECT_EQ(c.mesh_sources[0].position_scale, 2.0);
  // Extent 1 at 0.25 mm: the tolerance 0.00025 takes 12 bits; unscaled (0.0005) it takes 11.
  EXPECT_EQ(c.model.meshes[0].position_bits, 12);

  // Weights all 0: scale 1.
  auto zero = skinned_document(R"([{"scale":[2,2,2]},{"mesh":0,"skin":0}])", R"([{"joints":[0]}])", {});
  zero.accessors[2] = vec4(std::vector<double>(12, 0));
  EXPECT_EQ(convert(zero, settings).mesh_sources[0].position_scale, 1.0);
}

TEST(CookConvertSkin, NoSkinsAndNoAnimationsGiveNoSkin) {
  const auto c = convert(document_of(R"({"asset":{"version":"2.0"},"nodes":[{"mesh":0}],
      "meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}]})",
                                     {triangle_positions()}));
  EXPECT_FALSE(c.model.skin);
}

}  // namespace
}  // namespace vantolin::core
