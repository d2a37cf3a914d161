// The HUBO conversion's warnings in their order, and the two models it refuses.
#include <gtest/gtest.h>

#include "vantolin-core/model/cook/convert/convert.h"
#include "vantolin-core/tests/cook_convert_fixture.h"

namespace vantolin::core {
namespace {

using namespace testing;

// Each of the seven warnings has one cause in this document, and comparing the whole list pins
// both wording and order. Accessors go by their place in the list: 3 and 4 are the two binds,
// which differ by 1 in y; 5 to 8 are the key times and the three track outputs; 9 holds the two
// instance offsets and 10 the UVs. Output 8 has six elements for two keys, because a cubic-spline
// key stores an in-tangent, a value and an out-tangent.
TEST(CookConvertWarnings, SevenCasesTogetherInTheirOrder) {
  // Node 0 is animated and holds joint 1, two skinned mesh nodes whose skins bind joint 1
  // differently, and an instanced mesh node whose mesh has a KTX2 texture, a morph target
  // and a line primitive. The clip also animates weights and has a cubic-spline track.
  auto doc = document_of(
      R"({"asset":{"version":"2.0"},"extensionsUsed":["EXT_mesh_gpu_instancing"],
      "scenes":[{"nodes":[0]}],
      "nodes":[{"children":[1,2,3,4]},{},{"mesh":0,"skin":0},{"mesh":0,"skin":1},
               {"mesh":1,"extensions":{"EXT_mesh_gpu_instancing":{"attributes":{"TRANSLATION":9}}}}],
      "skins":[{"joints":[1],"inverseBindMatrices":3},{"joints":[1],"inverseBindMatrices":4}],
      "meshes":[{"primitives":[{"attributes":{"POSITION":0,"JOINTS_0":1,"WEIGHTS_0":2}}]},
                {"weights":[0],"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":10},"material":0},
                                             {"attributes":{"POSITION":0},"targets":[{"POSITION":0}]},
                                             {"attributes":{"POSITION":0},"mode":1}]}],
      "materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],
      "textures":[{"source":0}],
      "animations":[{"channels":[{"sampler":0,"target":{"node":0,"path":"translation"}},
                                 {"sampler":1,"target":{"node":4,"path":"weights"}},
                                 {"sampler":2,"target":{"node":1,"path":"rotation"}}],
                     "samplers":[{"input":5,"output":6},{"input":5,"output":7},
                                 {"input":5,"output":8,"interpolation":"CUBICSPLINE"}]}]})",
      {triangle_positions(), make_accessor(ElementType::Vec4, ComponentType::U8, std::vector<double>(12, 0)),
       vec4({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}),
       make_accessor(ElementType::Mat4, ComponentType::F32, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
       make_accessor(ElementType::Mat4, ComponentType::F32, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1}),
       scalar({0, 1}), vec3({0, 0, 0, 1, 0, 0}), scalar({0, 1}),
       vec4({0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}), vec3({0, 0, 0, 5, 0, 0}),
       make_accessor(ElementType::Vec2, ComponentType::F32, {0, 0, 1, 0, 0, 1})});
  // The JSON has no image list, so the image is added by hand. It must be the first one, since
  // texture 0 names source 0 and the warning says image 0.
  GltfImage ktx2;
  ktx2.bytes = {0xAB, 'K', 'T', 'X', ' ', '2', '0', 0xBB};
  doc.images.push_back(ktx2);
  const auto c = convert(doc);
  EXPECT_EQ(
      c.warnings,
      (std::vector<std::string>{
          "1 joint(s) are bound differently by two skins; an .hubo has one skin, and the first skin's bind is kept",
          "texture image 0 is not a PNG, JPEG or WebP, which an .hubo holds; the meshes that sample it are written "
          "without it",
          "1 primitive(s) have morph targets, which an .hubo does not carry; their base shape is written",
          "1 point or line primitive(s) are left out \u2014 an .hubo holds triangles",
          "1 EXT_mesh_gpu_instancing node(s) under animated nodes are written once, at the node",
          "1 morph-weight track(s) are left out",
          "1 cubic-spline track(s) keep their keys' values and run straight between them"}));
  // Two skinned meshes, then the instanced node's two carried primitives, once each.
  EXPECT_EQ(c.model.meshes.size(), 4u);
  // Of the three channels only the weights track is dropped. The translation stays, and so does
  // the cubic-spline rotation, whose warning is about its shape between keys.
  EXPECT_EQ(c.model.clips.at(0).channels.size(), 2u);
}

