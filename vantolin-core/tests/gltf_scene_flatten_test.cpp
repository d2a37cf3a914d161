/*
 * Builds small glTF documents in memory, flattens each one and compares the resulting node
 * records, meshes, materials and warnings with lists written out by hand. The nodes come out as
 * one flat list in walk order, where a parent is an index into that same list and not a glTF node
 * number. Instanced nodes add records of their own, which shifts the index of everything after
 * them. Warnings are compared as a whole, so their wording, counts and order are all fixed here.
 * The last tests cover the view, which points into the flattened scene and must not outlive it,
 * and the limit on the number of records.
 */
#include "vantolin-core/model/gltf/scene/scene_flatten.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core {
namespace {

using testing::document_of;
using testing::make_accessor;

// "name<parent" per record, "-" for a root.
std::vector<std::string> walk(const FlatScene& scene) {
  // The number after "<" is the position of the parent's record in the output. When a glTF node is
  // visited twice, its children therefore name different parents.
  std::vector<std::string> out;
  for (const FlatNode& node : scene.nodes) {
    out.push_back(node.name + "<" + (node.parent ? std::to_string(*node.parent) : "-"));
  }
  return out;
}

TEST(SceneFlatten, AFileWithoutScenesHasNothingToConvert) {
  // A missing list, an empty list and a value that is not a list all end in the same error.
  for (const char* root : {R"({"meshes": [{"primitives": []}]})", R"({"scenes": []})", R"({"scenes": {}})"}) {
    auto flat = flatten_gltf_scene(document_of(root));
    ASSERT_FALSE(flat.ok()) << root;
    EXPECT_EQ(flat.error(), "the file has no scene to convert");
  }
  // A scene without valid roots is no failure: the meshes and materials still come.
  auto empty = flatten_gltf_scene(document_of(R"({"scenes": [{"nodes": [9, -1]}], "meshes": [{}], "materials": [1]})"));
  // Neither root index exists, so no records are made. The material is the number 1 and not an
  // object, yet it still gets an entry, which keeps material numbers in line with the file.
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->nodes.empty());
  EXPECT_EQ(empty->meshes.size(), 1u);
  EXPECT_EQ(empty->materials.size(), 1u);
}

TEST(SceneFlatten, TheWalkIsAPreOrderOverTheLastParentsChildren) {
  struct Case {
    const char* what;
    const char* root;
    std::vector<std::string> want;
  };
  // Parents are settled before the walk: the last node to claim a child gets it, and a root of any
  // scene loses its parent. That is what ends the loops, because a root cannot be reached again
  // from below, and a node that claims itself last hangs under no root. In the case with roots [1,
  // 0, 1] the records are b, c, a, b, c, so the second c names record 3. In the child list [1, 2,
  // 1, 7, "2"] the 7 and the text are ignored and node 1 moves behind node 2.
  const Case cases[] = {
      {"scene 5 of two is scene 0",
       R"({"scene": 5, "scenes": [{"nodes": [0]}, {"nodes": [1]}], "nodes": [{"name": "a"}, {"name": "b"}]})",
       {"a<-"}},
      {"a fractional scene is scene 0",
       R"({"scene": 1.5, "scenes": [{"nodes": [0]}, {"nodes": [1]}], "nodes": [{"name": "a"}, {"name": "b"}]})",
       {"a<-"}},
      {"scene 1",
       R"({"scene": 1, "scenes": [{"nodes": [0]}, {"nodes": [1]}], "nodes": [{"name": "a"}, {"name": "b"}]})",
       {"b<-"}},
      {"a root listed twice comes twice with its subtree",
       R"({"scenes": [{"nodes": [1, 0, 1]}], "nodes": [{"name": "a"}, {"name": "b", "children": [2]}, {"name": "c"}]})",
       {"b<-", "c<0", "a<-", "b<-", "c<3"}},
      {"a child claimed twice belongs to the later parent",
       R"({"scenes": [{"nodes": [0, 1]}], "nodes": [{"name": "a", "children": [2]}, {"name": "b", "children": [2]},
           {"name": "c"}]})",
       {"a<-", "b<-", "c<1"}},
      {"another scene's root is detached",
       R"({"scenes": [{"nodes": [0]}, {"nodes": [1]}], "nodes": [{"name": "a", "children": [1]},
           {"name": "b", "children": [2]}, {"name": "c"}]})",
       {"a<-"}},
      {"a child listed twice keeps its last place",
       R"({"scenes": [{"nodes": [0]}], "nodes": [{"name": "a", "children": [1, 2, 1, 7, "2"]}, {"name": "b"},
           {"name": "c"}]})",
       {"a<-", "c<0", "b<0"}},
      {"a root that is its own child",
       R"({"scenes": [{"nodes": [0]}], "nodes": [{"name": "a", "children": [0]}]})",
       {"a<-"}},
      {"a node that claims itself from its parent",
       R"({"scenes": [{"nodes": [0]}], "nodes": [{"name": "a", "children": [1]}, {"name": "b", "children": [1]}]})",
       {"a<-"}},
      {"a loop back to the root",
       R"({"scenes": [{"nodes": [0]}], "nodes": [{"name": "a", "children": [1]}, {"name": "b", "children": [0]}]})",
       {"a<-", "b<0"}},
  };
  for (const Case& c : cases) {
    auto flat = flatten_gltf_scene(document_of(c.root));
    ASSERT_TRUE(flat.ok()) << c.what;
    EXPECT_EQ(walk(*flat), c.want) << c.what;
  }
}

