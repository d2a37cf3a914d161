// Exact welding of a document's primitives and the dropping of normals before a weld.
#include "vantolin-core/model/gltf/mesh/weld.h"

#include <gtest/gtest.h>

#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/tests/gltf_fixture.h"
#include "vantolin-core/tests/mesh_fixture.h"

namespace vantolin::core {
namespace {

using testing::document_of;
using testing::json_text;
using testing::make_accessor;
using testing::values_of;
using testing::primitive;
using testing::member_index;
using testing::attribute;

// Two triangles sharing an edge, stored unindexed: vertices 1 and 3, 2 and 4 are equal.
std::vector<double> two_triangles() { return {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}; }

// All the normals are equal, so position alone decides what merges here. Welding always writes new
// accessors, one for the indices and one for each attribute, and drops the old ones once nothing
// names them.
TEST(GltfWeld, SixVerticesBecomeFourIndexedSixteenBit) {
  std::vector<double> normals(18, 0);
  for (std::size_t v = 0; v < 6; ++v) normals[3 * v + 2] = 1;
  GltfDocument d = document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1}}]}]})",
                               {make_accessor(ElementType::Vec3, ComponentType::F32, two_triangles()),
                                make_accessor(ElementType::Vec3, ComponentType::F32, normals)});
  ASSERT_TRUE(weld_vertices(d).ok());
  // The old accessors are dropped and the new ones renumbered from 0.
  ASSERT_EQ(d.accessors.size(), 3u);
  EXPECT_EQ(json_text(primitive(d)), R"({"attributes":{"POSITION":1,"NORMAL":2},"indices":0})");
  EXPECT_EQ(d.accessors[0].component_type, ComponentType::U16);
  // New numbers are given in order of first appearance: vertices 3 and 4 repeat 1 and 2, so vertex
  // 5 becomes number 3.
  EXPECT_EQ(values_of(d, 0), (std::vector<double>{0, 1, 2, 1, 2, 3}));
  EXPECT_EQ(values_of(d, 1), (std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}));
  // The attributes are shortened together, because one index has to fit them all.
  EXPECT_EQ(d.accessors[2].element_count(), 4u);
}

// Two vertices merge only when all their data is equal, morph targets included. Otherwise a hard
// edge would lose one of its normals, or a morph would move both sides alike.
TEST(GltfWeld, NormalsAndMorphTargetsKeepVerticesApartUnlessNormalsAreDropped) {
  // Vertices 1 and 3 share a position but not their normal (nor, in the second model,
  // their morph displacement); 2 and 4 are equal in everything.
  std::vector<double> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 1};
  // The same numbers serve as normals in one model and as morph displacements in the other, so
  // both have to give the same indices.
  auto model = [&](bool with_target) {
    return document_of(with_target
                           ? R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0},"targets":[{"POSITION":1}]}]}]})"
                           : R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1}}]}]})",
                       {make_accessor(ElementType::Vec3, ComponentType::F32, two_triangles()),
                        make_accessor(ElementType::Vec3, ComponentType::F32, normals)});
  };
  for (bool with_target : {false, true}) {
    GltfDocument d = model(with_target);
    ASSERT_TRUE(weld_vertices(d).ok());
    // Vertex 3 differs from 1 and gets number 3 of its own, 4 still joins 2, and 5 becomes number
    // 4: five vertices instead of four.
    EXPECT_EQ(values_of(d, member_index(primitive(d), "indices")), (std::vector<double>{0, 1, 2, 3, 2, 4}))
        << with_target;
  }
  GltfDocument d = model(false);
  // This has to run before the weld, which compares whatever attributes are still attached.
  drop_normals_for_weld(d);
  EXPECT_EQ(json_text(primitive(d)), R"({"attributes":{"POSITION":0}})");
  ASSERT_TRUE(weld_vertices(d).ok());
  EXPECT_EQ(values_of(d, member_index(primitive(d), "indices")), (std::vector<double>{0, 1, 2, 1, 2, 3}));
  // The detached NORMAL accessor stays for the writer; only the old POSITION goes.
  EXPECT_EQ(json_text(primitive(d)), R"({"attributes":{"POSITION":2},"indices":1})");
  ASSERT_EQ(d.accessors.size(), 3u);
  // The old accessor 1 is now number 0, with the new indices and positions after it.
  EXPECT_EQ(values_of(d, 0), normals);
}

