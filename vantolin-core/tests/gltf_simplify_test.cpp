// Simplification of a document's primitives: which are simplified, strips and fans made
// lists, the target count, empty primitives and meshes, index widths and vertex streams.
#include "vantolin-core/model/gltf/mesh/simplify.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/index_value.h"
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

// An indexed side×side-vertex grid (x, 0, z), with the positions in accessor 1 and the
// indices in accessor 0; vertex v has x + side·z = v.
std::vector<Accessor> grid_accessors(std::uint32_t side, ComponentType index_type = ComponentType::U32) {
  std::vector<double> positions, indices;
  for (std::uint32_t z = 0; z < side; ++z) {
    for (std::uint32_t x = 0; x < side; ++x) positions.insert(positions.end(), {double(x), 0, double(z)});
  }
  // Each of the (side - 1)² cells gives two triangles, six indices: side 2 makes 6, side 4 makes
  // 54, side 9 makes 384 and side 20 makes 2166. The tests below rely on these counts. Writing z +
  // 1 < side, not z < side - 1, keeps the unsigned arithmetic from wrapping at side 0.
  for (std::uint32_t z = 0; z + 1 < side; ++z) {
    for (std::uint32_t x = 0; x + 1 < side; ++x) {
      // With side 4, the cell at x = 2, z = 1 has a = 6, b = 7, c = 10 and d = 11, giving the
      // triangles 6 10 7 and 7 10 11. Both share the edge b-c and wind the same way.
      const double a = z * side + x, b = a + 1, c = a + side, d = c + 1;
      indices.insert(indices.end(), {a, c, b, b, c, d});
    }
  }
  return {make_accessor(ElementType::Scalar, index_type, indices),
          make_accessor(ElementType::Vec3, ComponentType::F32, positions)};
}

// The x coordinate of each corner of the primitive's index list.
std::vector<double> corner_x(const GltfDocument& d, std::uint64_t p = 0) {
  // Simplifying may renumber vertices and move accessors, so corners are followed through the
  // primitive's current indices to its current positions instead of being compared as index
  // values.
  const auto indices = values_of(d, member_index(primitive(d, 0, p), "indices"));
  const auto positions = values_of(d, *primitive_attribute_index(primitive(d, 0, p), "POSITION"));
  std::vector<double> out;
  // Positions are flattened three numbers to a vertex, so vertex i has its x at 3 · i. The checked
  // at() turns an index past the last vertex into an exception instead of a stray read.
  for (double i : indices) out.push_back(positions.at(3 * static_cast<std::size_t>(i)));
  return out;
}

// The extension counts as used when extensionsUsed names it. Naming it in extensionsRequired alone
// does not stop the call.
TEST(GltfSimplify, PrimitiveRestartIsRefusedOnlyWhenUsed) {
  const std::string mesh = R"("meshes":[{"primitives":[{"attributes":{"POSITION":1},"indices":0}]}])";
  GltfDocument used =
      document_of(R"({"extensionsUsed":["KHR_mesh_primitive_restart"],)" + mesh + "}", grid_accessors(4));
  // The root's text and the accessor count are compared after the refusal, because a failed call
  // must not leave a half-edited document behind.
  const std::string before = json_text(used.root);
  auto result = simplify_primitives(used, {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "simplify: Missing support for KHR_mesh_primitive_restart.");
  EXPECT_EQ(json_text(used.root), before);
  EXPECT_EQ(used.accessors.size(), 2u);

  GltfDocument required =
      document_of(R"({"extensionsRequired":["KHR_mesh_primitive_restart"],)" + mesh + "}", grid_accessors(4));
  EXPECT_TRUE(simplify_primitives(required, {}).ok());
}

// Three primitives share the positions in accessor 1, but only the triangle list uses the indices
// in accessor 0. Points are left alone, lines only gain an index list, and triangles are really
// reduced, so the shared positions must not be changed under the points.
TEST(GltfSimplify, PointsStayLinesAreIndexedTrianglesHalve) {
  std::vector<Accessor> accessors = grid_accessors(9);
  GltfDocument d = document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":1},"mode":0},{"attributes":{"POSITION":1},"mode":1},)"
      R"({"attributes":{"POSITION":1},"indices":0}]}]})",
      accessors);
  ASSERT_TRUE(simplify_primitives(d, {.ratio = 0.5, .error = 0.01}).ok());
  // POSITION goes from 1 to 0 because the old index list has lost its last user and is removed,
  // which moves the positions down one place.
  EXPECT_EQ(json_text(primitive(d, 0, 0)), R"({"attributes":{"POSITION":0},"mode":0})");
  EXPECT_EQ(d.accessors[0].element_count(), 81u);
  // The line list is indexed (all 81 vertices are distinct) but keeps every entry.
  const JsonObject& lines = primitive(d, 0, 1);
  EXPECT_EQ(json_index_value(lines.get("mode")), 1u);
  EXPECT_EQ(values_of(d, member_index(lines, "indices")).size(), 81u);
  // A flat grid of 384 indices: the target is 192, which the simplifier reaches at no error.
  const JsonObject& triangles = primitive(d, 0, 2);
  const Accessor& index = d.accessors.at(member_index(triangles, "indices"));
  EXPECT_LE(index.element_count(), 192u);
  // The grid's indices came in as U32. The output width is chosen again from the vertices that
  // remain, so a small mesh ends up with U16.
  EXPECT_EQ(index.component_type, ComponentType::U16);
  // Vertices that no remaining triangle uses are dropped from the primitive's own positions, while
  // the points still hold all 81.
  EXPECT_LT(d.accessors.at(*primitive_attribute_index(triangles, "POSITION")).element_count(), 81u);
}

