// Rebuilding normals with a crease angle: the cube, flat grids, seams, degenerate faces,
// growth past 16-bit indices, and agreement with a literal corner-by-corner rebuild.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <random>

#include "hubo/helpers.h"
#include "hubo/rebuild.h"

namespace hubo {
namespace {

using Vec = std::array<double, 3>;

PositionStream floats(const std::vector<std::array<float, 3>>& p) {
  FloatPositions f;
  for (const auto& v : p) f.values.insert(f.values.end(), v.begin(), v.end());
  return f;
}

// The unit cube: 8 corners, two triangles per face, wound outwards.
struct Cube {
  std::vector<std::array<float, 3>> positions;
  std::vector<uint32_t> indices;
};

Cube cube() {
  Cube c;
  for (int i = 0; i < 8; ++i) c.positions.push_back({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
  const uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads) c.indices.insert(c.indices.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
  return c;
}

Vec face_normal(const PositionStream& p, std::span<const uint32_t> idx, size_t t) {
  const Vec a = hubo_vertex_position(p, idx[3 * t]), b = hubo_vertex_position(p, idx[3 * t + 1]),
            c = hubo_vertex_position(p, idx[3 * t + 2]);
  const Vec u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  Vec n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  return l > 0 ? Vec{n[0] / l, n[1] / l, n[2] / l} : Vec{0, 0, 0};
}

TEST(NormalRebuild, TheCubeSplitsAtSharpCreasesOnly) {
  const Cube c = cube();
  const PositionStream p = floats(c.positions);
  const NormalRebuild sharp = rebuild_normals(p, 8, c.indices, 45);
  EXPECT_EQ(sharp.sources.size(), 24u);
  for (size_t k = 0; k < c.indices.size(); ++k) {
    const Vec f = face_normal(p, c.indices, k / 3);
    const auto& n = sharp.normals[sharp.corners[k]];
    EXPECT_EQ(sharp.sources[sharp.corners[k]], c.indices[k]);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(n[i], float(f[i])) << k;
  }

  // Every corner sees its vertex's three faces: one vertex each, pointing away from the
  // centre (each face gives a right angle of equal area).
  const NormalRebuild smooth = rebuild_normals(p, 8, c.indices, 100);
  EXPECT_EQ(smooth.sources, (std::vector<uint32_t>{0, 2, 3, 1, 4, 5, 7, 6}));
  for (size_t v = 0; v < 8; ++v) {
    const auto& at = c.positions[smooth.sources[v]];
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(smooth.normals[v][i], (at[i] - 0.5) * 2 / std::sqrt(3.0), 1e-6);
  }
}

TEST(NormalRebuild, AFlatGridKeepsItsVertices) {
  std::vector<std::array<float, 3>> positions;
  std::vector<uint32_t> indices;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) positions.push_back({float(x), float(y) * 0.5f, 2});
  }
  for (uint32_t y = 0; y < 3; ++y) {
    for (uint32_t x = 0; x < 4; ++x) {
      const uint32_t a = y * 5 + x;
      indices.insert(indices.end(), {a, a + 1, a + 6, a, a + 6, a + 5});
    }
  }
  for (float crease : {0.0f, 1.0f, 45.0f, 180.0f}) {
    const NormalRebuild r = rebuild_normals(floats(positions), 20, indices, crease);
    EXPECT_EQ(r.sources.size(), 20u) << crease;
    for (const auto& n : r.normals) EXPECT_EQ(n, (std::array<float, 3>{0, 0, 1})) << crease;
  }
}

TEST(NormalRebuild, ASeamSharesOneSmoothedNormal) {
  // A ridge of two faces at 90 degrees; vertices 1 and 4 are at one place (a UV seam).
  const std::vector<std::array<float, 3>> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  const std::vector<uint32_t> indices = {0, 1, 2, 0, 3, 4};
  const NormalRebuild r = rebuild_normals(floats(positions), 5, indices, 100);
  ASSERT_EQ(r.sources.size(), 5u);
  const auto n1 = r.normals[r.corners[1]], n4 = r.normals[r.corners[5]];
  EXPECT_EQ(r.sources[r.corners[1]], 1u);
  EXPECT_EQ(r.sources[r.corners[5]], 4u);
  EXPECT_EQ(n1, n4);
  EXPECT_NEAR(n1[1], std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(n1[2], std::sqrt(0.5), 1e-6);
}

TEST(NormalRebuild, DegenerateFacesAndUnusedVertices) {
  // A sound triangle, and one whose three corners sit at vertex 0's place; vertex 3 is unused.
  const std::vector<std::array<float, 3>> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {0, 0, 0}};
  const std::vector<uint32_t> indices = {0, 1, 2, 4, 4, 0};
  const NormalRebuild below = rebuild_normals(floats(positions), 5, indices, 89);
  EXPECT_EQ(below.sources, (std::vector<uint32_t>{0, 1, 2, 4, 0}));
  EXPECT_EQ(below.corners, (std::vector<uint32_t>{0, 1, 2, 3, 3, 4}));
  EXPECT_EQ(below.normals[3], (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(below.normals[4], (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(below.normals[0], (std::array<float, 3>{0, 0, 1}));

  // Past 90 degrees the zero normal passes the threshold and the degenerate corners join in
  // (at 90 itself the cosine is 6e-17, still above 0).
  EXPECT_EQ(rebuild_normals(floats(positions), 5, indices, 90).sources.size(), 5u);
  const NormalRebuild at = rebuild_normals(floats(positions), 5, indices, 91);
  EXPECT_EQ(at.sources, (std::vector<uint32_t>{0, 1, 2, 4}));
  EXPECT_EQ(at.normals[3], (std::array<float, 3>{0, 0, 1}));
}

TEST(NormalRebuild, ATriangleFlattenedOntoOneLineOfTheGridHasNoNormal) {
  // A flat cap's rim, quantised as a 1 cm part is: three rim points fell on one line of the grid,
  // where the dequantised cross product is rounding noise (here pointing down), not a face.
  QuantizedStream q{
      .offset = {-0.01f, -0.01f, -0.01f}, .scale = {0.02 / 63, 0.02 / 63, 0.02 / 63}, .bits = 6, .container = 8};
  const std::vector<std::array<uint16_t, 3>> grid = {{13, 63, 4}, {7, 63, 3}, {1, 63, 2}, {1, 63, 40}};
  for (const auto& v : grid) q.values.insert(q.values.end(), v.begin(), v.end());
  const std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3};  // the sliver, then a sound face up
  for (const float crease : {45.0f, 89.0f}) {
    const NormalRebuild r = rebuild_normals(q, 4, indices, crease);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(r.normals[r.corners[k]], (std::array<float, 3>{0, 0, 0})) << k;
    for (size_t k = 3; k < 6; ++k) EXPECT_EQ(r.normals[r.corners[k]], (std::array<float, 3>{0, 1, 0})) << k;
  }
}

TEST(NormalRebuild, ApplyingItCopiesEveryStreamAndWidensTheIndices) {
  // An open flat fan of 65,529 triangles (65,531 vertices) and a bow tie of two faces at a
  // right angle that share one vertex: 65,536 vertices that rebuild to 65,537.
  std::vector<std::array<float, 3>> positions = {{0, 0, 0}};
  std::vector<uint32_t> indices;
  const uint32_t ring = 65530;
  for (uint32_t i = 0; i < ring; ++i) {
    const double a = 2 * std::numbers::pi * i / (ring + 1);
    positions.push_back({float(std::cos(a)), float(std::sin(a)), 0});
    if (i > 0) indices.insert(indices.end(), {0, i, i + 1});
  }
  const uint32_t tie = uint32_t(positions.size());
  positions.insert(positions.end(), {{10, 0, 0}, {11, 0, 0}, {10, 1, 0}, {10, 0, 1}, {11, 0, 0.5f}});
  indices.insert(indices.end(), {tie, tie + 1, tie + 2, tie, tie + 3, tie + 4});
  ASSERT_EQ(positions.size(), 65536u);

  StoredMesh m;
  m.vertex_count = 65536;
  m.positions = floats(positions);
  m.indices = MeshIndices::for_vertex_count(indices, m.vertex_count);
  ASSERT_TRUE(m.indices.is_u16());
  QuantizedStream uvs{.offset = {0, 0}, .scale = {1, 1}, .bits = 16};
  VertexColours colours;
  std::vector<uint16_t> joints;
  std::vector<uint8_t> weights;
  for (uint32_t v = 0; v < 65536; ++v) {
    uvs.values.insert(uvs.values.end(), {uint16_t(v), uint16_t(v * 7)});
    for (int k = 0; k < 4; ++k) {
      colours.bytes.push_back(uint8_t(v + k));
      joints.push_back(uint16_t(v + k));
      weights.push_back(uint8_t(v * 3 + k));
    }
  }
  m.uvs = uvs;
  m.colours = colours;
  m.joints = joints;
  m.joint_width = 2;
  m.weights = weights;

  m.apply_normal_rebuild(60);
  EXPECT_EQ(m.vertex_count, 65537u);
  EXPECT_FALSE(m.indices.is_u16());
  const auto& rebuilt = std::get<RebuiltNormals>(m.normals);
  EXPECT_EQ(rebuilt.crease, 60.0f);
  ASSERT_EQ(rebuilt.values.size(), 3u * 65537);
  // The shared vertex of the bow tie now has two copies; each new vertex carries its
  // source's entries in every stream.
  const std::vector<uint32_t> wide = hubo_indices_u32(m.indices);
  EXPECT_EQ(wide[wide.size() - 6], 65531u);
  EXPECT_EQ(wide[wide.size() - 3], 65534u);
  const std::pair<uint32_t, uint32_t> copies[] = {{0, 0}, {65531, tie}, {65534, tie}, {65536, tie + 4}};
  for (const auto& [nv, source] : copies) {
    const auto p = hubo_vertex_position(m.positions, nv);
    EXPECT_EQ(p[0], positions[source][0]) << nv;
    EXPECT_EQ(m.uvs->values[2 * nv + 1], uint16_t(source * 7)) << nv;
    EXPECT_EQ(std::get<VertexColours>(m.colours).bytes[4 * nv + 3], uint8_t(source + 3)) << nv;
    EXPECT_EQ((*m.joints)[4 * nv + 1], uint16_t(source + 1)) << nv;
    EXPECT_EQ((*m.weights)[4 * nv + 2], uint8_t(source * 3 + 2)) << nv;
  }
}

// The rebuild as its steps read, corner by corner, with each corner's set found afresh.
NormalRebuild literal_rebuild(const PositionStream& p, uint32_t vertex_count, std::span<const uint32_t> idx,
                              float crease) {
  std::map<std::array<double, 3>, uint32_t> group_ids;
  std::vector<uint32_t> group(vertex_count);
  for (uint32_t v = 0; v < vertex_count; ++v) {
    group[v] = group_ids.try_emplace(hubo_vertex_position(p, v), uint32_t(group_ids.size())).first->second;
  }
  const size_t corners = idx.size();
  std::vector<Vec> normal(corners / 3);
  std::vector<double> weight(corners);
  for (size_t t = 0; t < corners / 3; ++t) {
    Vec q[3];
    for (int i = 0; i < 3; ++i) q[i] = hubo_vertex_position(p, idx[3 * t + i]);
    auto sub = [](const Vec& a, const Vec& b) { return Vec{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
    auto dot = [](const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const Vec u = sub(q[1], q[0]), v = sub(q[2], q[0]);
    const Vec c{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double l = std::sqrt(dot(c, c));
    normal[t] = dot(c, c) > 0 ? Vec{c[0] / l, c[1] / l, c[2] / l} : Vec{0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      const Vec a = sub(q[(i + 1) % 3], q[i]), b = sub(q[(i + 2) % 3], q[i]);
      const double ll = std::sqrt(dot(a, a)) * std::sqrt(dot(b, b));
      weight[3 * t + i] = (ll == 0 ? 0 : std::acos(std::clamp(dot(a, b) / ll, -1.0, 1.0))) * l / 2;
    }
  }
  const double threshold = std::cos(double(crease) * std::numbers::pi / 180);
  std::map<std::pair<uint32_t, std::vector<uint32_t>>, uint32_t> keys;
  NormalRebuild out;
  for (size_t k = 0; k < corners; ++k) {
    const Vec& n = normal[k / 3];
    std::vector<uint32_t> s;
    Vec sum{0, 0, 0};
    for (size_t j = 0; j < corners; ++j) {
      if (group[idx[j]] != group[idx[k]]) continue;
      const Vec& m = normal[j / 3];
      if (n[0] * m[0] + n[1] * m[1] + n[2] * m[2] < threshold) continue;
      s.push_back(uint32_t(j));
      for (int i = 0; i < 3; ++i) sum[i] += m[i] * weight[j];
    }
    const auto [it, added] = keys.try_emplace({idx[k], s}, uint32_t(out.sources.size()));
    if (added) {
      out.sources.push_back(idx[k]);
      const double l2 = sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2];
      const Vec r = l2 > 0 ? Vec{sum[0] / std::sqrt(l2), sum[1] / std::sqrt(l2), sum[2] / std::sqrt(l2)} : n;
      out.normals.push_back({float(r[0]), float(r[1]), float(r[2])});
    }
    out.corners.push_back(it->second);
  }
  return out;
}

TEST(NormalRebuild, AgreesWithTheLiteralRebuild) {
  // Meshes on a coarse lattice, so positions repeat across vertices and many faces share
  // bit-identical normals; some groups are large enough for the hashed paths.
  std::mt19937 rng(4242);
  for (int round = 0; round < 60; ++round) {
    const bool quantised = round % 2 == 1;
    const uint32_t vertices = 4 + rng() % (round < 40 ? 30 : 200);
    const int lattice = round < 40 ? 3 : 2;
    std::vector<std::array<float, 3>> points;
    QuantizedStream q{.offset = {-1, 0, 2}, .scale = {0.5, 0.25, 1}, .bits = 16};
    for (uint32_t v = 0; v < vertices; ++v) {
      std::array<float, 3> p;
      for (auto& c : p) c = float(int(rng() % lattice)) * 0.5f;
      points.push_back(p);
      for (int k = 0; k < 3; ++k) q.values.push_back(uint16_t(rng() % lattice));
    }
    // Big fans about vertex 0 in the later rounds.
    std::vector<uint32_t> indices;
    const uint32_t triangles = 1 + rng() % (round < 40 ? 40 : 120);
    for (uint32_t t = 0; t < triangles; ++t) {
      for (int i = 0; i < 3; ++i) indices.push_back(round >= 40 && i == 0 ? 0 : rng() % vertices);
    }
    const PositionStream p = quantised ? PositionStream{q} : floats(points);
    const float crease = float(rng() % 181);
    const NormalRebuild want = literal_rebuild(p, vertices, indices, crease);
    const NormalRebuild got = rebuild_normals(p, vertices, indices, crease);
    ASSERT_EQ(got.sources, want.sources) << round;
    ASSERT_EQ(got.corners, want.corners) << round;
    ASSERT_EQ(got.normals, want.normals) << round;
  }
}

}  // namespace
}  // namespace hubo
