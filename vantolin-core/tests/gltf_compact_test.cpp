// Compaction of primitives: the first-use map, index widths, shared accessors, morph
// targets, out-of-range entries and the exact merge of identical vertices.
#include "vantolin-core/model/gltf/mesh/compact.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vantolin-core/model/gltf/accessors/accessor.h"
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

// Compacts primitives of one-mesh documents and checks the accessors that are added, the
// references that now point to them and the removal mask. The old accessors stay in the list and
// are only marked in the mask, so that indices held elsewhere remain valid. New ones are appended
// with the index list first, then the attributes, then the morph targets. Since a primitive's
// references change in the pass, helpers like this one look them up afterwards; this one needs a
// primitive that has indices.
std::uint64_t indices_of(const GltfDocument& d, std::uint64_t primitive = 0) {
  return static_cast<std::uint64_t>(*primitive_object(d.root, 0, primitive)->get("indices")->if_number());
}

TEST(GltfCompact, FirstUseMapOrdersVerticesAndKeepsMembers) {
  // Old vertices hold x = 10, 11, 12, 13; the list 2, 3, 2, 0 maps 2→0, 3→1, 0→2.
  std::vector<Accessor> accessors = {
      make_accessor(ElementType::Scalar, ComponentType::U32, {2, 3, 2, 0}),
      make_accessor(ElementType::Vec3, ComponentType::F32, {10, 0, 0, 11, 0, 0, 12, 0, 0, 13, 0, 0}),
      make_accessor(ElementType::Vec2, ComponentType::U8, {1, 1, 2, 2, 3, 3, 4, 4}, true)};
  // Names and extras are set so that the test can see them carried over to the new accessors.
  accessors[0].members = testing::json_object(R"({"name":"idx","extras":{"k":1}})");
  accessors[1].members = testing::json_object(R"({"name":"pos"})");
  GltfDocument d = document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":1,"TEXCOORD_0":2},"indices":0,"material":0}]}]})",
      accessors);
  RemovalMask removed(3, false);
  // With null in place of a map, new numbers are given in the order in which the index list first
  // names a vertex.
  compact_primitive(d, 0, 0, nullptr, removed);

  ASSERT_EQ(d.accessors.size(), 6u);
  EXPECT_EQ(json_text(*primitive_object(d.root, 0, 0)),
            R"({"attributes":{"POSITION":4,"TEXCOORD_0":5},"indices":3,"material":0})");
  const Accessor& index = d.accessors[3];
  // The source held 32-bit indices, but three vertices fit into 16 bits, so the width is chosen
  // anew and not copied.
  EXPECT_EQ(index.component_type, ComponentType::U16);
  EXPECT_EQ(json_text(index.members), R"({"name":"idx","extras":{"k":1}})");
  EXPECT_EQ(values_of(d, 3), (std::vector<double>{0, 1, 0, 2}));
  // The vertex with x = 11 is never named by the index list and is gone; the others stand in the
  // order of first use.
  EXPECT_EQ(values_of(d, 4), (std::vector<double>{12, 0, 0, 13, 0, 0, 10, 0, 0}));
  EXPECT_EQ(json_text(d.accessors[4].members), R"({"name":"pos"})");
  EXPECT_EQ(values_of(d, 5), (std::vector<double>{3, 3, 4, 4, 1, 1}));
  EXPECT_TRUE(d.accessors[5].normalized);
  EXPECT_EQ(d.accessors[5].component_type, ComponentType::U8);
  // The mask has grown with the accessor list, and the new entries are not marked.
  EXPECT_EQ(removed, (RemovalMask{true, true, true, false, false, false}));
}

// The largest index among 65535 vertices is 65534, which would still fit into 16 bits. The wider
// type is nevertheless taken from that count on, so the two sizes sit on either side of the
// switch.
TEST(GltfCompact, IndexWidthFollowsTheNewVertexCount) {
  for (auto [n, type] : {std::pair{65534u, ComponentType::U16}, std::pair{65535u, ComponentType::U32}}) {
    std::vector<double> x(3 * std::size_t{n}, 0);
    // Each vertex gets its own x, so a vertex that moved would show up in the data.
    for (std::uint32_t v = 0; v < n; ++v) x[3 * v] = v;
    GltfDocument d = document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}]})",
                                 {make_accessor(ElementType::Vec3, ComponentType::F32, x)});
    // Starts empty although there is one accessor: the pass has to bring the mask to full length
    // itself, three entries in the end.
    RemovalMask removed;
    compact_primitive(d, 0, 0, nullptr, removed);
    const Accessor& index = d.accessors.at(indices_of(d));
    EXPECT_EQ(index.component_type, type) << n;
    // Without an index accessor the list is 0 .. n-1 and the data are copied unchanged.
    const auto values = read_accessor_f64(index);
    ASSERT_EQ(values.size(), n);
    EXPECT_EQ(values.back(), n - 1);
    EXPECT_EQ(d.accessors.at(attribute(d, "POSITION")).data, d.accessors[0].data);
    EXPECT_EQ(removed, (RemovalMask{true, false, false}));
  }
}