TEST(GltfSimplify, StripsAndFansBecomeTriangleLists) {
  // Vertices a..e are 0..4 with x = 10 · the vertex; the lists are read back by position.
  const std::vector<double> positions = {0, 0, 0, 10, 0, 1, 20, 1, 0, 30, 1, 1, 40, 2, 0};
  struct Case {
    int mode;
    bool indexed;
    std::vector<double> corners;
  };
  // In a strip the odd triangle swaps its first two corners to keep the winding: 0 1 2, then 2 1
  // 3, then 2 3 4. In a fan each triangle starts at vertex 0: 0 1 2, 0 2 3, 0 3 4. The third case
  // is the first without an index list and must give the same corners.
  const Case cases[] = {
      {5, true, {0, 10, 20, 20, 10, 30, 20, 30, 40}},
      {6, true, {0, 10, 20, 0, 20, 30, 0, 30, 40}},
      {5, false, {0, 10, 20, 20, 10, 30, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    const std::string indices = c.indexed ? R"(,"indices":1)" : "";
    GltfDocument d = document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0},"mode":)" +
                                     std::to_string(c.mode) + indices + "}]}]}",
                                 {make_accessor(ElementType::Vec3, ComponentType::F32, positions),
                                  make_accessor(ElementType::Scalar, ComponentType::U8, {0, 1, 2, 3, 4})});
    // Ratio 1 sets the target to all 9 list indices, so the result shows the conversion alone,
    // with no triangle removed.
    ASSERT_TRUE(simplify_primitives(d, {.ratio = 1}).ok());
    EXPECT_EQ(json_index_value(primitive(d).get("mode")), 4u);
    // The comparison is ordered, so a flipped winding or a rearranged triangle fails as well as a
    // wrong corner.
    EXPECT_EQ(corner_x(d), c.corners) << c.mode << " " << c.indexed;
  }
}

// Both primitives name index accessor 1. The strip needs 6 list indices in place of its 4, so it
// must get a list of its own. Writing over the shared accessor would change what the line
// primitive draws.
TEST(GltfSimplify, SharedStripIndicesAreCopiedNotChanged) {
  const std::vector<double> positions = {0, 0, 0, 10, 0, 1, 20, 1, 0, 30, 1, 1};
  GltfDocument d = document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"mode":5},)"
                               R"({"attributes":{"POSITION":0},"indices":1,"mode":1}]}]})",
                               {make_accessor(ElementType::Vec3, ComponentType::F32, positions),
                                make_accessor(ElementType::Scalar, ComponentType::U16, {0, 1, 2, 3})});
  ASSERT_TRUE(simplify_primitives(d, {.ratio = 1}).ok());
  EXPECT_EQ(corner_x(d, 0), (std::vector<double>{0, 10, 20, 20, 10, 30}));
  EXPECT_EQ(values_of(d, member_index(primitive(d, 0, 1), "indices")), (std::vector<double>{0, 1, 2, 3}));
}

