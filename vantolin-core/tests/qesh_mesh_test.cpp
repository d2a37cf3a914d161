/*
 * Checks how a model's sides become an indexed triangle mesh: which loops share a vertex, which
 * normals, UVs, colours and materials come out, and which models are refused with which message.
 * Small models are put together with the builder, converted, and compared with values worked out
 * by hand. For random tangled models, a plain loop-by-loop walk computes the expected normals, and
 * the vertex each loop took is read back from the triangles, so both lists line up by loop number.
 * A last test compares a sphere with Blender's own split vertices. Sides must be added to a
 * builder before its smooth or sharp flags, because those arrays are sized from the side and edge
 * counts.
 */
#include "vantolin-core/model/qesh/mesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

#include "foundation/tests/node_tool.h"
#include "qesh/reader.h"
#include "vantolin-core/tests/qesh_model_builder.h"

namespace vantolin::core {
namespace {

using qesh::AttributeDomain;
using qesh::QeshModel;
using testing::QeshBuilder;

// Normals are stored flat, three floats to a vertex, so vertex 2 starts at index 6. There is no
// range check: the vertex must be below vertexCount.
std::array<float, 3> normal_of(const QeshTriangleMesh& mesh, std::uint32_t vertex) {
  return {mesh.normals[3 * vertex], mesh.normals[3 * vertex + 1], mesh.normals[3 * vertex + 2]};
}

// The vertex each loop took, read back from the triangles (a quad's loop 3 is the third
// vertex of its second triangle).
std::vector<std::uint32_t> loop_vertices(const QeshModel& m, const QeshTriangleMesh& mesh) {
  // One entry per loop in side order, the same order reference_loop_normals uses, so the two
  // results can be compared index by index.
  std::vector<std::uint32_t> out;
  std::size_t t = 0;
  for (std::uint32_t s = 0; s < m.sideCount; ++s) {
    out.insert(out.end(), {mesh.indices[3 * t], mesh.indices[3 * t + 1], mesh.indices[3 * t + 2]});
    ++t;
    // A quad's triangles are (0,1,2) and (0,2,3), so only the last index of the second one is new.
    // t has already moved past the first triangle and moves once more here; without that second
    // step every later side would read the wrong triangles.
    if (m.sideKinds[s] == 4) out.push_back(mesh.indices[3 * t++ + 2]);
  }
  return out;
}

QeshBuilder two_triangles() {
  QeshBuilder b;
  // Corner 3 is lifted to z = 1 so that the two faces are not coplanar. If both normals were
  // equal, a smooth and a sharp shared edge would give the same vertices.
  b.corner(0, 0, 0), b.corner(1, 0, 0), b.corner(0, 1, 0), b.corner(1, 1, 1);
  b.side({0, 1, 2});
  b.side({1, 3, 2});
  return b;
}

TEST(QeshMesh, EmptyModelGivesAnEmptyMesh) {
  Result<QeshTriangleMesh> mesh = qesh_to_triangle_mesh(QeshModel{});
  ASSERT_TRUE(mesh.ok()) << mesh.error();
  EXPECT_EQ(mesh->vertexCount, 0u);
  EXPECT_EQ(mesh->triangleCount, 0u);
  // With no corners there is nothing to divide by; the ratio is expected to be 1 and not NaN.
  EXPECT_EQ(mesh->verticesPerCorner, 1.0);
  EXPECT_FALSE(mesh->uvs || mesh->colors);
}

TEST(QeshMesh, OneTriangleTakesItsFaceNormal) {
  QeshBuilder b;
  b.corner(0, 0, 0), b.corner(2, 0, 0), b.corner(0, 0, -3);
  b.side({0, 1, 2});
  Result<QeshTriangleMesh> mesh = qesh_to_triangle_mesh(b.m);
  ASSERT_TRUE(mesh.ok()) << mesh.error();
  EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(mesh->triangleMaterials, (std::vector<std::uint16_t>{0}));
  EXPECT_EQ(mesh->vertexCorners, (std::vector<std::uint32_t>{0, 1, 2}));
  // Positions equal the corner array only because the loops meet corners 0, 1, 2 in that order and
  // none of them splits.
  EXPECT_EQ(mesh->positions, b.m.corners);
  // (2,0,0) × (0,0,−3) = (0, 6, 0).
  for (std::uint32_t v = 0; v < 3; ++v) EXPECT_EQ(normal_of(*mesh, v), (std::array<float, 3>{0, 1, 0}));
  EXPECT_FALSE(mesh->uvs || mesh->colors);
  EXPECT_EQ(mesh->verticesPerCorner, 1.0);
}

TEST(QeshMesh, QuadIsSplitFromItsCornerZeroToTwo) {
  // The quad's edge list starts at corner 2, so its corners come out as 2, 3, 0, 1.
  QeshBuilder b;
  b.corner(0, 0, 0), b.corner(1, 0, 0), b.corner(1, 1, 0), b.corner(0, 1, 0);
  b.side({2, 3, 0, 1});
  Result<std::vector<std::uint32_t>> corners = side_corners(b.m, 0);
  ASSERT_TRUE(corners.ok());
  EXPECT_EQ(*corners, (std::vector<std::uint32_t>{2, 3, 0, 1}));
  Result<QeshTriangleMesh> mesh = qesh_to_triangle_mesh(b.m);
  ASSERT_TRUE(mesh.ok()) << mesh.error();
  // Vertices in the order met: corners 2, 3, 0, 1; triangles (2,3,0) and (2,0,1).
  EXPECT_EQ(mesh->vertexCorners, (std::vector<std::uint32_t>{2, 3, 0, 1}));
  EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(mesh->triangleMaterials.size(), 2u);
  // The normal comes from the first three corners: (−1,0,0) × (−1,−1,0) = (0,0,1).
  EXPECT_EQ(normal_of(*mesh, 3), (std::array<float, 3>{0, 0, 1}));
}

TEST(QeshMesh, SmoothTrianglesShareTheirEdgeUnlessItIsSharp) {
  QeshBuilder b = two_triangles();
  // No edge is marked sharp yet, so the smooth flags alone decide that edge (1,2) joins the two
  // sides.
  b.all_smooth();
  Result<QeshTriangleMesh> smooth = qesh_to_triangle_mesh(b.m);
  ASSERT_TRUE(smooth.ok()) << smooth.error();
  EXPECT_EQ(smooth->vertexCount, 4u);
  EXPECT_EQ(smooth->vertexCorners, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  // Face normals (0,0,1) and (0,1,1) × (−1,1,0) = (−1,−1,1), over √3.
  const double n1[3] = {0, 0, 1};
  // Rounded to float first, because the expected sum is built from face normals stored as floats.
  const float k = static_cast<float>(1 / std::sqrt(3.0));
  const float n2[3] = {-k, -k, k};
  double sum[3];
  // Each face counts once whatever its area: side 1 is √3 times as large as side 0 but gets no
  // extra weight. The sum is about (−0.577, −0.577, 1.577), which normalises to about (−0.325,
  // −0.325, 0.888).
  for (int i = 0; i < 3; ++i) sum[i] = n1[i] + n2[i];
  const double len = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
  for (std::uint32_t v : {1u, 2u})
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(normal_of(*smooth, v)[i], sum[i] / len, 1e-7);
  // Corners 0 and 3 belong to one side each, so they keep that side's face normal even though the
  // side is smooth.
  EXPECT_EQ(normal_of(*smooth, 0), (std::array<float, 3>{0, 0, 1}));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(normal_of(*smooth, 3)[i], n2[i], 1e-7);

  std::vector<std::uint8_t> sharp(b.m.edgeCount, 0);
  // Edge (1,2) is the only one the two sides share, so marking it cuts the only link between them.
  sharp[b.edge(1, 2)] = 1;
  b.sharp(sharp);
  Result<QeshTriangleMesh> split = qesh_to_triangle_mesh(b.m);
  ASSERT_TRUE(split.ok()) << split.error();
  // Corners 1 and 2 now have a different normal in each side and need two vertices each: 4 + 2 =
  // 6. Side 1 adds its three after side 0's, so vertex 3 is corner 1 seen from side 1.
  EXPECT_EQ(split->vertexCount, 6u);
  EXPECT_EQ(split->vertexCorners, (std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2}));
  EXPECT_EQ(normal_of(*split, 1), (std::array<float, 3>{0, 0, 1}));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(normal_of(*split, 3)[i], n2[i], 1e-7);
}

TEST(QeshMesh, DistinctUvsAndColoursSplitACornerAndNearUvsShareOne) {
  QeshBuilder b = two_triangles();
  b.all_smooth();
  // A quarter of the 1/65536 step: 0.5 is 32768 steps and 0.5 + near is 32768.25, which rounds to
  // the same key.
  const float near = 1.0f / 65536 * 0.25f;  // both round to 0 at 1/65536
  // Loops: side 0 on corners 0, 1, 2; side 1 on corners 1, 3, 2.
  b.add(AttributeDomain::Loop, "UV", 9, 2,
        std::vector<float>{0, 0, 0.5f, 0, 0, 0.5f, 0.5f + near, 0, 1, 1, 0.25f, 0.5f});
  // The sides are smooth with no sharp edge, so both loops of a shared corner have the same normal
  // and only the UVs can split it.
  Result<QeshTriangleMesh> mesh = qesh_to_triangle_mesh(b.m);
  ASSERT_TRUE(mesh.ok()) << mesh.error();
  // Corner 1 shares one vertex (its UVs 0.5 and 0.5 + near); corner 2 splits (0 vs 0.25).
  EXPECT_EQ(mesh->vertexCorners, (std::vector<std::uint32_t>{0, 1, 2, 3, 2}));
  ASSERT_TRUE(mesh->uvs);
  EXPECT_EQ((*mesh->uvs)[2], 0.5f);  // the loop met first keeps its UV
  EXPECT_FALSE(mesh->colors);

  // Colours: missing channels are 0 and keyed apart from a stored 0; values are truncated to
  // their low eight bits.
  b.add(AttributeDomain::Loop, "Color", 10, 4, std::vector<float>{1, 2, 3, 4, 300.7f, -1, NAN, INFINITY});
  mesh = qesh_to_triangle_mesh(b.m);
  ASSERT_TRUE(mesh.ok()) << mesh.error();
  ASSERT_TRUE(mesh->colors);
  // Corner 1's first loop has a stored colour and its second has none. Corner 2 was split by its
  // UVs already, so 5 vertices become 6.
  EXPECT_EQ(mesh->vertexCount, 6u);  // corner 1's loops now differ in colour
  // The first three vertices: 300.7 is cut to 300 and 300 − 256 = 44, −1 wraps to 255, and NaN and
  // infinity give 0. Vertex 2 has no stored colour and gets zeros.
  EXPECT_EQ(std::vector<std::uint8_t>(mesh->colors->begin(), mesh->colors->begin() + 12),
            (std::vector<std::uint8_t>{1, 2, 3, 4, 44, 255, 0, 0, 0, 0, 0, 0}));
}

TEST(QeshMesh, ShortCustomNormalGivesNanNormalsThatStillShareVertices) {
  QeshBuilder b;
  b.corner(0, 0, 0), b.corner(1, 0, 0), b.corner(0, 1, 0), b.corner(1, 1, 0);
  b.side({0, 1, 2});
  b.side({1, 3, 2});
  // One normal and a half: loop 0 gets (0, 1, 0), loop 1 (0, 0, NaN), the rest NaN.
  b.add(AttributeDomain::Loop, "Custom Normal", 11, 3, std::vector<float>{0, 1, 0, 0, 0});
  Result<QeshTriangleMesh> mesh = qesh_to_triangle_mesh(b.m);
  ASSERT_TRUE(mesh.ok()) << mesh.error();
  // Side 1 starts with corner 1 again, as a new vertex, then corner 3; its last loop reuses corner
  // 2's vertex, which is why five entries come from six loops.
  EXPECT_EQ(mesh->vertexCorners, (std::vector<std::uint32_t>{0, 1, 2, 1, 3}));
  EXPECT_EQ(normal_of(*mesh, 0), (std::array<float, 3>{0, 1, 0}));
  EXPECT_EQ(normal_of(*mesh, 1)[1], 0.0f);
  // NaN is unequal to itself, so a comparison of whole arrays would fail here; the components are
  // tested one by one.
  EXPECT_TRUE(std::isnan(normal_of(*mesh, 1)[2]));
  // Corner 2's two loops are all NaN and share a vertex; corner 1's differ in y (0 vs NaN).
  EXPECT_EQ(mesh->indices[5], mesh->indices[2]);
}

TEST(QeshMesh, MaterialIsTruncatedAndWrappedToSixteenBits) {
  QeshBuilder b;
  b.corner(0, 0, 0), b.corner(1, 0, 0), b.corner(0, 1, 0);
  // All seven sides lie on the same three corners. Only the number of sides matters here, one
  // triangle for each material value.
  for (int i = 0; i < 7; ++i) b.side({0, 1, 2});
  // Fractions are cut towards zero before wrapping: 70000 − 65536 = 4464, −1 becomes 65535, and
  // −2.9 becomes −2 and then 65534. NaN gives 0.
  b.add(AttributeDomain::Side, "material", 2, 1, std::vector<float>{70000, -1, 2.9f, -2.9f, NAN, 1e30f});
  Result<QeshTriangleMesh> mesh = qesh_to_triangle_mesh(b.m);
  ASSERT_TRUE(mesh.ok()) << mesh.error();
  // 1e30 is a multiple of 65536; the seventh side has no value.
  EXPECT_EQ(mesh->triangleMaterials, (std::vector<std::uint16_t>{4464, 65535, 2, 65534, 0, 0, 0}));
  // After this second add under the same name, the integer values are the ones expected.
  // 4294967295 keeps its low sixteen bits, 65535, and 65536 becomes 0; the four sides past the
  // array get 0.
  b.add(AttributeDomain::Side, "material", 2, 1, std::vector<std::uint32_t>{4294967295u, 65536, 7});
  mesh = qesh_to_triangle_mesh(b.m);
  ASSERT_TRUE(mesh.ok()) << mesh.error();
  EXPECT_EQ(mesh->triangleMaterials, (std::vector<std::uint16_t>{65535, 0, 7, 0, 0, 0, 0}));
}

TEST(QeshMesh, InconsistentModelsAreRefusedInOrder) {
  // Builds a valid model that each case then damages in one way, so the message can be traced to
  // that damage.
  const auto tri = [] {
    QeshBuilder b;
    b.corner(0, 0, 0), b.corner(1, 0, 0), b.corner(0, 1, 0);
    b.side({0, 1, 2});
    return b.m;
  };
  // mutate is a plain function pointer, so the lambdas in the table must not capture anything. The
  // message leaves out the prefix that the loop below adds.
  struct Case {
    const char* what;
    void (*mutate)(QeshModel&);
    const char* message;
  };
  const Case cases[] = {
      {"corners", [](QeshModel& m) { m.corners.pop_back(); }, "corners holds 8 entries for cornerCount 3"},
      {"edge count", [](QeshModel& m) { m.edgeCount = 4; }, "edges holds 6 entries for edgeCount 4"},
      {"kinds", [](QeshModel& m) { m.sideKinds.push_back(3); },
       "sideKinds / sideEdgeOffsets hold 2 / 2 entries for sideCount 1"},
      {"offsets", [](QeshModel& m) { m.sideEdgeOffsets.push_back(6); },
       "sideKinds / sideEdgeOffsets hold 1 / 3 entries for sideCount 1"},
      {"loops", [](QeshModel& m) { m.loopCount = 4; }, "sideEdges holds 3 entries for totalLoopCount 4"},
      {"kind 5", [](QeshModel& m) { m.sideKinds[0] = 5; }, "sideEdgeOffsets does not follow sideKinds"},
      {"from 1",
       [](QeshModel& m) {
         // The span is still three entries long, as a triangle needs; only the start is wrong,
         // since the first offset has to be 0.
         m.sideEdgeOffsets = {1, 4};
       },
       "sideEdgeOffsets does not follow sideKinds"},
      {"last offset",
       [](QeshModel& m) {
         // Kind 4 and offsets 0 to 4 agree with each other, but the side now ends at 4 while the
         // model has only 3 loops.
         m.sideKinds[0] = 4;
         m.sideEdgeOffsets = {0, 4};
       },
       "sideEdgeOffsets does not follow sideKinds"},
      {"edge corner", [](QeshModel& m) { m.edges[5] = 3; }, "an edge addresses a corner past cornerCount 3"},
      {"side edge", [](QeshModel& m) { m.sideEdges[2] = 3; }, "a side addresses an edge past edgeCount 3"},
  };
  for (const Case& c : cases) {
    QeshModel m = tri();
    c.mutate(m);
    Result<QeshTriangleMesh> mesh = qesh_to_triangle_mesh(m);
    ASSERT_FALSE(mesh.ok()) << c.what;
    EXPECT_EQ(mesh.error(), std::string("model is inconsistent: ") + c.message) << c.what;
  }
}

TEST(QeshMesh, EdgesThatShareNoCornerAreRefusedUnwrapped) {
  QeshBuilder b;
  for (int i = 0; i < 4; ++i) b.corner(static_cast<float>(i), 0, 0);
  b.side({0, 1, 2});
  // The side uses edges 0 to 2, so this one gets the next index, 3, the number that appears in the
  // messages below.
  const std::uint16_t far = b.edge(2, 3);
  b.m.sideEdges[2] = far;  // side 0's edges: (0,1), (1,2), (2,3); the last and the first share nothing
  Result<QeshTriangleMesh> mesh = qesh_to_triangle_mesh(b.m);
  ASSERT_FALSE(mesh.ok());
  EXPECT_EQ(mesh.error(), "side[0]: edges 3 and 0 share no corner");
  // Asked directly, side_corners gives the same text. It carries no "model is inconsistent" prefix
  // in either case.
  Result<std::vector<std::uint32_t>> corners = side_corners(b.m, 0);
  ASSERT_FALSE(corners.ok());
  EXPECT_EQ(corners.error(), "side[0]: edges 3 and 0 share no corner");
}

// side_corners is called here on models that have not gone through the conversion, so its own
// range checks have to catch each fault.
TEST(QeshMesh, SideCornersRefusesWhatItCannotReach) {
  QeshBuilder b;
  b.corner(0, 0, 0), b.corner(1, 0, 0), b.corner(0, 1, 0);
  b.side({0, 1, 2});
  QeshModel m = b.m;
  EXPECT_EQ(side_corners(m, 1).error(), "side[1] is out of range (side_count=1)");
  m.sideEdges[1] = 9;
  EXPECT_EQ(side_corners(m, 0).error(), "side[0]: edge 9 is out of range (edge_count=3)");
  // Starts again from the intact model; otherwise the bad edge index from the case above would
  // still be in it.
  m = b.m;
  // A triangle starting at entry 1 needs entries 1, 2 and 3, but sideEdges ends at entry 2.
  m.sideEdgeOffsets[0] = 1;
  EXPECT_EQ(side_corners(m, 0).error(), "side[0]: its edge list runs past sideEdges");
  // A triangle with edges (0,1), (1,2), (0,2) has its loops on corners 0, 1, 2.
  EXPECT_EQ(*side_corners(b.m, 0), (std::vector<std::uint32_t>{0, 1, 2}));
}

// A unit cube in which corner i takes x, y and z from bits 0, 1 and 2 of i: corner 5 (binary 101)
// is at (1, 0, 1). The smooth test works out the expected signs from the same bits.
QeshBuilder cube() {
  QeshBuilder b;
  for (int i = 0; i < 8; ++i)
    b.corner(static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1), static_cast<float>(i >> 2));
  // Outward windings.
  b.side({0, 2, 3, 1}), b.side({4, 5, 7, 6}), b.side({0, 1, 5, 4});
  b.side({2, 6, 7, 3}), b.side({0, 4, 6, 2}), b.side({1, 3, 7, 5});
  return b;
}

TEST(QeshMesh, CubeHas24FlatVerticesOrEightSmoothOnes) {
  QeshBuilder b = cube();
  Result<QeshTriangleMesh> flat = qesh_to_triangle_mesh(b.m);
  ASSERT_TRUE(flat.ok()) << flat.error();
  EXPECT_EQ(flat->vertexCount, 24u);
  EXPECT_EQ(flat->triangleCount, 12u);
  // Each of the 8 corners lies on three faces with different normals: 24 / 8 = 3.
  EXPECT_EQ(flat->verticesPerCorner, 3.0);
  EXPECT_EQ(normal_of(*flat, 0), (std::array<float, 3>{0, 0, -1}));

  b.all_smooth();
  Result<QeshTriangleMesh> smooth = qesh_to_triangle_mesh(b.m);
  ASSERT_TRUE(smooth.ok()) << smooth.error();
  EXPECT_EQ(smooth->vertexCount, 8u);
  // The three outward face normals at a corner are one unit along each axis, so their sum has
  // length √3 and each component becomes ±1/√3.
  const float d = static_cast<float>(1 / std::sqrt(3.0));
  EXPECT_EQ(normal_of(*smooth, 0), (std::array<float, 3>{-d, -d, -d}));  // corner 0
  for (std::uint32_t v = 0; v < 8; ++v) {
    const std::uint32_t c = smooth->vertexCorners[v];
    const std::array<float, 3> n = normal_of(*smooth, v);
    EXPECT_NEAR(n[0], (c & 1) ? d : -d, 1e-7);
    EXPECT_NEAR(n[1], ((c >> 1) & 1) ? d : -d, 1e-7);
    EXPECT_NEAR(n[2], (c >> 2) ? d : -d, 1e-7);
  }
  // Every edge sharp: back to the flat split.
  b.sharp(std::vector<std::uint8_t>(b.m.edgeCount, 1));
  // The smooth flags are still set, so it is the sharp edges alone that separate the faces here.
  EXPECT_EQ(qesh_to_triangle_mesh(b.m)->vertexCount, 24u);
}

TEST(QeshMesh, CornersSharedByManySidesConvertInOnePass) {
  // 30,000 triangles around corner 0, each sharing an edge with the next (a closed disc).
  constexpr int kSides = 30000;
  // The edges are written by hand so that their indexes are known: spoke i, from the hub to corner
  // i + 1, is edge i, and rim edge i is kSides + i. The highest, 59,999, still fits in sixteen
  // bits.
  QeshBuilder b;
  b.corner(0, 0, 0);
  qesh::QeshModel& m = b.m;
  for (int i = 0; i < kSides; ++i) {
    const double a = 2 * M_PI * i / kSides;
    // The height steps through 0, 0.1 and 0.2, so neighbouring faces have different normals and
    // sharing a vertex depends on the fan and not on equal faces.
    b.corner(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.1f * static_cast<float>(i % 3));
  }
  m.edges.reserve(4 * kSides);
  for (int i = 0; i < kSides; ++i) m.edges.insert(m.edges.end(), {0, static_cast<std::uint16_t>(i + 1)});
  for (int i = 0; i < kSides; ++i) {
    // The modulo closes the disc: for the last i, 29,999, a is 30,000 and c is 1. The smaller
    // corner is put first.
    const int a = i + 1, c = (i + 1) % kSides + 1;
    m.edges.insert(m.edges.end(),
                   {static_cast<std::uint16_t>(std::min(a, c)), static_cast<std::uint16_t>(std::max(a, c))});
  }
  // The edges were put in the array directly, so the count has to be set by hand to match: one
  // spoke and one rim edge per side.
  m.edgeCount = 2 * kSides;
  for (int i = 0; i < kSides; ++i)
    b.side_of_edges({static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(kSides + i),
                     static_cast<std::uint16_t>((i + 1) % kSides)});
  b.all_smooth();
  Result<QeshTriangleMesh> mesh = qesh_to_triangle_mesh(m);
  // No time is asserted. Restarting the walk for every loop at the hub would add up 30,000 faces
  // 30,000 times, 900 million in all, and would show as a very slow test.
  ASSERT_TRUE(mesh.ok()) << mesh.error();
  // The hub is one vertex; each rim corner sits in two adjacent sides of one fan.
  EXPECT_EQ(mesh->vertexCount, 1u + kSides);
  EXPECT_EQ(mesh->vertexCorners[0], 0u);

  // 20,000 coincident smooth triangles sharing every edge, one of them sharp: each corner is
  // one fan through the plain edges.
  QeshBuilder pile;
  pile.corner(0, 0, 0), pile.corner(1, 0, 0), pile.corner(0, 1, 0);
  // The triangles reuse the same three edges, so every edge has 20,000 sides on it and every
  // corner as many loops.
  for (int i = 0; i < 20000; ++i) pile.side({0, 1, 2});
  pile.all_smooth();
  std::vector<std::uint8_t> sharp(pile.m.edgeCount, 0);
  sharp[pile.edge(0, 1)] = 1;
  pile.sharp(sharp);
  mesh = qesh_to_triangle_mesh(pile.m);
  ASSERT_TRUE(mesh.ok()) << mesh.error();
  // All the faces have the same normal, and a sum of equal unit vectors normalises back to that
  // vector, so each corner needs one vertex.
  EXPECT_EQ(mesh->vertexCount, 3u);
  EXPECT_EQ(normal_of(*mesh, 0), (std::array<float, 3>{0, 0, 1}));
}

// The fan walk exactly as stated, loop by loop, to check the indexed one against.
std::vector<std::array<float, 3>> reference_loop_normals(const QeshModel& m) {
  // The corner of each loop, indexed by the same numbers as sideEdges. The results of side_corners
  // are used without a check, so the model must be one that converts; the caller asserts that
  // first.
  std::vector<std::uint32_t> loop_corner;
  for (std::uint32_t s = 0; s < m.sideCount; ++s) {
    const Result<std::vector<std::uint32_t>> corners = side_corners(m, s);
    loop_corner.insert(loop_corner.end(), corners->begin(), corners->end());
  }
  const auto smooth = m.sideAttributes.get("smooth");
  const auto sharp = m.edgeAttributes.get("sharp");
  // A missing attribute means flat for sides and not sharp for edges, and only a value of exactly
  // 1 sets the flag.
  auto is_smooth = [&](std::uint32_t s) { return smooth && smooth->value_at(s) == 1.0; };
  auto is_sharp = [&](std::uint32_t e) { return sharp && sharp->value_at(e) == 1.0; };
  // Dividing by the largest component first keeps the squares from overflowing or vanishing. For
  // (0, 3, 4): big is 4, √(0.5625 + 1) = 1.25, and 1.25 × 4 = 5. A zero vector returns early, as 0
  // / 0 would give NaN.
  auto length = [](double x, double y, double z) {
    const double big = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
    if (big == 0) return 0.0;
    return std::sqrt((x / big) * (x / big) + (y / big) * (y / big) + (z / big) * (z / big)) * big;
  };
  std::vector<std::array<float, 3>> face(m.sideCount);
  for (std::uint32_t s = 0; s < m.sideCount; ++s) {
    // Only the first three corners are used, so a quad that is not flat takes the normal of its
    // first triangle.
    const std::uint32_t o = m.sideEdgeOffsets[s];
    double p[3][3];
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) p[i][k] = m.corners[3 * loop_corner[o + i] + k];
    const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double len = length(n[0], n[1], n[2]);
    // Corners that coincide or lie on one line give a zero cross product, which random corners can
    // do; such a side gets (0, 0, 1).
    face[s] = len > 0 ? std::array<float, 3>{float(n[0] / len), float(n[1] / len), float(n[2] / len)}
                      : std::array<float, 3>{0, 0, 1};
  }
  // The sides that touch each corner, the only candidates when a fan around that corner is walked.
  std::vector<std::vector<std::uint32_t>> around(m.cornerCount);
  for (std::uint32_t s = 0; s < m.sideCount; ++s)
    for (std::uint32_t l = m.sideEdgeOffsets[s]; l < m.sideEdgeOffsets[s + 1]; ++l) around[loop_corner[l]].push_back(s);
  std::vector<std::array<float, 3>> out;
  for (std::uint32_t s = 0; s < m.sideCount; ++s)
    for (std::uint32_t l = m.sideEdgeOffsets[s]; l < m.sideEdgeOffsets[s + 1]; ++l) {
      if (!is_smooth(s)) {
        out.push_back(face[s]);
        continue;
      }
      // A side is marked as visited when it is pushed, not when it is popped, so one that can be
      // reached by two ways is still summed once.
      std::set<std::uint32_t> visited{s};
      std::vector<std::uint32_t> stack{s};
      double sum[3] = {0, 0, 0};
      while (!stack.empty()) {
        const std::uint32_t t = stack.back();
        stack.pop_back();
        for (int k = 0; k < 3; ++k) sum[k] += face[t][k];
        for (std::uint32_t u : around[loop_corner[l]]) {
          // A flat side never joins a fan, and so cannot link two smooth sides either.
          if (visited.count(u) || !is_smooth(u)) continue;
          std::optional<std::uint32_t> shared;
          // The search stops at the first edge in t's own list that u has too. If t and u share
          // edges 4 and 7 and t lists 4 first, edge 4 alone decides whether they join. From u the
          // order may differ, so the fan can depend on the side it starts from; hence a new walk
          // for each loop.
          for (std::uint32_t i = m.sideEdgeOffsets[t]; i < m.sideEdgeOffsets[t + 1] && !shared; ++i)
            for (std::uint32_t j = m.sideEdgeOffsets[u]; j < m.sideEdgeOffsets[u + 1]; ++j)
              if (m.sideEdges[i] == m.sideEdges[j]) shared = m.sideEdges[i];
          if (!shared || is_sharp(*shared)) continue;
          visited.insert(u);
          stack.push_back(u);
        }
      }
      // Opposite faces can cancel, as (0,0,1) and (0,0,−1) do; the loop then falls back to its own
      // side's normal.
      const double len = length(sum[0], sum[1], sum[2]);
      out.push_back(len > 0 ? std::array<float, 3>{float(sum[0] / len), float(sum[1] / len), float(sum[2] / len)}
                            : face[s]);
    }
  return out;
}

