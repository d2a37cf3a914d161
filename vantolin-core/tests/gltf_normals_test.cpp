// Smooth, flat and smart normal recomputation of glTF primitives.
#include "vantolin-core/model/gltf/mesh/normals.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>

#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/tests/gltf_fixture.h"
#include "vantolin-core/tests/mesh_fixture.h"

namespace vantolin::core {
namespace {

using testing::attribute;
using testing::document_of;
using testing::json_text;
using testing::make_accessor;
using testing::member_index;
using testing::primitive;
using testing::values_of;

// Corner x + 2y + 4z of the unit cube, plus a ninth vertex no triangle uses.
std::vector<double> cube_positions() {
  std::vector<double> out;
  // The bits of v are the coordinates: v = 5 is binary 101, which gives x = 1, y = 0, z = 1.
  for (int v = 0; v < 8; ++v) out.insert(out.end(), {double(v & 1), double((v >> 1) & 1), double((v >> 2) & 1)});
  // The unused vertex should be missing from rebuilt primitives, which is why the tests expect 8
  // or 24 vertices and not one more.
  out.insert(out.end(), {5, 5, 5});
  return out;
}
// Two triangles in a row make one face, in the order z = 0, z = 1, y = 0, y = 1, x = 0, x = 1, and
// each winds so that its normal points outward. face_normal_cube relies on the pairing, and
// expect_face_normals on the winding.
const std::vector<double> kCubeIndices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                          2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};

// Accessor 0 has the positions and accessor 1 the indices; the cube has no NORMAL, so the methods
// start without file normals.
GltfDocument indexed_cube() {
  return document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}]})",
                     {make_accessor(ElementType::Vec3, ComponentType::F32, cube_positions()),
                      make_accessor(ElementType::Scalar, ComponentType::U16, kCubeIndices)});
}

// The defaults keep edges sharper than 20 degrees and leave welding off, so a test names only what
// it changes.
NormalSettings settings(NormalMethod method, bool keep_sharp = true, double sharp_angle = 20, bool weld = false) {
  NormalSettings s;
  s.enabled = true;
  s.method = method;
  s.keep_sharp = keep_sharp;
  s.sharp_angle = sharp_angle;
  s.weld = weld;
  return s;
}

// value() throws when the primitive has no NORMAL, so a test fails at once instead of reading some
// other accessor.
std::vector<double> normals_of(const GltfDocument& d, std::uint64_t p = 0) {
  return values_of(d, primitive_attribute_index(primitive(d, 0, p), "NORMAL").value());
}
// Counts stored vertices, whether or not a triangle uses them.
std::uint64_t vertex_count(const GltfDocument& d, std::uint64_t p = 0) {
  return d.accessors.at(primitive_attribute_index(primitive(d, 0, p), "POSITION").value()).element_count();
}
std::vector<double> indices_of(const GltfDocument& d, std::uint64_t p = 0) {
  return values_of(d, member_index(primitive(d, 0, p), "indices"));
}

// Every corner's normal equals its triangle's face normal (within float rounding).
void expect_face_normals(const GltfDocument& d, bool face) {
  // With face false the check is another one: the normals must point outward along the cube's
  // diagonals, as they do once a corner's three faces are smoothed together.
  const auto positions = values_of(d, attribute(d, "POSITION"));
  const auto normals = normals_of(d);
  const auto indices = indices_of(d);
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    // Coordinate i of corner k of triangle t, looked up through the index list.
    const auto p = [&](std::size_t k, int i) { return positions[3 * std::size_t(indices[t + k]) + i]; };
    const double e1[3] = {p(1, 0) - p(0, 0), p(1, 1) - p(0, 1), p(1, 2) - p(0, 2)};
    const double e2[3] = {p(2, 0) - p(0, 0), p(2, 1) - p(0, 1), p(2, 2) - p(0, 2)};
    // The cross product takes its direction from the winding, so a normal pointing inward fails as
    // well. Dividing by the length below needs triangles with an area, which these cubes have.
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (std::size_t k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i) {
        const double got = normals[3 * std::size_t(indices[t + k]) + i];
        if (face) {
          EXPECT_NEAR(got, n[i] / l, 1e-7) << t;
        } else {
          // The cube's centre is at 0.5, so the second factor is 0.5 or -0.5. A smoothed normal
          // has components near 0.577, giving about 0.29 with matching signs; a plain face normal
          // has two zero components and fails.
          EXPECT_GT(got * (p(k, i) - 0.5), 0.1) << t;  // out along the corner's diagonal
        }
      }
  }
}