TEST(GltfSimplify, TargetOutsideTheIndicesAndBadErrorsFailWithTheAssertion) {
  struct Case {
    SimplifyOptions options;
    const char* message;
  };
  // The 4×4 grid has 54 indices. Ratio 1.2 asks for floor(64.8 / 3) · 3 = 63, more than there are,
  // and -0.5 asks for -27. A NaN target fails since comparisons with NaN are false.
  const Case cases[] = {
      {{.ratio = 1.2}, "Assertion failed: target_index_count >= 0 && target_index_count <= indices.length"},
      {{.ratio = -0.5}, "Assertion failed: target_index_count >= 0 && target_index_count <= indices.length"},
      {{.ratio = std::numeric_limits<double>::quiet_NaN()},
       "Assertion failed: target_index_count >= 0 && target_index_count <= indices.length"},
      {{.ratio = 0.5, .error = -1}, "Assertion failed: target_error >= 0"},
  };
  for (const Case& c : cases) {
    GltfDocument d =
        document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":1},"indices":0}]}]})", grid_accessors(4));
    auto result = simplify_primitives(d, c.options);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.message);
  }
  // On 6 indices the ratio 1.2 asks for floor(7.2 / 3) · 3 = 6, which is allowed.
  GltfDocument quad =
      document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":1},"indices":0}]}]})", grid_accessors(2));
  EXPECT_TRUE(simplify_primitives(quad, {.ratio = 1.2}).ok());
  // A triangle list whose count is no multiple of 3, and positions that are not whole vectors.
  GltfDocument odd = document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}]})",
                                 {make_accessor(ElementType::Vec3, ComponentType::F32, {0, 0, 0, 1, 0, 0}),
                                  make_accessor(ElementType::Scalar, ComponentType::U16, {0, 1, 0, 1})});
  // Four indices leave a remainder of 1 when divided by 3. The default options are enough, as the
  // failure comes from the data.
  auto result = simplify_primitives(odd, {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Assertion failed: indices.length % 3 == 0");
  GltfDocument flat = document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}]})",
                                  {make_accessor(ElementType::Vec2, ComponentType::F32, {0, 0, 1, 0, 0, 1, 1, 1}),
                                   make_accessor(ElementType::Scalar, ComponentType::U16, {0, 1, 2, 1, 3, 2})});
  // Four Vec2 positions flatten to 8 numbers, which do not divide into groups of three. The six
  // indices are a valid triangle list, so it is the positions that cause the failure.
  result = simplify_primitives(flat, {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Assertion failed: vertex_positions.length % vertex_positions_stride == 0");
}

TEST(GltfSimplify, EmptiedPrimitivesAndMeshesAreRemoved) {
  // Mesh 0 has no primitives; mesh 1 one triangle that ratio 0 at a large error removes.
  GltfDocument d = document_of(
      R"({"meshes":[{"primitives":[]},{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":2}]},)"
      R"({"primitives":[{"attributes":{"POSITION":3},"mode":0}]}],"nodes":[{"mesh":0},{"mesh":1},{"mesh":2}],)"
      R"("skins":[{"inverseBindMatrices":1}]})",
      {make_accessor(ElementType::Vec3, ComponentType::F32, {0, 0, 0, 1, 0, 0, 0, 1, 0}),
       make_accessor(ElementType::Vec3, ComponentType::F32, {0, 0, 1, 0, 0, 1, 0, 0, 1}),
       make_accessor(ElementType::Scalar, ComponentType::U16, {0, 1, 2}),
       make_accessor(ElementType::Vec3, ComponentType::F32, {5, 5, 5})});
  // Ratio 0 gives a target of 0 indices, and the large error lets the simplifier reach it, so mesh
  // 1 loses its only primitive and then goes itself.
  ASSERT_TRUE(simplify_primitives(d, {.ratio = 0, .error = 1}).ok());
  // Nodes 0 and 1 lose their mesh member but stay in the list, which keeps node indices valid. The
  // points mesh moves from 2 to 0 and its node follows. Accessors 0 and 2 go, so old accessor 1
  // becomes 0 and old accessor 3 becomes 1.
  EXPECT_EQ(json_text(d.root),
            R"({"meshes":[{"primitives":[{"attributes":{"POSITION":1},"mode":0}]}],"nodes":[{},{},{"mesh":0}],)"
            R"("skins":[{"inverseBindMatrices":0}]})");
  // The NORMAL data stays for the skin that names it; the rest of the triangle goes.
  ASSERT_EQ(d.accessors.size(), 2u);
  EXPECT_EQ(values_of(d, 1), (std::vector<double>{5, 5, 5}));
}