TEST(GltfWeld, WhichPrimitivesAreWelded) {
  struct Case {
    const char* primitive;
    bool welded;
  };
  // Lines and strips are welded like triangles, while points without an index list are left alone.
  // A mode that is not an index falls back to triangles, but a POSITION that is not an index, or
  // attributes that are not an object, leave the primitive out.
  const Case cases[] = {
      {R"({"attributes":{"POSITION":0}})", true},
      {R"({"attributes":{"POSITION":0},"mode":1})", true},
      {R"({"attributes":{"POSITION":0},"mode":5})", true},
      {R"({"attributes":{"POSITION":0},"mode":"4"})", true},  // not an index: triangles
      {R"({"attributes":{"POSITION":0},"mode":0})", false},
      {R"({"attributes":{"POSITION":1.5}})", false},
      {R"({"attributes":{"POSITION":"0"}})", false},
      {R"({"attributes":[0]})", false},
      {R"({"mode":4})", false},
  };
  for (const Case& c : cases) {
    GltfDocument d = document_of(std::string(R"({"meshes":[{"primitives":[)") + c.primitive + "]}]}",
                                 {make_accessor(ElementType::Vec3, ComponentType::F32, two_triangles())});
    const std::string before = json_text(d.root);
    // A primitive that cannot be welded is no error: the call succeeds either way, and only the
    // document tells the cases apart.
    ASSERT_TRUE(weld_vertices(d).ok());
    if (c.welded) {
      EXPECT_TRUE(primitive(d).get("indices")) << c.primitive;
      // The new indices and the new positions remain; the old positions are gone.
      EXPECT_EQ(d.accessors.size(), 2u) << c.primitive;
    } else {
      EXPECT_EQ(json_text(d.root), before) << c.primitive;
      EXPECT_EQ(d.accessors.size(), 1u) << c.primitive;
    }
  }
}

TEST(GltfWeld, EmptyPointsPrimitivesAndEmptyMeshesAreRemoved) {
  // Mesh 0 holds only a points primitive with an empty index list, which goes, and the
  // mesh with it; node 1 follows mesh 1 down. Points without POSITION stay.
  GltfDocument d =
      document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"mode":0}]},)"
                  R"({"primitives":[{"attributes":{"NORMAL":0},"mode":0},{"attributes":{"POSITION":2},"mode":0}]},)"
                  R"({"primitives":[]}],"nodes":[{"mesh":0},{"mesh":1},{"mesh":2}]})",
                  {make_accessor(ElementType::Vec3, ComponentType::F32, {0, 0, 0}),
                   make_accessor(ElementType::Scalar, ComponentType::U16, {}),
                   make_accessor(ElementType::Vec3, ComponentType::F32, {1, 0, 0})});
  ASSERT_TRUE(weld_vertices(d).ok());
  // Nodes 0 and 2 lose their "mesh" member because their meshes are gone, and the nodes themselves
  // stay so that node numbers hold. Mesh 1 becomes 0, and accessor 2 moves down to 1 in the place
  // of the empty index list.
  EXPECT_EQ(
      json_text(d.root),
      R"({"meshes":[{"primitives":[{"attributes":{"NORMAL":0},"mode":0},{"attributes":{"POSITION":1},"mode":0}]}],)"
      R"("nodes":[{},{"mesh":0},{}]})");
  // Accessor 0 is still named by the NORMAL of the points primitive; the empty index goes.
  ASSERT_EQ(d.accessors.size(), 2u);
  EXPECT_EQ(values_of(d, 1), (std::vector<double>{1, 0, 0}));
}