TEST(GltfNormals, JsHypotMatchesTheBrowser) {
  struct Case {
    double x, y, z;
    std::uint64_t bits;  // Math.hypot in node 20
  };
  // Squaring 1e300 overflows and squaring 1e-300 underflows to 0, so a plain square root of the
  // sum of squares would miss those rows. The first row is simply 13.
  const Case cases[] = {
      {3, 4, 12, 0x402a000000000000},         {1e-300, 1e-300, 1e-300, 0x1b28f1f70999505},
      {1e300, 1e300, 1, 0x7e40e4d50f99b211},  {0.1, 0.2, 0.3, 0x3fd7f254dab9cc3b},
      {-1.5, 2.25, 1e-8, 0x4005a22073490377}, {123456.789, 0.000123, -98765.4321, 0x41034caea83c70e9}};
  // Comparing bit patterns demands the same last bit, which a tolerance would let slip.
  for (const Case& c : cases) EXPECT_EQ(std::bit_cast<std::uint64_t>(js_hypot(c.x, c.y, c.z)), c.bits) << c.x;
  const double inf = INFINITY, nan = NAN;
  // An infinite argument wins over NaN, as Math.hypot specifies; NaN comes out only when no
  // argument is infinite.
  EXPECT_EQ(js_hypot(nan, -inf, 0), inf);
  EXPECT_TRUE(std::isnan(js_hypot(1, nan, 2)));
  EXPECT_EQ(js_hypot(-0.0, 0, 0), 0);
}

TEST(GltfNormals, CubeVertexCountsByMethod) {
  struct Case {
    NormalSettings settings;
    std::uint64_t vertices;
    bool face_normals;
  };
  // With sharp edges kept, the cube's 90 degrees exceed the 20 allowed, so each of 8 corners
  // splits into 3 vertices, 24 in all. Without them each corner stays one vertex. Flat gives each
  // of the 12 triangles 3 vertices of its own, 36 in all.
  const Case cases[] = {
      {settings(NormalMethod::Smooth), 24, true},
      {settings(NormalMethod::Smooth, false), 8, false},
      {settings(NormalMethod::Flat), 36, true},
      {settings(NormalMethod::Smart), 24, true},  // no NORMAL: as Smooth
  };
  for (const Case& c : cases) {
    GltfDocument d = indexed_cube();
    recompute_normals(d, c.settings);
    EXPECT_EQ(vertex_count(d), c.vertices) << int(c.settings.method);
    EXPECT_EQ(d.accessors.at(member_index(primitive(d), "indices")).component_type, ComponentType::U16);
    // 12 triangles of 3 corners: regrouping vertices must not lose a triangle.
    EXPECT_EQ(indices_of(d).size(), 36u);
    expect_face_normals(d, c.face_normals);
    // NORMAL comes last; the old accessors stay.
    EXPECT_EQ(primitive(d).get("attributes")->if_object()->members().back().key.text, "NORMAL");
    // Accessor 0 still has its nine positions, so anything else in the document that refers to it
    // keeps its data.
    EXPECT_EQ(values_of(d, 0), cube_positions());
  }
}

TEST(GltfNormals, SharpEdgesSplitAtTheSharpAngle) {
  // Two triangles sharing the edge (0,0,0)-(0,1,0), 30 degrees apart; then two coplanar ones.
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  // The first triangle's normal is (0, 0, 1) and the second's is (0.5, 0, 0.866), so their dot
  // product is 0.866, the cosine of 30 degrees.
  const std::vector<double> folded = {0, 0, 0, 1, 0, 0, 0, 1, 0, -c, 0, s};
  const std::vector<double> flat = {0, 0, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0};
  struct Case {
    const std::vector<double>* positions;
    double sharp_angle;
    bool keep_sharp;
    std::uint64_t vertices;
  };
  // At 20 degrees the 30-degree fold is sharp and the triangles keep 3 + 3 = 6 vertices. At 40 the
  // two vertices of the common edge are shared, leaving 4, and with keep_sharp off the angle
  // doesn't count.
  const Case cases[] = {{&folded, 20, true, 6},
                        {&folded, 40, true, 4},
                        {&folded, 20, false, 4},
                        {&flat, 0, true, 4}};  // a dot product equal to the sharp cosine is smooth
  for (const Case& k : cases) {
    GltfDocument d = document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}]})",
                                 {make_accessor(ElementType::Vec3, ComponentType::F32, *k.positions),
                                  make_accessor(ElementType::Scalar, ComponentType::U8, {0, 1, 2, 0, 2, 3})});
    recompute_normals(d, settings(NormalMethod::Smooth, k.keep_sharp, k.sharp_angle));
    EXPECT_EQ(vertex_count(d), k.vertices) << k.sharp_angle;
  }
}

