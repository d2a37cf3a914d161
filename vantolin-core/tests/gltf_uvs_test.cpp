/*
 * Follows texture coordinates from a glTF document into an editor's mesh and back. read_glb_uvs
 * collects the triangle primitives that have UVs, uv_mesh_from_primitives joins them into one mesh
 * with v flipped, changed_uv_primitives compares that mesh with its reference copy and returns
 * per-vertex edits, and apply_uv_edits puts those into the document. write_glb_uvs does the
 * loading, editing and writing for a whole binary file. An edit finds its target by the mesh and
 * primitive numbers of the file, so these have to be carried unchanged through all the steps.
 */
#include "vantolin-core/model/gltf/edits/uvs.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core {
namespace {

using testing::document_of;
using testing::json_text;
using testing::make_accessor;

// The coordinates are all zero because these tests depend on the vertex count alone.
Accessor positions(std::size_t vertices) {
  return make_accessor(ElementType::Vec3, ComponentType::F32, std::vector<double>(3 * vertices, 0.0));
}

TEST(GltfUvs, ReadingKeepsTrianglePrimitivesWithUvsAndCountsTheRest) {
  // Of the primitives, three are kept, one is a line strip, and two count as having no UVs: one
  // lacks TEXCOORD_0 and one names accessor 9, which does not exist. The string "skip" is passed
  // over without a warning.
  GltfDocument document = document_of(
      R"({
    "materials": [{"name": "paint", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}, {}, 4],
    "textures": [{"source": 0}],
    "meshes": [
      {"name": "lines", "primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "mode": 3}]},
      {"name": "M", "primitives": [
        "skip",
        {"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "material": 0, "indices": 3,
         "targets": [{"POSITION": 0}, {"TEXCOORD_0": 1}, {"TEXCOORD_0": 1}]},
        {"attributes": {"POSITION": 0}},
        {"attributes": {"POSITION": 0, "TEXCOORD_0": 9}},
        {"attributes": {"POSITION": 0, "TEXCOORD_0": 2}, "material": 3}]},
      {"name": 5, "primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "material": 1.5}]}]})",
      {positions(3), make_accessor(ElementType::Vec2, ComponentType::U16, {0, 65535, 32768, 0, 65535, 65535}, true),
       make_accessor(ElementType::Scalar, ComponentType::F32, {0.5, 0.25, 1}),
       make_accessor(ElementType::Scalar, ComponentType::U8, {2, 1, 0})});
  // Source 0 of the texture has to name an image that exists, as the material's base colour image
  // is looked up through it.
  document.images.resize(1);
  const GlbUvs uvs = read_glb_uvs(document);
  ASSERT_EQ(uvs.primitives.size(), 3u);

  const UvPrimitive& a = uvs.primitives[0];
  EXPECT_EQ(a.mesh, 1u);
  // Numbers are positions in the file's list, so the skipped string still takes number 0.
  EXPECT_EQ(a.primitive, 1u);
  EXPECT_EQ(a.mesh_name, "M");
  EXPECT_EQ(a.material, 0u);
  // The corners are the index list as stored, in its order; UVs are kept per vertex and not per
  // corner.
  EXPECT_EQ(a.corners, (std::vector<std::uint32_t>{2, 1, 0}));
  EXPECT_EQ(a.corner_count, 3u);
  // Normalized 16-bit values are divided by 65535, so 65535 reads as 1. V is still as stored here;
  // the flip comes with the editor's mesh.
  EXPECT_EQ(a.uvs, (std::vector<float>{0, 1, static_cast<float>(32768.0 / 65535), 0, 1, 1}));

  const UvPrimitive& b = uvs.primitives[1];
  EXPECT_EQ(b.primitive, 4u);
  EXPECT_FALSE(b.material);  // material 3 is past the list
  // The accessor holds one number per vertex, but UVs are always laid out in pairs. Vertex 1 gets
  // u = 0.25 and NaN for the v that is not there.
  ASSERT_EQ(b.uvs.size(), 6u);
  EXPECT_EQ(b.uvs[2], 0.25f);
  EXPECT_TRUE(std::isnan(b.uvs[3]));
  // A name that is not a string reads as empty, and the material 1.5 is not an index, so it counts
  // as none.
  EXPECT_EQ(uvs.primitives[2].mesh_name, "");
  EXPECT_FALSE(uvs.primitives[2].material);

  // The morph warning counts primitives and not targets: two targets move UVs here, and the count
  // is 1.
  EXPECT_EQ(uvs.warnings,
            (std::vector<std::string>{
                "2 primitive(s) have no TEXCOORD_0 and are not shown",
                "1 point or line primitive(s) have no faces to unwrap and are not shown",
                "1 primitive(s) have morph targets that move UVs; the editor shows and edits the base UVs"}));
  // The 4 is not an object but keeps an empty entry, so that the primitives' material numbers
  // still match positions in this list.
  ASSERT_EQ(uvs.materials.size(), 3u);
  EXPECT_EQ(uvs.materials[0].name, "paint");
  EXPECT_EQ(uvs.materials[0].base_color_image, 0u);
  EXPECT_EQ(uvs.materials[1].name, "");
  EXPECT_FALSE(uvs.materials[1].base_color_image);
  EXPECT_FALSE(uvs.materials[2].base_color_image);
}

TEST(GltfUvs, AModelOfLinesAloneGivesNoPrimitives) {
  const GltfDocument document = document_of(
      R"({"meshes": [{"primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 0}, "mode": 3}]}]})", {positions(3)});
  const GlbUvs uvs = read_glb_uvs(document);
  EXPECT_TRUE(uvs.primitives.empty());
  EXPECT_EQ(uvs.warnings,
            std::vector<std::string>{"1 point or line primitive(s) have no faces to unwrap and are not shown"});
  // With no primitives the result is empty rather than a mesh without faces, so callers have to
  // test it before use.
  EXPECT_FALSE(uv_mesh_from_primitives(uvs.primitives));
}