TEST(GltfCompact, SharedAccessorIsMarkedOnlyOnceNoPrimitiveUsesIt) {
  GltfDocument d = document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0}},{"attributes":{"POSITION":0},"indices":1}]}]})",
      {make_accessor(ElementType::Vec3, ComponentType::F32, {0, 0, 0, 1, 0, 0, 0, 1, 0}),
       make_accessor(ElementType::Scalar, ComponentType::U16, {0, 1, 2})});
  RemovalMask removed(2, false);
  // The second primitive still reads accessor 0 after this, so marking it now would take away data
  // in use.
  compact_primitive(d, 0, 0, nullptr, removed);
  EXPECT_FALSE(removed[0]);
  EXPECT_NE(attribute(d, "POSITION", 0), 0u);
  EXPECT_EQ(attribute(d, "POSITION", 1), 0u);
  compact_primitive(d, 0, 1, nullptr, removed);
  EXPECT_TRUE(removed[0]);
  EXPECT_TRUE(removed[1]);
  // The two primitives shared one accessor before, but each pass writes its own copy.
  EXPECT_NE(attribute(d, "POSITION", 0), attribute(d, "POSITION", 1));
}

TEST(GltfCompact, MorphTargetsFollowTheMapAndNeverSetIndices) {
  // The target names accessor 0, which is also the index accessor.
  GltfDocument d = document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":1},"indices":0,"targets":[{"POSITION":2,"_I":0}]}]}]})",
      {make_accessor(ElementType::Scalar, ComponentType::F32, {2, 1, 2}),
       make_accessor(ElementType::Vec3, ComponentType::F32, {0, 0, 0, 1, 0, 0, 2, 0, 0}),
       make_accessor(ElementType::Vec3, ComponentType::F32, {0, 5, 0, 1, 5, 0, 2, 5, 0})});
  // The index list 2, 1, 2 maps 2 to 0 and 1 to 1. Accessor 0 is used in two roles and comes out
  // as two accessors: as indices it turns into 0, 1, 0, while as target data it keeps its values
  // and gives the elements 2 and 1. Replacing every reference to it alike would put one in the
  // place of the other.
  RemovalMask removed(3, false);
  compact_primitive(d, 0, 0, nullptr, removed);
  const JsonObject& p = *primitive_object(d.root, 0, 0);
  EXPECT_EQ(json_text(p), R"({"attributes":{"POSITION":4},"indices":3,"targets":[{"POSITION":5,"_I":6}]})");
  EXPECT_EQ(values_of(d, 3), (std::vector<double>{0, 1, 0}));
  EXPECT_EQ(values_of(d, 4), (std::vector<double>{2, 0, 0, 1, 0, 0}));
  EXPECT_EQ(values_of(d, 5), (std::vector<double>{2, 5, 0, 1, 5, 0}));
  EXPECT_EQ(values_of(d, 6), (std::vector<double>{2, 1}));
  // Accessor 0 is marked only because both of its uses, as indices and as target, have been
  // replaced.
  EXPECT_EQ(removed, (RemovalMask{true, true, true, false, false, false, false}));
}