TEST(GltfNormals, TrianglesTouchingAtOneVertexDoNotShareIt) {
  // The two triangles have only vertex 0 in common and no edge. Smoothing spreads across shared
  // edges, so vertex 0 is split even with keep_sharp off, giving 2 + 4 = 6 vertices.
  GltfDocument d = document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}]})",
      {make_accessor(ElementType::Vec3, ComponentType::F32, {0, 0, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0, 0, -1, 0}),
       make_accessor(ElementType::Scalar, ComponentType::U8, {0, 1, 2, 0, 3, 4})});
  recompute_normals(d, settings(NormalMethod::Smooth, false));
  EXPECT_EQ(vertex_count(d), 6u);
  // New vertices are numbered position by position: the shared one first, twice.
  EXPECT_EQ(indices_of(d), (std::vector<double>{0, 2, 3, 1, 4, 5}));
}

TEST(GltfNormals, WeldSharesNormalsAcrossUvSeams) {
  // Two triangles folded 90 degrees along x = 0; the edge's vertices are stored twice with
  // other UVs.
  const std::vector<double> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1};
  // The six UV pairs all differ, which lets the test use them as names for the vertices.
  const std::vector<double> uvs = {0, 0, 1, 0, 0, 1, 0.5, 0.5, 0.5, 1, 1, 1};
  for (bool weld : {false, true}) {
    GltfDocument d = document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1}}]}]})",
                                 {make_accessor(ElementType::Vec3, ComponentType::F32, positions),
                                  make_accessor(ElementType::Vec2, ComponentType::F32, uvs)});
    // keep_sharp is off because the 90-degree fold would otherwise count as sharp and hide what
    // welding does.
    recompute_normals(d, settings(NormalMethod::Smooth, false, 20, weld));
    // Six vertices remain either way: welding joins the seam when normals are computed, but
    // vertices with different UVs stay separate in the output.
    ASSERT_EQ(vertex_count(d), 6u);
    const auto new_uvs = values_of(d, attribute(d, "TEXCOORD_0"));
    const auto n = normals_of(d);
    // The normal of the new vertex made from the vertex whose UV is (u, v).
    const auto normal_at = [&](double u, double v) {
      // Looks a vertex up by its UV, so the test doesn't depend on how the new vertices are
      // numbered.
      for (std::size_t i = 0; i < 6; ++i)
        if (new_uvs[2 * i] == u && new_uvs[2 * i + 1] == v)
          return std::vector<double>{n[3 * i], n[3 * i + 1], n[3 * i + 2]};
      ADD_FAILURE() << u << "," << v;
      return std::vector<double>{};
    };
    // Vertices 0 and 3 sit at one place.
    EXPECT_EQ(normal_at(0, 0) == normal_at(0.5, 0.5), weld);
    // The triangles face +z and +x. Joined across the seam they give (1, 0, 1) scaled to length 1,
    // so x is 0.7071; unwelded, the first triangle keeps its own normal with x = 0.
    EXPECT_NEAR(normal_at(0, 0)[0], weld ? std::sqrt(0.5) : 0, 1e-7);
  }
}

