// The triangle mesh and skinning against the versions first written, on random models.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "vantolin-core/model/qesh/mesh.h"
#include "vantolin-core/model/qesh/pose.h"
#include "vantolin-core/tests/qesh_mesh_reference.h"
#include "vantolin-core/tests/qesh_model_builder.h"

namespace vantolin::core {
namespace {

using qesh::AttributeDomain;
using testing::QeshBuilder;

// Float lists compared by their bits, so that NaNs in the same places count as equal.
template <class T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
  // Sizes are compared first so that memcmp stays inside both lists, and empty lists skip it
  // because their data() may be null. Comparing bits also tells 0.0f from -0.0f, which == would
  // not.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Reports the round with every mismatch, so that a failing model can be found again from the fixed
// seed.
void expect_same_mesh(const QeshTriangleMesh& got, const QeshTriangleMesh& want, int round) {
  EXPECT_TRUE(same_bits(got.positions, want.positions)) << round;
  EXPECT_TRUE(same_bits(got.normals, want.normals)) << round;
  EXPECT_EQ(got.indices, want.indices) << round;
  EXPECT_EQ(got.triangleMaterials, want.triangleMaterials) << round;
  EXPECT_EQ(got.vertexCorners, want.vertexCorners) << round;
  // The assertion guards the *want.uvs below. It leaves only this helper when it fails: colours
  // and counts of that round go unchecked, and the calling test goes on to its next round.
  ASSERT_EQ(got.uvs.has_value(), want.uvs.has_value()) << round;
  if (got.uvs) {
    EXPECT_TRUE(same_bits(*got.uvs, *want.uvs)) << round;
  }
  EXPECT_EQ(got.colors, want.colors) << round;
  EXPECT_EQ(got.vertexCount, want.vertexCount) << round;
  EXPECT_EQ(got.triangleCount, want.triangleCount) << round;
  EXPECT_EQ(got.verticesPerCorner, want.verticesPerCorner) << round;
}

// A value from a small pool that holds the awkward ones: repeats, halves at the rounding
// point, signed zeros, NaN, infinities and huge magnitudes.
float awkward(std::mt19937& rng) {
  // 1/2048 and 3/131072 fall half way between two normal or UV steps, next to 1/1024 and
  // 1/32768 on a step.
  static const float pool[] = {0.0f,
                               -0.0f,
                               0.5f,
                               -0.5f,
                               1.0f,
                               0.25f,
                               1.0f / 2048,
                               -1.0f / 2048,
                               1.0f / 1024,
                               3.0f / 131072,
                               1.0f / 32768,
                               -3.0f / 131072,
                               1e30f,
                               -1e30f,
                               std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
  // About one draw in three comes from the pool. The others are n / 997 with n from -1000 to 1000,
  // so they reach about 1.003 either way, just past the unit range.
  if (rng() % 3 == 0) return pool[rng() % std::size(pool)];
  // The cast to int comes before the subtraction because rng() is unsigned: a draw of 0 less 1000
  // would otherwise wrap to a huge number.
  return static_cast<float>(static_cast<int>(rng() % 2001) - 1000) / 997.0f;
}

TEST(QeshReference, TriangleMeshAsFirstWritten) {
  // A fixed seed gives the same sequence of draws on each run.
  std::mt19937 rng(77);
  for (int round = 0; round < 600; ++round) {
    QeshBuilder b;
    // Few corners make tangled models (repeated and overlapping sides); many make open sheets.
    const int corners = round % 3 == 0 ? 5 + static_cast<int>(rng() % 3) : 12 + static_cast<int>(rng() % 20);
    // Whole coordinates from 0 to 4 make many corners coincide or line up, which gives sides
    // without area. Every seventh round the third coordinate may also be NaN, infinite or huge.
    for (int i = 0; i < corners; ++i)
      b.corner(static_cast<float>(rng() % 5), static_cast<float>(rng() % 5),
               round % 7 == 0 ? awkward(rng) : static_cast<float>(rng() % 5));
    const int sides = 1 + static_cast<int>(rng() % 40);
    for (int s = 0; s < sides; ++s) {
      std::vector<std::uint16_t> pick;
      // Ends only because corners is at least 5: the four candidates s to s + 3 then stay distinct
      // after the modulo. With s = 6 and 5 corners they are 1, 2, 3 and 4, picked in random order.
      while (pick.size() < 4) {
        // Neighbouring corners, so that sides share edges.
        const auto c = static_cast<std::uint16_t>((s + rng() % 4) % corners);
        if (std::find(pick.begin(), pick.end(), c) == pick.end()) pick.push_back(c);
      }
      // A triangle takes the first three picks and leaves the fourth corner out.
      if (rng() % 2) b.side({pick[0], pick[1], pick[2]});
      else b.side({pick[0], pick[1], pick[2], pick[3]});
    }
    // Taken after the last side, since the loop lists below are sized from it: two values a loop
    // for UVs, four for colours, three for normals.
    const std::uint32_t loops = b.m.loopCount;
    // Stored as floats, words or bytes; sometimes short, so later loops read none.
    const auto count = [&](std::uint32_t full) { return rng() % 5 == 0 ? rng() % (full + 1) : full; };
    // Together with the sharp edges below this runs through a cycle of four rounds: smooth flags
    // alone in rounds 0 and 2, both in round 1, sharp edges alone in round 3.
    if (round % 4 != 3) {
      std::vector<std::uint8_t> smooth(count(b.m.sideCount));
      for (auto& v : smooth) v = rng() % 5 != 0;
      b.smooth(smooth);
    }
    if (round % 2) {
      std::vector<std::uint8_t> sharp(count(b.m.edgeCount));
      for (auto& v : sharp) v = rng() % 3 == 0;
      b.sharp(sharp);
    }
    if (rng() % 2) {
      std::vector<float> uv(count(2 * loops));
      // Half of the values are quarters from 0 to 0.75, so that loops at one corner often agree
      // and can share a vertex.
      for (auto& v : uv) v = rng() % 2 ? static_cast<float>(rng() % 4) / 4 : awkward(rng);
      b.add(AttributeDomain::Loop, "UV", 9, 2, uv);
    }
    switch (rng() % 4) {
      case 0: {
        std::vector<std::uint8_t> color(count(4 * loops));
        for (auto& v : color) v = static_cast<std::uint8_t>(rng() % 3 * 100);
        b.add(AttributeDomain::Loop, "Color", 10, 4, color);
        break;
      }
      case 1: {
        std::vector<float> color(count(4 * loops));
        // Scaled by 300, the awkward values leave the range of a byte at both ends, besides the
        // NaNs and infinities.
        for (auto& v : color) v = rng() % 2 ? static_cast<float>(rng() % 3) : awkward(rng) * 300;
        b.add(AttributeDomain::Loop, "Color", 10, 4, color);
        break;
      }
      case 2: {
        std::vector<std::uint32_t> color(count(4 * loops));
        // Half of the words are 0 to 2, the others use all 32 bits and lie mostly far above 255.
        for (auto& v : color) v = rng() % 2 ? rng() % 3 : static_cast<std::uint32_t>(rng());
        b.add(AttributeDomain::Loop, "Color", 10, 4, color);
        break;
      }
      default: break;
    }
    if (rng() % 8 == 0) {
      std::vector<float> normals(count(3 * loops));
      for (auto& v : normals) v = rng() % 2 ? static_cast<float>(rng() % 3) - 1 : awkward(rng);
      b.add(AttributeDomain::Loop, "Custom Normal", 11, 3, normals);
    }
    if (rng() % 3 == 0) {
      std::vector<float> material(count(b.m.sideCount));
      // Reaches about 70,000 either way, past what 16 bits hold, with signed zeros, NaN and
      // infinities among the values.
      for (auto& v : material) v = awkward(rng) * 70000;
      b.add(AttributeDomain::Side, "material", 2, 1, material);
    }
    const Result<QeshTriangleMesh> got = qesh_to_triangle_mesh(b.m);
    const Result<QeshTriangleMesh> want = testing::reference_triangle_mesh(b.m);
    // Both versions must accept or refuse the same models. On a refusal the messages must match
    // too, and the round ends there because no mesh exists to compare.
    ASSERT_EQ(got.ok(), want.ok()) << round;
    if (!got.ok()) {
      EXPECT_EQ(got.error(), want.error());
      continue;
    }
    expect_same_mesh(*got, *want, round);
  }
}

// A hub corner in hundreds of sides whose loops carry UVs and colours from small pools, some
// equal only once rounded: the hub has many vertices, most loops repeat one met before.
TEST(QeshReference, TriangleMeshOfAManyVertexHubAsFirstWritten) {
  std::mt19937 rng(79);
  for (const int sides : {10, 40, 300}) {
    QeshBuilder b;
    b.corner(0, 0, 0);
    // Rim corners stand 0.02 radians apart, so 300 of them span 5.98 radians and do not lap the
    // circle. The height cycles through four steps to tilt neighbouring sides differently.
    for (int i = 0; i < sides; ++i)
      b.corner(static_cast<float>(std::cos(0.02 * i)), static_cast<float>(std::sin(0.02 * i)),
               0.01f * static_cast<float>(i % 4));
    // Each side joins the hub, corner 0, to two rim corners. The modulo closes the fan: with 10
    // sides the last one is {0, 10, 1}.
    for (int i = 0; i < sides; ++i)
      b.side({0, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>((i + 1) % sides + 1)});
    std::vector<std::uint8_t> smooth(b.m.sideCount);
    for (auto& v : smooth) v = rng() % 4 != 0;
    b.smooth(smooth);
    // Neighbouring floats round to one UV step; the pool makes about 30 distinct hub UVs.
    std::vector<float> uv(2 * b.m.loopCount);
    // The small addend gives the next float at 1.0 but is rounded away from 2.0 up, so the pool
    // holds both truly equal values and ones that differ in the last bits.
    for (auto& v : uv) v = static_cast<float>(rng() % 30) / 8 + (rng() % 2 ? 1e-7f : 0.0f);
    b.add(AttributeDomain::Loop, "UV", 9, 2, uv);
    // Up to seven values are missing at the end, which leaves the last loop or two without a full
    // colour. The smallest model has 30 loops, so 120 less 7 cannot wrap.
    std::vector<std::uint8_t> color(4 * b.m.loopCount - rng() % 8);
    for (auto& v : color) v = static_cast<std::uint8_t>(rng() % 2 * 255);
    b.add(AttributeDomain::Loop, "Color", 10, 4, color);
    const Result<QeshTriangleMesh> got = qesh_to_triangle_mesh(b.m);
    const Result<QeshTriangleMesh> want = testing::reference_triangle_mesh(b.m);
    ASSERT_TRUE(got.ok() && want.ok()) << sides;
    // One vertex per corner would give sides + 1. Asking for more than sides + 17, so over 317
    // with 300 sides, proves that corners really were split, and that the comparison below covers
    // that path.
    EXPECT_GT(got->vertexCount, 17u + static_cast<std::uint64_t>(sides)) << sides;
    expect_same_mesh(*got, *want, sides);
  }
}

TEST(QeshReference, SkinningAsFirstWritten) {
  std::mt19937 rng(78);
  // Steps of 0.0001 from -1 to 1. The cast to double comes before the division, which would
  // otherwise drop the fraction.
  const auto unit = [&] { return static_cast<double>(rng() % 20001) / 10000 - 1; };
  for (int round = 0; round < 300; ++round) {
    QeshBuilder b;
    // At least one corner, since the vertices below take a remainder by this count.
    const std::uint32_t corners = 1 + rng() % 30;
    for (std::uint32_t i = 0; i < corners; ++i) b.corner(awkward(rng), awkward(rng), awkward(rng));
    QeshTriangleMesh mesh;
    // Vertices of any corner, a few past the last one, normals of any length (zero too); some
    // meshes longer than the blocks skinning works in.
    const std::uint32_t vertices = round % 10 == 0 ? 100 + rng() % 100 : 1 + rng() % 40;
    for (std::uint32_t v = 0; v < vertices; ++v) {
      // About one vertex in ten names a corner the model lacks. The reference moves such a vertex
      // by the first skin, or leaves it in place when there are no skins.
      mesh.vertexCorners.push_back(rng() % 10 == 0 ? corners + rng() % 3 : rng() % corners);
      for (int k = 0; k < 3; ++k) mesh.positions.push_back(static_cast<float>(unit() * 5));
      for (int k = 0; k < 3; ++k) mesh.normals.push_back(rng() % 9 == 0 ? 0.0f : awkward(rng));
    }
    mesh.vertexCount = vertices;
    // Bytes as stored, or floats and words with fractions, huge and negative values; sometimes short.
    const std::uint32_t bones = rng() % 6;
    // Weights and indices are cut short separately, so that a weight can be left without its index
    // and an index without its weight.
    const std::size_t entries = rng() % 6 == 0 ? rng() % (4 * corners + 1) : 4 * corners;
    switch (rng() % 3) {
      case 0: {
        std::vector<std::uint8_t> w(entries), i(rng() % 6 == 0 ? rng() % (4 * corners + 1) : 4 * corners);
        for (auto& x : w) x = rng() % 4 == 0 ? 0 : static_cast<std::uint8_t>(rng());
        // The range runs two past the last bone, so some indices name no skin. With no bones at
        // all, each index does.
        for (auto& x : i) x = static_cast<std::uint8_t>(rng() % (bones + 2));
        b.add(AttributeDomain::Corner, "Bone Weights", 12, 4, w);
        b.add(AttributeDomain::Corner, "Bone Indices", 13, 4, i);
        break;
      }
      case 1: {
        std::vector<float> w(entries), i(4 * corners);
        for (auto& x : w) x = rng() % 5 == 0 ? awkward(rng) : static_cast<float>(rng() % 256);
        // The added half checks truncation: a stored 3.5 must mean bone 3, not 4.
        for (auto& x : i) x = rng() % 5 == 0 ? awkward(rng) : static_cast<float>(rng() % (bones + 2)) + 0.5f;
        b.add(AttributeDomain::Corner, "Bone Weights", 12, 4, w);
        b.add(AttributeDomain::Corner, "Bone Indices", 13, 4, i);
        break;
      }
      default: {
        std::vector<std::uint8_t> w(entries);
        std::vector<std::uint32_t> i(4 * corners);
        for (auto& x : w) x = static_cast<std::uint8_t>(rng());
        for (auto& x : i) x = rng() % 5 == 0 ? static_cast<std::uint32_t>(rng()) : rng() % (bones + 2);
        b.add(AttributeDomain::Corner, "Bone Weights", 12, 4, w);
        b.add(AttributeDomain::Corner, "Bone Indices", 13, 4, i);
        break;
      }
    }
    std::vector<QeshTransform> skins(bones);
    for (QeshTransform& t : skins) {
      t.rotation = {unit(), unit(), unit(), unit()};
      const double len = std::sqrt(t.rotation[0] * t.rotation[0] + t.rotation[1] * t.rotation[1] +
                                   t.rotation[2] * t.rotation[2] + t.rotation[3] * t.rotation[3]);
      // The reference turns vertices by matrices, which match the quaternion only at unit length.
      // A zero quaternion stays as it is rather than being divided by zero.
      if (len > 0)
        for (double& c : t.rotation) c /= len;
      t.translation = {unit() * 3, unit() * 3, unit() * 3};
    }
    const std::optional<SkinnedVertices> got = skin_qesh_mesh(b.m, mesh, skins);
    const std::optional<SkinnedVertices> want = testing::reference_skinned_mesh(b.m, mesh, skins);
    // Each case above adds both attributes and the mesh lists agree in length, so neither version
    // has a reason to refuse.
    ASSERT_TRUE(got && want) << round;
    // Equal bits are asked for, not closeness: reordering the sums in skin_qesh_mesh can be enough
    // to fail here.
    EXPECT_TRUE(same_bits(got->positions, want->positions)) << round;
    EXPECT_TRUE(same_bits(got->normals, want->normals)) << round;
  }
}

}  // namespace
}  // namespace vantolin::core