TEST(QeshMesh, IndexedFansAgreeWithTheWalkOnTangledMeshes) {
  // Triangles and quads over six corners: sides repeat, overlap and share one, two or three
  // edges, some sharp, so both the once-per-fan walk and the loop-by-loop one are taken.
  std::mt19937 rng(58);
  // The fixed seed gives the same random numbers on each run, so the round printed on a failure
  // can be found again.
  for (int round = 0; round < 400; ++round) {
    QeshBuilder b;
    for (int i = 0; i < 6; ++i)
      b.corner(static_cast<float>(rng() % 7), static_cast<float>(rng() % 7), static_cast<float>(rng() % 7));
    const int sides = 1 + static_cast<int>(rng() % 12);
    for (int s = 0; s < sides; ++s) {
      // Taking the first three or four entries of a shuffled list gives corners that are distinct
      // within a side, while different sides can still use the same ones.
      std::vector<std::uint16_t> order{0, 1, 2, 3, 4, 5};
      std::shuffle(order.begin(), order.end(), rng);
      if (rng() % 2) b.side({order[0], order[1], order[2]});
      else b.side({order[0], order[1], order[2], order[3]});
    }
    // Sized only now, once all the sides are in and the edge count is final.
    std::vector<std::uint8_t> smooth(b.m.sideCount), sharp(b.m.edgeCount);
    for (auto& v : smooth) v = rng() % 5 != 0;
    for (auto& v : sharp) v = rng() % 3 == 0;
    b.smooth(smooth);
    // Every fourth round leaves the sharp attribute out, to cover models without one. The flags
    // are drawn all the same, so the random sequence does not shift.
    if (round % 4) b.sharp(sharp);
    Result<QeshTriangleMesh> mesh = qesh_to_triangle_mesh(b.m);
    ASSERT_TRUE(mesh.ok()) << mesh.error();
    const std::vector<std::array<float, 3>> expected = reference_loop_normals(b.m);
    const std::vector<std::uint32_t> vertex = loop_vertices(b.m, *mesh);
    ASSERT_EQ(vertex.size(), expected.size());
    std::vector<bool> seen(mesh->vertexCount);
    for (std::size_t l = 0; l < expected.size(); ++l) {
      const std::array<float, 3> got = normal_of(*mesh, vertex[l]);
      // A vertex stores the normal of the first loop that made it. Later loops join when their
      // rounded keys match, so theirs may differ a little, while the first is held to 1e-6.
      if (seen[vertex[l]]) {
        // A later loop of the vertex: same key, so within the 1/1024 quantum.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], expected[l][k], 1.0 / 1024) << round << " loop " << l;
        continue;
      }
      seen[vertex[l]] = true;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], expected[l][k], 1e-6) << round << " loop " << l;
    }
  }
}