TEST(GltfNormals, TangentsAreDroppedAndMorphTargetsGathered) {
  const char* root = R"({"meshes":[{"primitives":[{"attributes":{"TANGENT":2,"POSITION":0,"NORMAL":1},)"
                     R"("targets":[{"NORMAL":1,"TANGENT":2,"POSITION":0}]}]}]})";
  // Four vertices and no indices make one whole triangle, with the last vertex left over.
  const std::vector<double> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  const auto make = [&] {
    return document_of(root, {make_accessor(ElementType::Vec3, ComponentType::F32, positions),
                              make_accessor(ElementType::Vec3, ComponentType::F32, std::vector<double>(12, 0)),
                              make_accessor(ElementType::Vec4, ComponentType::F32, std::vector<double>(16, 1))});
  };
  GltfDocument flat = make();
  recompute_normals(flat, settings(NormalMethod::Flat));
  // Accessors 0 to 2 are the originals, so the rebuilt streams take 3 to 6 and the new indices 7.
  // TANGENT goes from the attributes and from the morph target, since it no longer fits the
  // changed normals.
  EXPECT_EQ(json_text(primitive(flat)),
            R"({"attributes":{"POSITION":3,"NORMAL":4},"targets":[{"NORMAL":5,"POSITION":6}],"indices":7})");
  EXPECT_EQ(flat.accessors[5].element_count(), 3u);  // one triangle of 4 vertices: 3 corners kept
  GltfDocument smart = make();
  recompute_normals(smart, settings(NormalMethod::Smart));
  // Smart leaves the vertices and their order as they are, so POSITION and the morph target still
  // name the old accessors, no indices are added, and only the new NORMAL is appended as accessor
  // 3.
  EXPECT_EQ(json_text(primitive(smart)),
            R"({"attributes":{"POSITION":0,"NORMAL":3},"targets":[{"NORMAL":1,"POSITION":0}]})");
  EXPECT_EQ(smart.accessors.size(), 4u);
}

TEST(GltfNormals, PrimitivesThatAreNotPlainTrianglesAreLeftAlone) {
  // In turn: a triangle strip, an index past the last vertex, a primitive without POSITION, a
  // point list and an empty primitive.
  const char* primitives[] = {
      R"({"attributes":{"POSITION":0,"NORMAL":1,"TANGENT":1},"mode":5})",
      R"({"attributes":{"POSITION":0,"NORMAL":1,"TANGENT":1},"indices":2})",  // names vertex 4 of 4
      R"({"attributes":{"NORMAL":1,"TANGENT":1}})",
      R"({"attributes":{"POSITION":0,"NORMAL":1},"mode":0})",
      R"({})",
  };
  for (const char* p : primitives) {
    const std::string root = std::string(R"({"meshes":[{"primitives":[)") + p + "]}]}";
    GltfDocument d =
        document_of(root, {make_accessor(ElementType::Vec3, ComponentType::F32, std::vector<double>(12, 1)),
                           make_accessor(ElementType::Vec3, ComponentType::F32, std::vector<double>(12, 0)),
                           make_accessor(ElementType::Scalar, ComponentType::U8, {0, 1, 4})});
    // One document goes through the three methods in turn, which works because each must leave it
    // unchanged.
    for (NormalMethod method : {NormalMethod::Smooth, NormalMethod::Flat, NormalMethod::Smart}) {
      recompute_normals(d, settings(method));
      // Comparing the whole text shows that TANGENT stays too: a skipped primitive must not lose
      // data that is dropped only when normals are replaced.
      EXPECT_EQ(json_text(primitive(d)), p);
      // No accessor may be appended for a primitive that is then left alone.
      EXPECT_EQ(d.accessors.size(), 3u);
    }
  }
}

TEST(GltfNormals, UnindexedPrimitivesBecomeIndexedUnlessTheyHaveNoTriangle) {
  GltfDocument six = document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}]})",
      {make_accessor(ElementType::Vec3, ComponentType::F32, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1})});
  recompute_normals(six, settings(NormalMethod::Smooth));
  // The six positions all differ, so nothing is shared and the new indices simply count up.
  EXPECT_EQ(indices_of(six), (std::vector<double>{0, 1, 2, 3, 4, 5}));
  GltfDocument two = document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}]})",
                                 {make_accessor(ElementType::Vec3, ComponentType::F32, {0, 0, 0, 1, 0, 0})});
  recompute_normals(two, settings(NormalMethod::Flat));
  // Two vertices make no triangle, so the primitive gains neither NORMAL nor indices.
  EXPECT_EQ(json_text(primitive(two)), R"({"attributes":{"POSITION":0}})");
}