std::vector<UvPrimitive> three_primitives() {
  // Material 0, none, material 0; the first has four vertices under two triangles.
  return {
      {.material = 0,
       .uvs = {0.25f, 0.75f, 1, 0, 0, 1, 1, 1},
       .corners = {0, 1, 2, 2, 1, 3},
       .corner_count = 6,
       .mesh = 0,
       .primitive = 0},
      {.uvs = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, .corners = {0, 1, 2}, .corner_count = 3, .mesh = 0, .primitive = 1},
      {.material = 0, .uvs = {0, 0}, .corners = {0, 0, 5}, .corner_count = 3, .mesh = 1, .primitive = 0},
  };
}

TEST(GltfUvs, TheEditorsMeshFlipsVAndGroupsTrianglesByMaterial) {
  const auto primitives = three_primitives();
  const auto mesh = uv_mesh_from_primitives(primitives);
  ASSERT_TRUE(mesh);
  // Each entry is where a primitive's corners begin, with the total at the end: 6 + 3 + 3 = 12
  // corners.
  EXPECT_EQ(mesh->corner_offsets, (std::vector<std::uint32_t>{0, 6, 9, 12}));
  // Slots are given out in order of first use, and having no material takes a slot of its own. The
  // third primitive uses material 0 again and so shares slot 0.
  EXPECT_EQ(mesh->material_slots, (std::vector<std::optional<std::uint64_t>>{0, std::nullopt}));
  // There is one entry per triangle, in the order of the primitives; triangles are grouped by slot
  // number and not moved next to each other.
  EXPECT_EQ(mesh->map.face_material, (std::vector<std::uint16_t>{0, 0, 1, 0}));
  EXPECT_EQ(mesh->map.face_offsets, (std::vector<std::uint32_t>{0, 3, 6, 9, 12}));
  ASSERT_EQ(mesh->map.corner_uvs.size(), 24u);
  // Stored (0.25, 0.75) shows as (0.25, 0.25).
  EXPECT_EQ(mesh->map.corner_uvs[0], 0.25f);
  EXPECT_EQ(mesh->map.corner_uvs[1], 0.25f);
  EXPECT_EQ(mesh->map.corner_uvs[10], 1.0f);  // corner 5: vertex 3 = (1, 1)
  EXPECT_EQ(mesh->map.corner_uvs[11], 0.0f);
  // A vertex past the read UVs is NaN.
  EXPECT_TRUE(std::isnan(mesh->map.corner_uvs[22]));
  EXPECT_TRUE(std::isnan(mesh->map.corner_uvs[23]));
  // The reference is the built corner UVs, NaN patterns included.
  ASSERT_EQ(mesh->reference_corner_uvs.size(), 24u);
  // The bits are compared because NaN is unequal to itself and would fail a plain comparison.
  for (std::size_t i = 0; i < 24; ++i) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(mesh->reference_corner_uvs[i]),
              std::bit_cast<std::uint32_t>(mesh->map.corner_uvs[i]))
        << i;
  }
  // The twelve corners hold seven different UV pairs: four from the first primitive, (0.5, 0.5),
  // (0, 1), and the NaN pair.
  EXPECT_EQ(mesh->map.vertex_count, 7u);
}