TEST(QeshMesh, BlenderSphereHasBlendersSplitVertices) {
  // Blender makes a UV sphere with seams, sharp edges and flat and smooth faces, counts its
  // distinct (vertex, split normal, UV) with auto smooth at 180°, and sums each fan's face
  // normals with numpy; the Python writer makes the .qesh.
  namespace fs = std::filesystem;
  const fs::path root = core::testing::repo_root();
  // A folder of this process's own: two runs side by side must not read each other's files.
  const fs::path dir = core::testing::scratch_dir("qesh-blender-sphere");
  // The exit code option makes Blender return 3 if the script raises an error; without it a failed
  // script could still end with 0. What follows the bare -- goes to the script: the folder with
  // the Python writer and the two output files.
  const std::string command = "blender -b --factory-startup --python-exit-code 3 --python '" +
                              (root / "vantolin-core/tests/qesh_blender_mesh.py").string() + "' -- '" +
                              (root / "qesh/tests").string() + "' '" + (dir / "sphere.qesh").string() + "' '" +
                              (dir / "sphere.txt").string() + "' >'" + (dir / "blender.log").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0)
      << "Blender comes with scripts/install-deps.sh; see " << dir / "blender.log";
  std::ifstream file(dir / "sphere.qesh", std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
  Result<QeshModel> model = qesh::read_qesh(bytes);
  ASSERT_TRUE(model.ok()) << model.error();
  EXPECT_TRUE(model->warnings.empty());
  Result<QeshTriangleMesh> mesh = qesh_to_triangle_mesh(*model);
  ASSERT_TRUE(mesh.ok()) << mesh.error();

  std::ifstream text(dir / "sphere.txt");
  // The list starts with its length. If nothing can be read the count stays 0, the loop does not
  // run, and the stream check after it fails.
  std::size_t blender_count = 0;
  text >> blender_count;
  // (corner, u, v) -> the fan normals Blender's vertices there have.
  std::map<std::tuple<std::uint32_t, float, float>, std::vector<std::array<double, 3>>> expected;
  for (std::size_t i = 0; i < blender_count; ++i) {
    std::uint32_t corner;
    double u, v;
    std::array<double, 3> n;
    text >> corner >> u >> v >> n[0] >> n[1] >> n[2];
    // The map is searched with exact float keys, so u and v are narrowed from double to float, the
    // type the mesh stores.
    expected[{corner, static_cast<float>(u), static_cast<float>(v)}].push_back(n);
  }
  ASSERT_TRUE(text) << "short list from Blender";
  // Makes sure the sphere really has many split corners; otherwise equal counts would say little.
  ASSERT_GT(blender_count, model->cornerCount + 40);  // seams, sharp edges and flat faces split corners
  EXPECT_EQ(mesh->vertexCount, blender_count);
  ASSERT_TRUE(mesh->uvs);
  for (std::uint32_t v = 0; v < mesh->vertexCount; ++v) {
    const auto it = expected.find({mesh->vertexCorners[v], (*mesh->uvs)[2 * v], (*mesh->uvs)[2 * v + 1]});
    ASSERT_NE(it, expected.end()) << "vertex " << v << " has no Blender vertex with its corner and UV";
    // Flat faces can give one corner and UV several normals, so the nearest of them is taken. The
    // distance is the largest difference in any one component.
    double best = 1e9;
    for (const std::array<double, 3>& n : it->second) {
      double d = 0;
      for (int k = 0; k < 3; ++k) d = std::max(d, std::fabs(n[k] - mesh->normals[3 * v + k]));
      best = std::min(best, d);
    }
    EXPECT_LT(best, 1e-6) << "vertex " << v;
  }
}

}  // namespace
}  // namespace vantolin::core