TEST(GltfNormals, IndexWidthFollowsTheNewVertexCount) {
  // 21845 separate triangles give 65535 vertices; a pair sharing an edge and 21844 more 65536.
  for (std::uint64_t wanted : {65535u, 65536u}) {
    std::vector<double> positions, indices;
    const std::size_t triangles = wanted == 65535 ? 21845 : 21846;
    for (std::size_t t = 0; t < triangles; ++t) {
      // Each triangle is 1 wide and the next starts 2 further on, so no two touch and no vertices
      // are shared by accident.
      const double x = 2.0 * double(t);
      positions.insert(positions.end(), {x, 0, 0, x + 1, 0, 0, x, 1, 0});
      indices.insert(indices.end(), {double(3 * t), double(3 * t + 1), double(3 * t + 2)});
    }
    if (wanted == 65536) {
      // Triangle 1 becomes (1, 5, 2): the other half of triangle 0's quad, sharing its edge 1-2.
      positions[15] = 1, positions[16] = 1, positions[17] = 0;
      indices[3] = 1, indices[4] = 5, indices[5] = 2;
    }
    GltfDocument d = document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}]})",
                                 {make_accessor(ElementType::Vec3, ComponentType::F32, positions),
                                  make_accessor(ElementType::Scalar, ComponentType::U32, indices)});
    recompute_normals(d, settings(NormalMethod::Smooth, false));
    EXPECT_EQ(vertex_count(d), wanted);
    // With 65535 vertices the largest index is 65534 and fits 16 bits. One vertex more needs index
    // 65535, which glTF forbids in 16-bit indices because it is the primitive restart value, so
    // the width goes up to 32 bits.
    EXPECT_EQ(d.accessors.at(member_index(primitive(d), "indices")).component_type,
              wanted == 65535 ? ComponentType::U16 : ComponentType::U32);
  }
}

// A cube whose 24 vertices carry their faces' normals.
GltfDocument face_normal_cube() {
  const auto corners = cube_positions();
  std::vector<double> positions, normals, indices;
  // Steps two triangles at a time, which is one face of the cube.
  for (std::size_t t = 0; t < 12; t += 2) {
    std::vector<std::uint32_t> quad;
    for (std::size_t k = 0; k < 6; ++k) {
      const auto v = static_cast<std::uint32_t>(kCubeIndices[3 * t + k]);
      // Keeps the face's four distinct corners in the order they first appear: 0, 2, 3, 0, 3, 1
      // becomes 0, 2, 3, 1.
      if (std::find(quad.begin(), quad.end(), v) == quad.end()) quad.push_back(v);
    }
    const double* p = &corners[3 * quad[0]];
    const double* q = &corners[3 * quad[1]];
    const double* r = &corners[3 * quad[2]];
    const double e1[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]}, e2[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
    // The first three corners are the face's first triangle, so the normal points outward. On the
    // unit cube its length is already 1, so it isn't normalised.
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    // The vertices stored before this face: 0, 4, 8 and so on up to 20.
    const double base = double(positions.size() / 3);
    for (std::uint32_t v : quad) {
      positions.insert(positions.end(), {corners[3 * v], corners[3 * v + 1], corners[3 * v + 2]});
      normals.insert(normals.end(), {n[0], n[1], n[2]});
    }
    for (std::size_t k = 0; k < 6; ++k) {
      const auto v = static_cast<std::uint32_t>(kCubeIndices[3 * t + k]);
      // A corner's place in the quad plus the base is its new index, so faces never share a
      // vertex.
      indices.push_back(base + double(std::find(quad.begin(), quad.end(), v) - quad.begin()));
    }
  }
  return document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":2}]}]})",
                     {make_accessor(ElementType::Vec3, ComponentType::F32, positions),
                      make_accessor(ElementType::Vec3, ComponentType::F32, normals),
                      make_accessor(ElementType::Scalar, ComponentType::U16, indices)});
}