TEST(GltfUvs, OnlyPrimitivesWithAMovedCornerComeBack) {
  auto primitives = three_primitives();
  // The third primitive has a NaN corner and would count as changed without any move, so it is
  // left out here.
  primitives.pop_back();
  auto mesh = uv_mesh_from_primitives(primitives);
  ASSERT_TRUE(mesh);
  EXPECT_TRUE(changed_uv_primitives(primitives, *mesh).empty());

  // Corner 4 is vertex 1 of the first primitive (shared by both of its triangles).
  mesh->map.corner_uvs[8] = 0.5f;
  // Only corner 4 moves, while corner 1, which is the same vertex, keeps its old value. The moved
  // corner has to win over the unmoved one.
  mesh->map.corner_uvs[9] = 0.125f;
  const auto edits = changed_uv_primitives(primitives, *mesh);
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].mesh, 0u);
  EXPECT_EQ(edits[0].primitive, 0u);
  // An edit lists all the vertices of its primitive and not just the moved one, with v flipped
  // back: 1 - 0.125 = 0.875.
  const std::vector<float> want = {0.25f, 0.75f, 0.5f, 0.875f, 0, 1, 1, 1};
  ASSERT_EQ(edits[0].uvs.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(edits[0].uvs[i]), std::bit_cast<std::uint32_t>(want[i])) << i;
  }

  // NaN never equals itself: a scalar UV set always counts as changed.
  std::vector<UvPrimitive> scalar = {
      {.uvs = {0.5f, NAN, 0.5f, NAN, 0.5f, NAN}, .corners = {0, 1, 2}, .corner_count = 3, .mesh = 2, .primitive = 3}};
  auto scalar_mesh = uv_mesh_from_primitives(scalar);
  ASSERT_TRUE(scalar_mesh);
  const auto always = changed_uv_primitives(scalar, *scalar_mesh);
  ASSERT_EQ(always.size(), 1u);
  // The numbers come from the primitive itself, although it is the only one in the list.
  EXPECT_EQ(always[0].mesh, 2u);
  EXPECT_EQ(always[0].primitive, 3u);
}

// Two primitives sharing TEXCOORD_0 accessor 1, a third with its own accessor 2.
GltfDocument shared_uvs() {
  return document_of(
      R"({"meshes": [{"primitives": [
      {"attributes": {"POSITION": 0, "TEXCOORD_0": 1}}, {"attributes": {"POSITION": 0, "TEXCOORD_0": 1}},
      {"attributes": {"POSITION": 0, "TEXCOORD_0": 2}}]}]})",
      {positions(3), make_accessor(ElementType::Vec2, ComponentType::U16, {0, 0, 65535, 0, 0, 65535}, true),
       make_accessor(ElementType::Vec2, ComponentType::F32, {0, 0, 1, 0, 0, 1})});
}

TEST(GltfUvs, AnEditGetsAFloatAccessorAndTheOldOneGoesWhenUnused) {
  GltfDocument document = shared_uvs();
  // The name makes it visible that the members of the old accessor are handed on to the new one.
  document.accessors[1].members.insert_str("name", "uv");
  const UvEdit first{.uvs = {0.5f, 0.5f, 1, 0, 0, 1}, .mesh = 0, .primitive = 0};
  ASSERT_TRUE(apply_uv_edits(document, std::span(&first, 1)).ok());
  // The shared accessor stays for primitive 1.
  ASSERT_EQ(document.accessors.size(), 4u);
  // Only the edited primitive points to the new accessor, appended as number 3. Writing into the
  // shared one would have moved primitive 1's UVs too.
  EXPECT_EQ(json_text(document.root),
            R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":3}},)"
            R"({"attributes":{"POSITION":0,"TEXCOORD_0":1}},{"attributes":{"POSITION":0,"TEXCOORD_0":2}}]}]})");
  const Accessor& fresh = document.accessors[3];
  EXPECT_EQ(fresh.element_type, ElementType::Vec2);
  EXPECT_EQ(fresh.component_type, ComponentType::F32);
  // The replaced accessor was normalized 16-bit; the new one holds plain floats, so edited values
  // are not rounded to steps of 1/65535.
  EXPECT_FALSE(fresh.normalized);
  EXPECT_EQ(json_text(fresh.members), R"({"name":"uv"})");
  EXPECT_EQ(read_accessor_elements(fresh), first.uvs);

  // Now primitive 1 leaves accessor 1 unused, so it goes and later indices move down.
  const UvEdit second{.uvs = {0, 0, 0, 0, 0, 0}, .mesh = 0, .primitive = 1};
  // The new accessor is appended as 4 and then accessor 1 goes, so 2, 3 and 4 become 1, 2 and 3,
  // and every reference has to follow.
  ASSERT_TRUE(apply_uv_edits(document, std::span(&second, 1)).ok());
  ASSERT_EQ(document.accessors.size(), 4u);
  EXPECT_EQ(json_text(document.root),
            R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":2}},)"
            R"({"attributes":{"POSITION":0,"TEXCOORD_0":3}},{"attributes":{"POSITION":0,"TEXCOORD_0":1}}]}]})");
  EXPECT_EQ(json_text(document.accessors[3].members), R"({"name":"uv"})");
}