TEST(SceneFlatten, KindsAndInstanceCopies) {
  // The first four nodes try out which kind wins when a node could be several things, and the last
  // two are instanced. Accessor 0 holds three vectors and accessor 1 a single one, so the Tree
  // node has three scales but one translation.
  GltfDocument document =
      document_of(R"({
    "extensionsUsed": ["EXT_mesh_gpu_instancing"],
    "scenes": [{"nodes": [0, 1, 2, 3, 4, 5]}],
    "meshes": [{"primitives": []}], "cameras": [{}], "skins": [{}],
    "extensions": {"KHR_lights_punctual": {"lights": [{}]}},
    "nodes": [
      {"name": "plain", "mesh": 0, "translation": [1, 2, 3]},
      {"mesh": 0, "camera": 0},
      {"camera": 0, "extensions": {"KHR_lights_punctual": {"light": 0}}},
      {"extensions": {"KHR_lights_punctual": {"light": 0}}},
      {"mesh": 0, "extensions": {"EXT_mesh_gpu_instancing": {"attributes": {"TRANSLATION": 0}}}},
      {"name": "Tree", "mesh": 0, "camera": 0, "skin": 0,
       "extensions": {"EXT_mesh_gpu_instancing": {"attributes": {"TRANSLATION": 1, "SCALE": 0}}}}]})",
                  {make_accessor(ElementType::Vec3, ComponentType::F32, {1, 0, 0, 2, 0, 0, 3, 0, 0}),
                   make_accessor(ElementType::Vec3, ComponentType::F32, {5, 5, 5})});
  auto flat = flatten_gltf_scene(document);
  ASSERT_TRUE(flat.ok());
  struct Want {
    std::string name;
    std::optional<std::uint64_t> parent;
    std::optional<std::uint64_t> mesh;
    NodeKind kind;
  };
  // A mesh ranks above a camera. An instanced node hands its mesh to its copies, so it is itself
  // Empty, or a Camera if it has one. The copies follow their parent directly and are named after
  // it, with node_ and the glTF index standing in for a missing name.
  const std::vector<Want> want = {
      {"plain", {}, 0, NodeKind::Mesh},     {"", {}, 0, NodeKind::Mesh},          {"", {}, {}, NodeKind::Camera},
      {"", {}, {}, NodeKind::Empty},  // lights are not listed as used
      {"", {}, {}, NodeKind::Empty},        {"node_4.001", 4, 0, NodeKind::Mesh}, {"node_4.002", 4, 0, NodeKind::Mesh},
      {"node_4.003", 4, 0, NodeKind::Mesh}, {"Tree", {}, {}, NodeKind::Camera},   {"Tree.001", 8, 0, NodeKind::Mesh},
      {"Tree.002", 8, 0, NodeKind::Mesh},   {"Tree.003", 8, 0, NodeKind::Mesh},
  };
  // The size check has to stop the test, because the loop below indexes the records by position.
  ASSERT_EQ(flat->nodes.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const FlatNode& node = flat->nodes[i];
    EXPECT_EQ(node.name, want[i].name) << i;
    EXPECT_EQ(node.parent, want[i].parent) << i;
    EXPECT_EQ(node.mesh, want[i].mesh) << i;
    EXPECT_EQ(node.kind, want[i].kind) << i;
  }
  // Records 5 to 7 are the copies of node 4, and 9 to 11 those of Tree. Record 10 is the second
  // Tree copy: its scale is the second vector of accessor 0, and its translation is zero because
  // accessor 1 ran out after one copy.
  EXPECT_EQ(flat->nodes[0].transform.translation, (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(flat->nodes[6].transform.translation, (std::array<double, 3>{2, 0, 0}));
  EXPECT_EQ(flat->nodes[9].transform.translation, (std::array<double, 3>{5, 5, 5}));
  EXPECT_EQ(flat->nodes[10].transform.scale, (std::array<double, 3>{2, 0, 0}));
  EXPECT_EQ(flat->nodes[10].transform.translation, (std::array<double, 3>{0, 0, 0}));
  // The skinned Tree node counts once although it yields three copies.
  EXPECT_EQ(flat->warnings,
            (std::vector<std::string>{
                "1 skinned mesh node(s) come out static, in their bind pose — skeletons are not carried",
                "2 EXT_mesh_gpu_instancing node(s) become one child node per copy, sharing the mesh",
                "EXT_mesh_gpu_instancing attributes disagreed on the instance count; the short ones were padded with "
                "identity"}));

  // With the lights extension listed as used, node 3 changes from Empty to Light, while node 2
  // stays a Camera because a camera ranks above a light. Both come before the instanced nodes, so
  // their record index does not depend on how those are expanded.
  document.root.insert_array("extensionsUsed", JsonArray{JsonValue("KHR_lights_punctual")});
  auto lit = flatten_gltf_scene(document);
  ASSERT_TRUE(lit.ok());
  EXPECT_EQ(lit->nodes[2].kind, NodeKind::Camera);
  EXPECT_EQ(lit->nodes[3].kind, NodeKind::Light);
}

TEST(SceneFlatten, CopyNumbersHaveAtLeastThreeDigits) {
  std::vector<double> offsets(3 * 1000, 0.0);
  GltfDocument document = document_of(R"({"scenes": [{"nodes": [0]}], "meshes": [{}], "nodes": [{"name": "T",
      "mesh": 0, "extensions": {"EXT_mesh_gpu_instancing": {"attributes": {"TRANSLATION": 0}}}}]})",
                                      {make_accessor(ElementType::Vec3, ComponentType::F32, offsets)});
  auto flat = flatten_gltf_scene(document);
  ASSERT_TRUE(flat.ok());
  // One record for the node itself and a thousand for its copies, so copy k sits at index k.
  // Numbers are padded with zeros to three digits and simply grow wider from 1000 on.
  ASSERT_EQ(flat->nodes.size(), 1001u);
  EXPECT_EQ(flat->nodes[1].name, "T.001");
  EXPECT_EQ(flat->nodes[99].name, "T.099");
  EXPECT_EQ(flat->nodes[1000].name, "T.1000");
}

