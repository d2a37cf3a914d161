/*
 * Converts small hand-made glTF meshes to QESH and checks the result by reading the written bytes
 * back. Most tests alter the unit square from square(), wrap it with mesh_of() and pass it to
 * convert(); read_back() then decodes the bytes, and values() and names() pull out attributes for
 * comparison. Counts, bounds and warnings are checked on the converted result itself, the stored
 * layout on the model read back. The refusal tests compare error texts, so a reworded message in
 * the converter needs a change here too.
 */
#include "vantolin-core/model/scene_gltf/from_gltf_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qesh/reader.h"

namespace vantolin::core {
namespace {

// Two triangles over the unit square in glTF's XZ plane (Y up), sharing the edge 0–2.
FlatPrimitive square(std::optional<std::uint64_t> material = std::nullopt) {
  FlatPrimitive p;
  p.material = material;
  p.positions = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
  // Both triangles wind so that they face glTF's −Y: for 0, 1, 2 the edges (1, 0, 0) × (1, 0, 1)
  // give (0, −1, 0), which is −Z after the turn to Z-up.
  p.indices = {0, 1, 2, 0, 2, 3};
  return p;
}

FlatMesh mesh_of(std::vector<FlatPrimitive> primitives, std::string name = "Rock") {
  return FlatMesh{std::move(name), std::move(primitives)};
}

// The 3 is the mesh's index, seen only in messages about a mesh without a name. A material's
// position in slots becomes the number stored on its sides; an empty key stands for primitives
// without a material.
Result<ConvertedMesh> convert(const FlatMesh& mesh, std::vector<MaterialKey> slots = {std::nullopt},
                              std::vector<FlatMaterial> materials = {}) {
  return qesh_mesh_from_gltf(mesh, 3, slots, materials);
}

// A failed read is recorded and an empty model returned, so the caller's comparisons go on without
// touching a missing value.
qesh::QeshModel read_back(const ConvertedMesh& converted) {
  auto model = qesh::read_qesh(converted.qesh);
  EXPECT_TRUE(model.ok()) << (model.ok() ? "" : model.error());
  return model.ok() ? *model : qesh::QeshModel{};
}

// Returns the components in one flat list, loop after loop or side after side. A missing attribute
// gives an empty list, so callers check the size before they index.
std::vector<double> values(const qesh::QeshModel& model, qesh::AttributeDomain domain, std::string_view name) {
  const qesh::QeshAttribute* a = model.attributes(domain).get(name);
  std::vector<double> out;
  if (!a) return out;
  for (std::size_t i = 0; i < a->value_count(); ++i) out.push_back(*a->value_at(i));
  return out;
}

// Keeps the map's own order, so comparing the result also checks the order in which attributes
// were written.
std::vector<std::string> names(const qesh::AttributeMap& map) {
  std::vector<std::string> out;
  for (const auto& a : map) out.push_back(a.key);
  return out;
}

TEST(QeshMeshFromGltf, SharedCornersEdgesAndTheAttributesReadBack) {
  FlatPrimitive p = square();
  p.uvs = std::vector<float>{0.25f, 0.75f, 1, 1, 1, 0, 0, 0};
  // RGB goes from linear to sRGB bytes while alpha is only scaled: 0.5 becomes 188 as a colour but
  // 128 as alpha. The last vertex tests the limits: 2 is held at 255, −1 and NaN become 0, alpha
  // 0.2 gives 51.
  p.colors = std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 1, 1, 1, 1, 2, -1, NAN, 0.2f};
  p.normals = std::vector<float>{0, 2, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
  auto converted = convert(mesh_of({p}));
  ASSERT_TRUE(converted.ok()) << converted.error();
  EXPECT_EQ(converted->corner_count, 4u);
  EXPECT_EQ(converted->side_count, 2u);
  EXPECT_TRUE(converted->has_uvs);
  EXPECT_TRUE(converted->has_vertex_colors);
  EXPECT_TRUE(converted->warnings.empty());
  // glTF (x, y, z) is (x, −z, y): the square lies in Z-up's XY plane at y ≤ 0.
  EXPECT_EQ(converted->bounds.min, (Vec3{0, -1, 0}));
  EXPECT_EQ(converted->bounds.max, (Vec3{1, 0, 0}));

  const qesh::QeshModel model = read_back(*converted);
  // Two triangles have six edges between them, and the shared one is stored once.
  EXPECT_EQ(model.edgeCount, 5u);
  EXPECT_EQ(model.corners, (std::vector<float>{0, 0, 0, 1, 0, 0, 1, -1, 0, 0, -1, 0}));
  // Edges are listed by first use with the smaller corner first: triangle 0, 1, 2 adds 0–1, 1–2
  // and 0–2, then triangle 0, 2, 3 finds 0–2 at index 2 and adds 2–3 and 0–3.
  EXPECT_EQ(model.edges, (std::vector<std::uint16_t>{0, 1, 1, 2, 0, 2, 2, 3, 0, 3}));
  EXPECT_EQ(model.sideEdges, (std::vector<std::uint16_t>{0, 1, 2, 2, 3, 4}));
  EXPECT_EQ(model.materials, std::vector<std::string>{"default"});
  EXPECT_EQ(names(model.sideAttributes), (std::vector<std::string>{"material", "smooth"}));
  EXPECT_EQ(names(model.loopAttributes), (std::vector<std::string>{"UV", "Color", "Custom Normal"}));
  EXPECT_EQ(values(model, qesh::AttributeDomain::Side, "smooth"), (std::vector<double>{1, 1}));

  const std::vector<double> uv = values(model, qesh::AttributeDomain::Loop, "UV");
  // Six loops with two components each.
  ASSERT_EQ(uv.size(), 12u);
  EXPECT_EQ(uv[0], 0.25);
  EXPECT_EQ(uv[1], 0.25);  // V flipped: 1 − 0.75
  EXPECT_EQ(uv[3], 0.0);   // vertex 1: (1, 1) → (1, 0)
  // Loops of side 0 are vertices 0, 1, 2; side 1 vertices 0, 2, 3.
  EXPECT_EQ(values(model, qesh::AttributeDomain::Loop, "Color"),
            (std::vector<double>{188, 188, 188, 128, 0,   0,   0,   0,   255, 255, 255, 255,
                                 188, 188, 188, 128, 255, 255, 255, 255, 255, 0,   0,   51}));
  const std::vector<double> n = values(model, qesh::AttributeDomain::Loop, "Custom Normal");
  ASSERT_EQ(n.size(), 18u);
  for (std::size_t i = 0; i < 6; ++i) {
    // (0, 1, 0) up in glTF is +Z, the length-2 normal made unit.
    EXPECT_NEAR(n[3 * i], 0, 1e-4);
    EXPECT_NEAR(n[3 * i + 1], 0, 1e-4);
    EXPECT_NEAR(n[3 * i + 2], 1, 1e-4);
  }
}

TEST(QeshMeshFromGltf, ColoursPastTheEndOfTheirListReadAsNaN) {
  FlatPrimitive p = square();
  p.colors = std::vector<float>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.5f, 0.5f};  // vertex 3 has r, g only
  auto converted = convert(mesh_of({p}));
  ASSERT_TRUE(converted.ok()) << converted.error();
  const std::vector<double> colors = values(read_back(*converted), qesh::AttributeDomain::Loop, "Color");
  // Six loops of four components; the last four belong to vertex 3. Its red and green are there,
  // while the absent blue and alpha come out as 0, not as opaque.
  ASSERT_EQ(colors.size(), 24u);
  EXPECT_EQ(std::vector<double>(colors.begin() + 20, colors.end()), (std::vector<double>{188, 188, 0, 0}));
}

TEST(QeshMeshFromGltf, PrimitivesShareCornersAndKeepTheirOwnLoops) {
  FlatPrimitive first = square(0);
  first.colors = std::vector<float>(16, 0.0f);
  first.normals = std::vector<float>{0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0};
  FlatPrimitive second = square(1);
  // Winding 0, 2, 1 turns the face to glTF's +Y, so the flat normal expected below is +Z, opposite
  // to the first primitive's.
  second.indices = {0, 2, 1, 0, 3, 2, 1};  // reversed winding; the seventh index is ignored
  std::vector<FlatMaterial> materials(2);
  materials[0].name = "Bark";
  auto converted = convert(mesh_of({first, second}), {0, 1}, materials);
  ASSERT_TRUE(converted.ok()) << converted.error();
  // Eight vertices at four positions become four corners, as corners are merged by position across
  // primitives.
  EXPECT_EQ(converted->corner_count, 4u);
  EXPECT_EQ(converted->side_count, 4u);
  // The warning comes from mixing: the mesh has normals through its first primitive, so the second
  // needs some too. A mesh with no normals at all gets no warning, as the next test shows.
  EXPECT_EQ(converted->warnings, std::vector<std::string>{"Rock: a primitive without normals was given flat ones"});
  const qesh::QeshModel model = read_back(*converted);
  EXPECT_EQ(model.edgeCount, 5u);
  // The second material has no name and is called by its index.
  EXPECT_EQ(model.materials, (std::vector<std::string>{"Bark", "material_1"}));
  EXPECT_EQ(values(model, qesh::AttributeDomain::Side, "material"), (std::vector<double>{0, 0, 1, 1}));
  EXPECT_EQ(values(model, qesh::AttributeDomain::Side, "smooth"), (std::vector<double>{1, 1, 1, 1}));
  const std::vector<double> colors = values(model, qesh::AttributeDomain::Loop, "Color");
  ASSERT_EQ(colors.size(), 48u);
  EXPECT_EQ(std::vector<double>(colors.begin(), colors.begin() + 4), (std::vector<double>{0, 0, 0, 0}));
  // Loops of the primitive without colours are filled with opaque white, so they do not darken
  // beside the coloured one.
  EXPECT_EQ(std::vector<double>(colors.begin() + 24, colors.end()), std::vector<double>(24, 255));
  // The second primitive's flat normal: its reversed triangles face −Z.
  const std::vector<double> n = values(model, qesh::AttributeDomain::Loop, "Custom Normal");
  ASSERT_EQ(n.size(), 36u);
  EXPECT_NEAR(n[0 * 3 + 2], -1, 1e-4);  // glTF's −Y normal of the first primitive
  EXPECT_NEAR(n[6 * 3 + 2], 1, 1e-4);   // the flat one of the second primitive
}

TEST(QeshMeshFromGltf, NoNormalsNoSmoothAndDegenerateTrianglesDropped) {
  FlatPrimitive p = square();
  p.positions.insert(p.positions.end(), {5, 5, 5, 0.0f, -0.0f, 0});  // vertex 5 at −0 equals vertex 0
  // Triangle 0, 4, 5 has two corners at the same place, since 0 and −0 count as one position. Five
  // corners below show that vertex 5 was merged.
  p.indices = {0, 1, 2, 0, 2, 3, 0, 4, 5};
  auto converted = convert(mesh_of({p}));
  ASSERT_TRUE(converted.ok()) << converted.error();
  EXPECT_EQ(converted->warnings, std::vector<std::string>{"Rock: 1 degenerate triangle(s) dropped"});
  EXPECT_EQ(converted->corner_count, 5u);  // the dropped triangle's own corner stays
  EXPECT_EQ(converted->side_count, 2u);
  // The far corner (5, 5, 5) turns to (5, −5, 5) and still widens the bounds, though no side uses
  // it.
  EXPECT_EQ(converted->bounds.max, (Vec3{5, 0, 5}));
  EXPECT_EQ(converted->bounds.min, (Vec3{0, -5, 0}));
  const qesh::QeshModel model = read_back(*converted);
  EXPECT_EQ(names(model.sideAttributes), std::vector<std::string>{"material"});
  EXPECT_TRUE(model.loopAttributes.empty());
  EXPECT_FALSE(converted->has_uvs);
}

TEST(QeshMeshFromGltf, Refusals) {
  const auto with_vertex = [](float x, float y, float z) {
    FlatPrimitive p = square();
    p.positions[3] = x;
    p.positions[4] = y;
    p.positions[5] = z;
    return p;
  };
  const auto with_uv = [](float u, float v) {
    FlatPrimitive p = square();
    p.uvs = std::vector<float>{u, v, 0, 0, 0, 0, 0, 0};
    return p;
  };
  FlatPrimitive flat = square();
  // Vertices 1 and 2 coincide, as do 0 and 3, so each triangle loses an edge and nothing remains.
  flat.positions = {0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0};

  const std::string back = "Rock: the .qesh written for it does not read back — ";
  struct Case {
    FlatPrimitive primitive;
    std::string message;  // the whole error, or its start when it ends in "— "
  };
  // The limits are tested after conversion: V −7.5 is flipped to 8.5 and so passes 8, while U 8
  // and X 32 lie exactly on the limit, pass the count and fail only on reading back.
  const std::vector<Case> cases = {
      {with_vertex(40, 0, 0),
       "Rock: 1 vertex(es) lie more than 32 m from the mesh origin, which QESH cannot store — scale the model "
       "down or split it"},
      // Vertex 0 sits on both triangles: counted per loop.
      {with_uv(0, -7.5f), "Rock: 2 UV coordinate(s) lie beyond ±8, which QESH cannot store"},
      // Within the counts, beyond what the writer can encode.
      {with_uv(8, 0.5f), back},
      {with_vertex(32, 0, 0), back},
      {flat, "Rock has no triangles left to write"},
  };
  for (const Case& c : cases) {
    auto converted = convert(mesh_of({c.primitive}));
    ASSERT_FALSE(converted.ok()) << c.message;
    // For an open-ended message the error must also be longer than the prefix, so the reader's own
    // reason has to follow it.
    if (c.message.ends_with("— "))
      EXPECT_TRUE(converted.error().starts_with(c.message) && converted.error().size() > c.message.size())
          << converted.error();
    else EXPECT_EQ(converted.error(), c.message);
  }
  // The range is not symmetric: −32 can be stored, 32 cannot.
  EXPECT_TRUE(convert(mesh_of({with_vertex(-32, 0, 0)})).ok());
  // A mesh without a name goes by its index.
  auto unnamed = convert(mesh_of({flat}, ""));
  ASSERT_FALSE(unnamed.ok());
  EXPECT_EQ(unnamed.error(), "mesh 3 has no triangles left to write");
}

TEST(QeshMeshFromGltf, TooManyVertices) {
  FlatPrimitive p;
  // A 256 × 256 grid with steps of 0.1 m: the positions are distinct, so merging cannot lower the
  // count, and the largest coordinate is 25.5, so the 32 m limit stays out of play.
  for (std::uint32_t i = 0; i < 65536; ++i) {
    p.positions.insert(p.positions.end(), {float(i % 256) * 0.1f, float(i / 256) * 0.1f, 0});
    p.indices.push_back(i);
  }
  p.indices.insert(p.indices.end(), {0, 1});  // 21,846 triangles on 65,536 positions
  auto converted = convert(mesh_of({p}));
  ASSERT_FALSE(converted.ok());
  EXPECT_EQ(converted.error(), "Rock: 65536 vertices — QESH addresses at most 65535; simplify it further in Models");
}

TEST(QeshMeshFromGltf, PrimitiveWithAMaterialOutsideTheSlotsIsRefused) {
  // The one slot is for primitives without a material, so material 3 has no number that its sides
  // could carry.
  EXPECT_FALSE(convert(mesh_of({square(3)}), {std::nullopt}).ok());
}

}  // namespace
}  // namespace vantolin::core