TEST(GltfUvs, EditsThatDoNotFitStopTheWrite) {
  GltfDocument document =
      document_of(R"({"meshes": [{"primitives": [{"attributes": {"TEXCOORD_0": 0}},
      {"attributes": {"TEXCOORD_0": 5}}, {"attributes": {}}]}]})",
                  {make_accessor(ElementType::Vec2, ComponentType::F32, std::vector<double>(16, 0))});
  struct Case {
    UvEdit edit;
    const char* message;
  };
  // Values are counted in pairs against the vertices of the current accessor, so 15 values are
  // reported as 7.5 UVs. A missing attribute, an accessor past the list and a mesh that does not
  // exist all get the same answer. The cases share one document, which relies on a failed edit
  // leaving it as it was.
  const Case cases[] = {
      {{.uvs = std::vector<float>(15, 0), .mesh = 0, .primitive = 0}, "mesh 0 primitive 0: 7.5 UVs for 8 vertices"},
      {{.uvs = {}, .mesh = 0, .primitive = 0}, "mesh 0 primitive 0: 0 UVs for 8 vertices"},
      {{.uvs = {}, .mesh = 0, .primitive = 1}, "mesh 0 primitive 1 has no TEXCOORD_0 to replace"},
      {{.uvs = {}, .mesh = 0, .primitive = 2}, "mesh 0 primitive 2 has no TEXCOORD_0 to replace"},
      {{.uvs = {}, .mesh = 3, .primitive = 0}, "mesh 3 primitive 0 has no TEXCOORD_0 to replace"},
  };
  for (const Case& c : cases) {
    auto applied = apply_uv_edits(document, std::span(&c.edit, 1));
    ASSERT_FALSE(applied.ok()) << c.message;
    EXPECT_EQ(applied.error(), c.message);
  }
  // The first failing edit ends the list; the edits before it stay applied.
  const UvEdit both[] = {{.uvs = std::vector<float>(16, 1), .mesh = 0, .primitive = 0},
                         {.uvs = {}, .mesh = 0, .primitive = 1}};
  EXPECT_FALSE(apply_uv_edits(document, both).ok());
  // The first edit's new accessor has taken the place of the unused old one, even though the call
  // as a whole failed.
  EXPECT_EQ(document.accessors.size(), 1u);
  EXPECT_EQ(read_accessor_elements(document.accessors[0]), std::vector<float>(16, 1));
}

TEST(GltfUvs, WritingLoadsEditsAndWritesWithoutDraco) {
  GltfDocument document = shared_uvs();
  // glTF requires an asset with a version, which the bare fixture does not have.
  document.root.insert_object("asset", testing::json_object(R"({"version": "2.0"})"));
  auto written = write_gltf(document);
  ASSERT_TRUE(written.ok()) << written.error();
  // The file lists Draco, with no primitive compressed; the output must not list it.
  std::string json = written->json;
  // Position 1 is just after the opening brace, and the trailing comma joins the text to the
  // members that follow.
  json.insert(
      1, R"("extensionsUsed":["KHR_draco_mesh_compression"],"extensionsRequired":["KHR_draco_mesh_compression"],)");
  auto glb = pack_glb(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()), written->bin);
  ASSERT_TRUE(glb.ok());

  const UvEdit edit{.uvs = {0.25f, 0.5f, 1, 0, 0, 1}, .mesh = 0, .primitive = 2};
  auto out = write_glb_uvs(*glb, std::span(&edit, 1), nullptr);
  ASSERT_TRUE(out.ok()) << out.error();
  auto back = load_gltf(*out);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_FALSE(json_text(back->root).find("draco") != std::string::npos);
  const GlbUvs uvs = read_glb_uvs(*back);
  ASSERT_EQ(uvs.primitives.size(), 3u);
  EXPECT_EQ(uvs.primitives[2].uvs, edit.uvs);
  // Primitive 0 was not edited and still reads its normalized values, 65535 as 1.
  EXPECT_EQ(uvs.primitives[0].uvs, (std::vector<float>{0, 0, 1, 0, 0, 1}));

  const UvEdit wrong{.uvs = {1}, .mesh = 0, .primitive = 2};
  EXPECT_EQ(write_glb_uvs(*glb, std::span(&wrong, 1), nullptr).error(), "mesh 0 primitive 2: 0.5 UVs for 3 vertices");
  // Two bytes cannot hold a GLB header, so loading fails even though there are no edits to apply.
  EXPECT_EQ(write_glb_uvs(std::vector<std::uint8_t>{1, 2}, {}, nullptr).ok(), false);
}

}  // namespace
}  // namespace vantolin::core