TEST(SceneFlatten, MeshesCarryTrianglePrimitivesAndCountTheRest) {
  const double nan = std::nan("");
  // The node is listed twice as a root to show what is counted per visit and what per mesh. The
  // primitives mix a line, one without POSITION, a bare number and two that can be converted.
  GltfDocument document =
      document_of(R"({
    "scenes": [{"nodes": [0, 0]}], "nodes": [{"mesh": 0, "skin": 0}], "skins": [{}],
    "animations": [{}, {}],
    "materials": [{}],
    "meshes": [{"name": "M", "primitives": [
      {"attributes": {"POSITION": 0}, "mode": 1},
      {"attributes": {"NORMAL": 0}},
      7,
      {"attributes": {"POSITION": 0, "COLOR_0": 1, "TEXCOORD_0": 0, "TEXCOORD_1": 0}, "material": 0,
       "targets": [{"POSITION": 0}]},
      {"attributes": {"POSITION": 0, "NORMAL": 0, "COLOR_0": 2}, "material": 1, "indices": 3}]},
      3]})",
                  {make_accessor(ElementType::Vec3, ComponentType::F32, {0, 0, 0, 1, 0, 0, 0, 1, 0}),
                   make_accessor(ElementType::Vec3, ComponentType::F32, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
                   make_accessor(ElementType::Vec2, ComponentType::F32, {1, 2, 3, 4}),
                   make_accessor(ElementType::Scalar, ComponentType::U16, {2, 1, 0})});
  auto flat = flatten_gltf_scene(document);
  ASSERT_TRUE(flat.ok());
  ASSERT_EQ(flat->meshes.size(), 2u);
  EXPECT_EQ(flat->meshes[0].name, "M");
  // The second mesh is the number 3 and not an object. It still takes its place as an empty mesh,
  // so the mesh indices held by nodes stay right.
  EXPECT_TRUE(flat->meshes[1].primitives.empty());
  const auto& primitives = flat->meshes[0].primitives;
  ASSERT_EQ(primitives.size(), 2u);

  const FlatPrimitive& a = primitives[0];
  // The line is 0, the one without POSITION is 1 and the bare 7 is skipped, which makes this one 2
  // although it is at index 3 of the array.
  EXPECT_EQ(a.source_primitive, 2u);  // counted among the primitive objects
  EXPECT_EQ(a.material, 0u);
  EXPECT_EQ(a.positions, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
  EXPECT_EQ(a.indices, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_FALSE(a.normals);
  ASSERT_TRUE(a.uvs);
  // TEXCOORD_0 refers to a VEC3 accessor here, and its nine values are carried over as they are,
  // not cut down to two for each vertex.
  EXPECT_EQ(a.uvs->size(), 9u);
  // Colours with three components get an alpha of 1.
  EXPECT_EQ(a.colors, (std::vector<float>{1, 2, 3, 1, 4, 5, 6, 1, 7, 8, 9, 1}));

  const FlatPrimitive& b = primitives[1];
  EXPECT_EQ(b.source_primitive, 3u);
  EXPECT_FALSE(b.material);  // material 1 does not exist
  EXPECT_EQ(b.indices, (std::vector<std::uint32_t>{2, 1, 0}));
  EXPECT_TRUE(b.normals);
  EXPECT_FALSE(b.uvs);
  ASSERT_TRUE(b.colors);
  ASSERT_EQ(b.colors->size(), 8u);
  // The colours come from a VEC2 accessor with the values 1, 2, 3, 4. Each colour takes three
  // values from the start of its element, so the first reads 1, 2, 3 and the second starts at 3
  // and reads 3, 4 and one past the end, which becomes NaN. The alpha is 1 in both.
  const std::vector<float> want = {1, 2, 3, 1, 3, 4, static_cast<float>(nan), 1};
  for (std::size_t i = 0; i < 8; ++i) {
    // NaN is not equal to itself, so this element needs a test of its own.
    if (std::isnan(want[i])) {
      EXPECT_TRUE(std::isnan((*b.colors)[i])) << i;
    } else {
      EXPECT_EQ((*b.colors)[i], want[i]) << i;
    }
  }

  // The skinned count is 2 because the same node is visited twice. The point or line count covers
  // the line and the primitive without POSITION, but not the bare number.
  EXPECT_EQ(
      flat->warnings,
      (std::vector<std::string>{
          "2 skinned mesh node(s) come out static, in their bind pose — skeletons are not carried",
          "2 animation(s) are not carried", "2 point or line primitive(s) are not carried — a bundle holds surfaces",
          "1 primitive(s) have morph targets, which are not carried"}));
}

TEST(SceneFlatten, MaterialsAreReducedAndTheirMapsCounted) {
  // Of the three textures just the first leads to an image: the second names source 5 and the
  // third has no source. The materials use them to tell a map that is present from one that shows
  // something.
  GltfDocument document = document_of(R"({
    "extensionsUsed": ["KHR_materials_unlit"],
    "scenes": [{}], "animations": [],
    "textures": [{"source": 0}, {"source": 5}, {}],
    "materials": [
      {"name": "a", "normalTexture": {"index": 1}, "occlusionTexture": {"index": 2},
       "pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0], "baseColorTexture": {"index": 0, "texCoord": 1},
         "metallicFactor": 0.25, "roughnessFactor": "0"}, "alphaCutoff": 2, "alphaMode": "mask",
       "extensions": {"KHR_materials_unlit": {}}},
      {"emissiveTexture": {"index": 0}, "metallicFactor": 0, "alphaMode": "BLEND", "doubleSided": true,
       "pbrMetallicRoughness": {"baseColorFactor": [0.5, 0.5, 0.5, 0.5], "baseColorTexture": {"index": 0, "texCoord": 0},
         "metallicRoughnessTexture": {"index": 0}}},
      {"name": 3, "pbrMetallicRoughness": {"baseColorTexture": {"index": 1}}, "extensions": {"KHR_materials_unlit": 0}},
      "x"]})");
  // One image makes source 0 the single valid one.
  document.images.resize(1);
  auto flat = flatten_gltf_scene(document);
  ASSERT_TRUE(flat.ok());
  ASSERT_EQ(flat->materials.size(), 4u);
  const FlatMaterial& a = flat->materials[0];
  EXPECT_EQ(a.name, "a");
  EXPECT_EQ(a.base_color_image, 0u);
  // A factor with three elements is rejected as a whole, so the result is four ones and not 1, 0,
  // 0 with a filled alpha.
  EXPECT_EQ(a.base_color_factor, (std::array<double, 4>{1, 1, 1, 1}));
  EXPECT_EQ(a.metallic_factor, 0.25);
  // The roughness is given as text and falls back to 1. The cutoff of 2 below is kept without
  // clamping, and "mask" in lower case is not recognised, which leaves the mode Opaque.
  EXPECT_EQ(a.roughness_factor, 1);
  EXPECT_EQ(a.alpha_cutoff, 2);
  EXPECT_EQ(a.alpha_mode, MaterialAlphaMode::Opaque);
  EXPECT_TRUE(a.unlit);
  const FlatMaterial& b = flat->materials[1];
  EXPECT_EQ(b.base_color_factor, (std::array<double, 4>{0.5, 0.5, 0.5, 0.5}));
  // The metallicFactor of 0 sits beside pbrMetallicRoughness instead of inside it, so it has no
  // effect.
  EXPECT_EQ(b.metallic_factor, 1);
  EXPECT_EQ(b.alpha_mode, MaterialAlphaMode::Blend);
  EXPECT_TRUE(b.double_sided);
  EXPECT_FALSE(b.unlit);
  // A name that is not a string becomes empty, a texture without a valid image leaves the colour
  // image unset, and an extension value of 0 does not switch unlit on.
  EXPECT_EQ(flat->materials[2].name, "");
  EXPECT_FALSE(flat->materials[2].base_color_image);
  EXPECT_FALSE(flat->materials[2].unlit);
  // The last material is a string. It still fills its place, with default values such as the
  // cutoff of 0.5.
  EXPECT_EQ(flat->materials[3].alpha_cutoff, 0.5);
  // Material a's maps show no image; b's two maps count once.
  EXPECT_EQ(flat->warnings,
            (std::vector<std::string>{
                "1 material(s) have normal, roughness, occlusion or emission maps, which are not carried",
                "1 base colour texture(s) use a second UV set; the first is written"}));

  // The view reduces the alpha mode to one blend flag, which is set for Blend and clear for
  // Opaque.
  const FlatSceneView view = flat_scene_view(*flat);
  ASSERT_EQ(view.materials.size(), 4u);
  EXPECT_EQ(view.materials[0].base_color_image, 0u);
  EXPECT_FALSE(view.materials[0].blend);
  EXPECT_TRUE(view.materials[1].blend);
}