// Only "extensionsUsed" is looked at: the same name in "extensionsRequired" alone does not stop
// the weld.
TEST(GltfWeld, PrimitiveRestartIsRefusedOnlyWhenUsed) {
  const std::string mesh = R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}])";
  GltfDocument used = document_of(R"({"extensionsUsed":["KHR_mesh_primitive_restart"],)" + mesh + "}",
                                  {make_accessor(ElementType::Vec3, ComponentType::F32, two_triangles())});
  const std::string before = json_text(used.root);
  auto result = weld_vertices(used);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "weld: Missing support for KHR_mesh_primitive_restart.");
  // The refusal comes before anything is changed, so the caller keeps the document it had.
  EXPECT_EQ(json_text(used.root), before);
  EXPECT_EQ(used.accessors.size(), 1u);

  GltfDocument required = document_of(R"({"extensionsRequired":["KHR_mesh_primitive_restart"],)" + mesh + "}",
                                      {make_accessor(ElementType::Vec3, ComponentType::F32, two_triangles())});
  ASSERT_TRUE(weld_vertices(required).ok());
  EXPECT_TRUE(primitive(required).get("indices"));
}

TEST(GltfWeld, PrimitivesSharingAPositionEachGetTheirOwn) {
  GltfDocument d = document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0}},{"attributes":{"POSITION":0},"material":1}]}]})",
      {make_accessor(ElementType::Vec3, ComponentType::F32, two_triangles())});
  ASSERT_TRUE(weld_vertices(d).ok());
  // Each primitive adds its indices and then its positions, giving 0 and 1, then 2 and 3. The
  // shared old accessor goes only when the second primitive no longer needs it.
  EXPECT_EQ(json_text(d.root), R"({"meshes":[{"primitives":[{"attributes":{"POSITION":1},"indices":0},)"
                               R"({"attributes":{"POSITION":3},"material":1,"indices":2}]}]})");
  ASSERT_EQ(d.accessors.size(), 4u);
  // The two results hold the same bytes but are not merged into one accessor.
  EXPECT_EQ(d.accessors[1].data, d.accessors[3].data);
}

TEST(GltfWeld, SixtyFiveThousandVerticesTakeThirtyTwoBitIndices) {
  // The limit is tested from both sides. With 65535 vertices the highest index is 65534, which
  // would fit in sixteen bits, yet 32-bit indices are already used; 65535 itself is the value that
  // graphics interfaces reserve for primitive restart.
  for (auto [n, type] : {std::pair{65534u, ComponentType::U16}, std::pair{65535u, ComponentType::U32}}) {
    std::vector<double> x(3 * std::size_t{n}, 0);
    // Each vertex gets its own x, so nothing merges and the welded count is still n. Floats hold
    // whole numbers of this size exactly.
    for (std::uint32_t v = 0; v < n; ++v) x[3 * v] = v;
    GltfDocument d = document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0},"mode":1}]}]})",
                                 {make_accessor(ElementType::Vec3, ComponentType::F32, x)});
    ASSERT_TRUE(weld_vertices(d).ok());
    EXPECT_EQ(d.accessors.at(member_index(primitive(d), "indices")).component_type, type) << n;
  }
}

TEST(GltfWeld, DropNormalsLeavesLinesAndOddMembers) {
  // The first primitive has normals and tangents in both its attributes and its targets. The
  // others are lines, and a triangle fan whose NORMAL is not an index.
  GltfDocument d = document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"TANGENT":2,"TEXCOORD_0":3},)"
      R"("targets":[{"POSITION":4,"NORMAL":5,"TANGENT":6},{"NORMAL":"x"}]},)"
      R"({"attributes":{"POSITION":0,"NORMAL":1},"mode":1},{"attributes":{"POSITION":0,"NORMAL":"n"},"mode":6}]}]})",
      testing::numbered_accessors(7));
  drop_normals_for_weld(d);
  // Tangents go along with the normals, in the targets too, while UVs stay and can still keep
  // vertices apart. Members that are not indices are left as they are.
  EXPECT_EQ(
      json_text(d.root),
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":3},"targets":[{"POSITION":4},{"NORMAL":"x"}]},)"
      R"({"attributes":{"POSITION":0,"NORMAL":1},"mode":1},{"attributes":{"POSITION":0,"NORMAL":"n"},"mode":6}]}]})");
  // Accessors are only detached here and none is removed, so the numbers in the rest of the
  // document stay valid.
  EXPECT_EQ(d.accessors.size(), 7u);
}

}  // namespace
}  // namespace vantolin::core