TEST(CookConvertWarnings, UnreadableClipsAreTheFirstWarning) {
  // The rotation sampler names output 9, which does not exist.
  const auto doc = document_of(R"({"asset":{"version":"2.0"},"scenes":[{}],"nodes":[{"mesh":0}],
      "meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],
      "animations":[{"channels":[{"sampler":0,"target":{"node":0,"path":"rotation"}}],
                     "samplers":[{"input":1,"output":9}]}]})",
                               {triangle_positions(), scalar({0, 1})});
  const auto c = convert(doc);
  ASSERT_EQ(c.warnings.size(), 1u);
  // rfind with position 0 matches only at the start of the string, so this is a prefix test. The
  // reason that follows the colon is left open and printed if the test fails.
  EXPECT_EQ(c.warnings[0].rfind("the animations could not be read, and are left out: ", 0), 0u) << c.warnings[0];
  // A scene without "nodes": nothing is placed, though the clips were still read.
  EXPECT_TRUE(c.model.meshes.empty());
  // No skin and no readable clip remain, so nothing asks for bones.
  EXPECT_FALSE(c.model.skin);
}

TEST(CookConvertWarnings, ModelsTooLargeForAnHuboAreRefused) {
  // A million copies of a 10,000-vertex mesh.
  std::vector<double> positions(30000);
  // 30,000 numbers make 10,000 vertices. Without indices each three form a triangle, so one copy
  // has 3,333 with a vertex left over. Times a million instances that is 10,000,000,000 vertices
  // and 3,333,000,000 triangles; the vertex count is past 32 bits, so the message is right only if
  // it is computed wider.
  for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = static_cast<double>(i % 7);
  auto instanced = document_of(R"({"asset":{"version":"2.0"},"nodes":[{"mesh":0,
      "extensions":{"EXT_mesh_gpu_instancing":{"attributes":{"TRANSLATION":1}}}}],
      "meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}]})",
                               {vec3(positions), vec3(std::vector<double>(3000000, 1))});
  auto many = convert_to_hubo(instanced, {}, {}, 0);
  ASSERT_FALSE(many);
  EXPECT_EQ(many.error(),
            "the model would bake 10000000000 vertices and 3333000000 triangles, more than an .hubo holds");

  // 70,000 joints under one root.
  std::string nodes = R"([{"mesh":0,"skin":0},{"children":[)";
  std::string joints;
  // Node 0 is the mesh and node 1 the root, so the joints are nodes 2 to 70001. The same numbers
  // go into the root's children and the skin's joints, and the loop further down must append
  // exactly as many empty nodes for them to exist.
  for (int j = 2; j < 70002; ++j) {
    nodes += (j > 2 ? "," : "") + std::to_string(j);
    joints += (j > 2 ? "," : "") + std::to_string(j);
  }
  nodes += "]}";
  for (int j = 2; j < 70002; ++j) nodes += ",{}";
  nodes += "]";
  const auto skinned = document_of(R"({"asset":{"version":"2.0"},"nodes":)" + nodes + R"(,"skins":[{"joints":[)" +
                                       joints + R"(]}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}]})",
                                   {triangle_positions()});
  auto bones = convert_to_hubo(skinned, {}, {}, 0);
  ASSERT_FALSE(bones);
  // The 70,000 joints bring in their parent, node 1, as one more bone. The mesh node is not an
  // ancestor of a joint and is not counted.
  EXPECT_EQ(bones.error(), "the model has 70001 bones; an .hubo holds at most 65536");
}

}  // namespace
}  // namespace vantolin::core