TEST(GltfCompact, EntriesOutsideTheVerticesBecomeZeroAndShortAccessorsGetFillers) {
  // 5 vertices; the entry 7 names none. NORMAL holds only 2 elements, JOINTS_0 only 1.
  GltfDocument d =
      document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":1,"NORMAL":2,"JOINTS_0":3},"indices":0}]}]})",
                  {make_accessor(ElementType::Scalar, ComponentType::U8, {4, 7, 1}),
                   make_accessor(ElementType::Scalar, ComponentType::F32, {0, 1, 2, 3, 4}),
                   make_accessor(ElementType::Scalar, ComponentType::F32, {10, 11}),
                   make_accessor(ElementType::Scalar, ComponentType::U16, {20})});
  RemovalMask removed(4, false);
  compact_primitive(d, 0, 0, nullptr, removed);
  // Vertex 4 becomes 0 and vertex 1 becomes 1. The entry 7 is written as 0 and takes up no new
  // number, so two vertices remain and the list keeps its length.
  EXPECT_EQ(values_of(d, indices_of(d)), (std::vector<double>{0, 0, 1}));
  EXPECT_EQ(values_of(d, attribute(d, "POSITION")), (std::vector<double>{4, 1}));
  // New vertex 0 was vertex 4, past the end of this accessor, and gets NaN as filler; new vertex 1
  // was vertex 1 and keeps its 11. NaN never compares equal, so the values are checked one by one.
  const auto normals = values_of(d, attribute(d, "NORMAL"));
  ASSERT_EQ(normals.size(), 2u);
  EXPECT_TRUE(std::isnan(normals[0]));
  EXPECT_EQ(normals[1], 11);
  // Vertices 4 and 1 both lie past the single element, and an integer type cannot hold NaN, so the
  // filler is 0.
  EXPECT_EQ(values_of(d, attribute(d, "JOINTS_0")), (std::vector<double>{0, 0}));
}

TEST(GltfCompact, MergeJoinsOnlyVerticesEqualInEveryStream) {
  // Vertices 0 and 2 are equal everywhere; 1 and 3 differ only in the morph displacement.
  GltfDocument d = document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":1},"indices":0,"targets":[{"POSITION":2}]}]}]})",
      {make_accessor(ElementType::Scalar, ComponentType::U16, {0, 1, 2, 3, 2, 0}),
       make_accessor(ElementType::Vec3, ComponentType::F32, {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0}),
       make_accessor(ElementType::Vec3, ComponentType::F32, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0})});
  RemovalMask removed(3, false);
  // Vertex 2 joins vertex 0, vertex 1 stays 1 and vertex 3 becomes 2, which turns 0, 1, 2, 3, 2, 0
  // into 0, 1, 0, 2, 0, 0.
  merge_identical_vertices(d, 0, 0, removed);
  EXPECT_EQ(values_of(d, indices_of(d)), (std::vector<double>{0, 1, 0, 2, 0, 0}));
  // The position (1,0,0) remains twice, since joining those two vertices would lose one of their
  // displacements.
  EXPECT_EQ(values_of(d, attribute(d, "POSITION")), (std::vector<double>{0, 0, 0, 1, 0, 0, 1, 0, 0}));
  const auto targets = primitive_target_accessors(*primitive_object(d.root, 0, 0));
  EXPECT_EQ(values_of(d, targets.at(0).at(0).accessor), (std::vector<double>{0, 0, 0, 0, 1, 0, 0, 2, 0}));
}

TEST(GltfCompact, DrawCountAndPrimitivesWithoutPosition) {
  GltfDocument d = document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1},{"attributes":{"POSITION":0}},)"
      R"({"attributes":{"NORMAL":0}},{"attributes":{"NORMAL":0},"indices":1}]}]})",
      {make_accessor(ElementType::Vec3, ComponentType::F32, {0, 0, 0, 1, 0, 0}),
       make_accessor(ElementType::Scalar, ComponentType::U16, {0, 1, 1, 0, 0})});
  // The index count wins where there are indices, even without a position (primitive 3). Otherwise
  // the vertex count of the position is used, and with neither there is no answer. Primitive 4
  // does not exist and gives none either.
  EXPECT_EQ(primitive_draw_count(d, 0, 0), 5u);
  EXPECT_EQ(primitive_draw_count(d, 0, 1), 2u);
  EXPECT_EQ(primitive_draw_count(d, 0, 2), std::nullopt);
  EXPECT_EQ(primitive_draw_count(d, 0, 3), 5u);
  EXPECT_EQ(primitive_draw_count(d, 0, 4), std::nullopt);
  // Primitive 2 has no position, so both passes must leave the root and the accessor list as they
  // were.
  const std::string before = json_text(d.root);
  RemovalMask removed(2, false);
  compact_primitive(d, 0, 2, nullptr, removed);
  merge_identical_vertices(d, 0, 2, removed);
  EXPECT_EQ(json_text(d.root), before);
  EXPECT_EQ(d.accessors.size(), 2u);
}

}  // namespace
}  // namespace vantolin::core