TEST(SceneFlatten, TheViewRefersToTheScenesArrays) {
  GltfDocument document =
      document_of(R"({"scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0, "scale": [2, 2, 2]}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 0}}]}]})",
                  {make_accessor(ElementType::Vec3, ComponentType::F32, {0, 0, 0, 1, 0, 0, 0, 1, 0})});
  auto flat = flatten_gltf_scene(document);
  ASSERT_TRUE(flat.ok());
  const FlatSceneView view = flat_scene_view(*flat);
  ASSERT_EQ(view.nodes.size(), 1u);
  EXPECT_EQ(view.nodes[0].mesh, 0u);
  // Equal addresses prove that the view refers to the scene's own arrays instead of copying them.
  // The scene must therefore stay alive, with its arrays unchanged, for as long as the view is
  // used.
  EXPECT_EQ(view.nodes[0].scale.data(), flat->nodes[0].transform.scale.data());
  ASSERT_EQ(view.meshes.size(), 1u);
  ASSERT_EQ(view.meshes[0].size(), 1u);
  EXPECT_EQ(view.meshes[0][0].positions.data(), flat->meshes[0].primitives[0].positions.data());
  ASSERT_TRUE(view.meshes[0][0].normals);
  EXPECT_FALSE(view.meshes[0][0].uvs);
}

TEST(SceneFlatten, AWalkLargerThanTheLimitStopsBeforeMakingIt) {
  // Node 0 holds a chain of 9 below it; the scene lists it 3 times: 30 records.
  std::string nodes;
  // Node i names node i + 1 as its child, and node 9 gets an empty list, so one visit to node 0
  // makes ten records.
  for (int i = 0; i < 10; ++i)
    nodes += (i ? "," : "") + std::string(R"({"children": [)") + (i < 9 ? std::to_string(i + 1) : "") + "]}";
  const GltfDocument document = document_of(R"({"scenes": [{"nodes": [0, 0, 0]}], "nodes": [)" + nodes + "]}");
  // The limit is inclusive: 30 records pass with a limit of 30 and fail with 29.
  EXPECT_EQ(flatten_gltf_scene(document, 30)->nodes.size(), 30u);
  auto over = flatten_gltf_scene(document, 29);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), "the scene has more than 29 nodes to convert");
  // This fixes the constant at 2^22, so changing it means changing this line as well.
  EXPECT_EQ(kMaxFlatSceneRecords, 4194304u);
}

}  // namespace
}  // namespace vantolin::core