// The width goes by the vertex count and switches before 16 bits run out: 65535 vertices have
// 65534 as their highest index, which would still fit in U16, yet U32 is expected.
TEST(GltfSimplify, KeptVertexCountChoosesTheIndexWidth) {
  // Ratio 1 keeps every triangle; 65535 indices over 65534 or 65535 distinct vertices.
  for (auto [n, type] : {std::pair{65534u, ComponentType::U16}, std::pair{65535u, ComponentType::U32}}) {
    std::vector<double> positions, indices;
    for (std::uint32_t v = 0; v < n; ++v) {
      // The first two coordinates spell out v in base 256, so no two vertices share a position and
      // none can be merged as duplicates, which would shift the count away from n.
      positions.insert(positions.end(), {double(v % 256), double(v / 256), double(v % 7)});
    }
    // With n = 65534 only the last index wraps to 0, making the final triangle 65532 65533 0. All
    // n vertices are used in both cases, and 65535 is a multiple of 3.
    for (std::uint32_t i = 0; i < 65535; ++i) indices.push_back(i < n ? i : 0);
    GltfDocument d = document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}]})",
                                 {make_accessor(ElementType::Vec3, ComponentType::F32, positions),
                                  make_accessor(ElementType::Scalar, ComponentType::U32, indices)});
    ASSERT_TRUE(simplify_primitives(d, {.ratio = 1}).ok());
    const Accessor& index = d.accessors.at(member_index(primitive(d), "indices"));
    EXPECT_EQ(index.component_type, type) << n;
    EXPECT_EQ(index.element_count(), 65535u);
    EXPECT_EQ(d.accessors.at(*primitive_attribute_index(primitive(d), "POSITION")).element_count(), n);
  }
}

// Indices address all the streams of a primitive at once, so dropping a vertex from the positions
// must drop the same one from the normals, joints, weights and morph targets.
TEST(GltfSimplify, EveryVertexStreamFollowsThePositions) {
  // A bumpy 20×20 grid with normals, a morph target, joints and weights.
  std::vector<Accessor> accessors = grid_accessors(20, ComponentType::U16);
  std::vector<double> normals, morph, joints, weights;
  std::vector<double> positions = read_accessor_f64(accessors[1]);
  for (std::size_t v = 0; v < 400; ++v) {
    // The y values depend on x and z, so the surface is no longer flat and removing triangles
    // costs some error, unlike on the plain grid.
    positions[3 * v + 1] = std::sin(positions[3 * v] * 0.7) * std::cos(positions[3 * v + 2] * 0.4);
    normals.insert(normals.end(), {0, 1, 0});
    morph.insert(morph.end(), {0, double(v % 3), 0});
    joints.insert(joints.end(), {double(v % 4), 0, 0, 0});
    weights.insert(weights.end(), {1, 0, 0, 0});
  }
  accessors[1] = make_accessor(ElementType::Vec3, ComponentType::F32, positions);
  accessors.push_back(make_accessor(ElementType::Vec3, ComponentType::F32, normals));
  accessors.push_back(make_accessor(ElementType::Vec3, ComponentType::F32, morph));
  accessors.push_back(make_accessor(ElementType::Vec4, ComponentType::U8, joints));
  accessors.push_back(make_accessor(ElementType::Vec4, ComponentType::F32, weights));
  GltfDocument d =
      document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":1,"NORMAL":2,"JOINTS_0":4,"WEIGHTS_0":5},)"
                  R"("indices":0,"targets":[{"POSITION":3}]}]}]})",
                  accessors);
  ASSERT_TRUE(simplify_primitives(d, {.ratio = 0.5, .error = 0.05}).ok());
  const JsonObject& p = primitive(d);
  // The positions give the reference count, and each other stream is compared with it.
  const std::uint64_t kept = d.accessors.at(*primitive_attribute_index(p, "POSITION")).element_count();
  EXPECT_LT(kept, 400u);
  EXPECT_LT(values_of(d, member_index(p, "indices")).size(), 2166u);
  for (const char* semantic : {"NORMAL", "JOINTS_0", "WEIGHTS_0"}) {
    EXPECT_EQ(d.accessors.at(*primitive_attribute_index(p, semantic)).element_count(), kept) << semantic;
  }
  // This is the first attribute of the first morph target, the POSITION deltas that began in
  // accessor 3.
  EXPECT_EQ(d.accessors.at(primitive_target_accessors(p).at(0).at(0).accessor).element_count(), kept);
  // The five old vertex streams and the old index list are gone.
  EXPECT_EQ(d.accessors.size(), 6u);
}

TEST(GltfSimplify, TypedArrayBytesAreTheInverseOfTheView) {
  // Sixteen bytes divide evenly by the element sizes tested, 1, 2, 4 and 8, so no type leaves a
  // partial element behind.
  const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 0x80, 0x3F, 0, 0, 0, 0, 0, 0};
  for (ComponentType type : {ComponentType::I8, ComponentType::U16, ComponentType::F16, ComponentType::U32,
                             ComponentType::F32, ComponentType::F64}) {
    EXPECT_EQ(typed_array_to_bytes(typed_array_from_bytes(type, bytes)), bytes) << int(type);
  }
}

}  // namespace
}  // namespace vantolin::core