TEST(GltfNormals, SmartKeepsTheEdgesTheFileShows) {
  // The file's normals at a corner are 90 degrees apart, so a limit of 20 keeps them separate and
  // one of 100 joins them.
  for (double sharp_angle : {20.0, 100.0}) {
    GltfDocument d = face_normal_cube();
    const auto before = values_of(d, 1);
    recompute_normals(d, settings(NormalMethod::Smart, true, sharp_angle));
    EXPECT_EQ(vertex_count(d), 24u);
    // The primitive still names its original index accessor, because Smart changes normals and not
    // the vertices.
    EXPECT_EQ(member_index(primitive(d), "indices"), 2u);
    const auto after = normals_of(d);
    if (sharp_angle == 20) {
      EXPECT_EQ(after, before);
    } else {
      expect_face_normals(d, false);
    }
    // The three vertices of a corner share one normal only when they form one group.
    const auto positions = values_of(d, 0);
    // Position and normal together make one entry, so 24 means that each face has kept its own
    // normal and 8 that each corner has a single one.
    std::set<std::vector<double>> distinct;
    for (std::size_t v = 0; v < 24; ++v)
      distinct.insert({positions[3 * v], positions[3 * v + 1], positions[3 * v + 2], after[3 * v], after[3 * v + 1],
                       after[3 * v + 2]});
    EXPECT_EQ(distinct.size(), sharp_angle == 20 ? 24u : 8u);
  }
}

TEST(GltfNormals, SmartGroupsByGridPointAndFirstNormal) {
  // Vertices 3 and 4 sit on vertex 0's grid point or just across the next rounding
  // boundary (the diagonal is sqrt(3), a grid step 1.732e-6); vertex 5 is raised so that
  // the triangles around the origin differ.
  const double step = std::sqrt(3.0) * 1e-6;
  // In grid steps, vertex 3 lies at 0.4 and rounds to 0 like vertex 0, while vertex 4 lies at 0.6
  // and rounds to 1. The two are closer to each other than vertex 3 is to vertex 0, yet they fall
  // on different grid points.
  const std::vector<double> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.4 * step, 0, 0, 0.6 * step, 0, 0, 1, 1, 1};
  // Vertex 0 points up, 3 and 4 tilt 30 degrees away.
  const double s = std::sin(M_PI / 6), c = std::cos(M_PI / 6);
  const std::vector<double> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, s, 0, c, s, 0, c, 0, 0, 1};
  for (double sharp_angle : {20.0, 40.0}) {
    GltfDocument d =
        document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":2}]}]})",
                    {make_accessor(ElementType::Vec3, ComponentType::F32, positions),
                     make_accessor(ElementType::Vec3, ComponentType::F32, normals),
                     make_accessor(ElementType::Scalar, ComponentType::U8, {0, 1, 2, 3, 1, 5, 4, 5, 2})});
    recompute_normals(d, settings(NormalMethod::Smart, true, sharp_angle));
    const auto n = normals_of(d);
    const auto same = [&](std::size_t a, std::size_t b) {
      return n[3 * a] == n[3 * b] && n[3 * a + 1] == n[3 * b + 1] && n[3 * a + 2] == n[3 * b + 2];
    };
    // Raising the limit to 40 doesn't help vertex 4: the grid point is compared before the angle
    // counts.
    EXPECT_FALSE(same(0, 4)) << sharp_angle;  // another key: never joined
    // Vertex 3 shares the grid point, so the 30-degree tilt decides: too much for a limit of 20,
    // within one of 40.
    EXPECT_EQ(same(0, 3), sharp_angle == 40) << sharp_angle;
  }
}

TEST(GltfNormals, GatherFillsMissingElements) {
  const Accessor floats = make_accessor(ElementType::Vec2, ComponentType::F32, {1, 2, 3, 4});
  // Elements 1, 5 and 0 are asked for and only 0 and 1 exist, so the values read 3, 4, NaN, NaN,
  // 1, 2.
  const auto f = read_accessor_f64(gather_accessor_elements(floats, std::vector<std::uint32_t>{1, 5, 0}));
  EXPECT_EQ(f[0], 3);
  EXPECT_TRUE(std::isnan(f[2]) && std::isnan(f[3]));
  EXPECT_EQ(f[4], 1);
  const Accessor bytes = make_accessor(ElementType::Scalar, ComponentType::U8, {7}, true);
  const Accessor gathered = gather_accessor_elements(bytes, std::vector<std::uint32_t>{0, 9});
  EXPECT_TRUE(gathered.normalized);
  // An integer type has no NaN, so the missing element 9 becomes 0; the normalized flag carries
  // over from the source.
  EXPECT_EQ(gathered.data, (std::vector<std::uint8_t>{7, 0}));
}

}  // namespace
}  // namespace vantolin::core
