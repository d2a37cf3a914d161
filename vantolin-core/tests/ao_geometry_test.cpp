// Tests of gathering a model's mesh instances into AO bake geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "interop_tools.h"
#include "vantolin-core/image/ao/bake.h"
#include "vantolin-core/image/ao/geometry.h"

namespace vantolin::core {
namespace {

using namespace vantolin::core::testing;
using Bytes = std::vector<std::uint8_t>;

// A forest over n nodes: every node's parent comes earlier in a random ranking, so the links run
// both up and down the index order but never close a cycle.
std::vector<AoNode> random_forest(std::mt19937& rng, std::size_t n) {
  std::vector<std::size_t> rank(n);
  std::iota(rank.begin(), rank.end(), 0u);
  std::shuffle(rank.begin(), rank.end(), rng);
  std::uniform_real_distribution<double> t(-5, 5), s(0.3, 2), g(-1, 1);
  std::vector<AoNode> nodes(n);
  for (std::size_t r = 0; r < n; ++r) {
    AoNode& node = nodes[rank[r]];
    if (r > 0 && rng() % 5 != 0) node.parent = std::uint32_t(rank[rng() % r]);
    node.translation = {t(rng), t(rng), t(rng)};
    double q[4], len = 0;
    for (double& c : q) c = g(rng), len += c * c;
    for (double& c : q) c /= std::sqrt(len);
    node.rotation = {q[0], q[1], q[2], q[3]};
    node.scale = {s(rng) * (rng() % 6 == 0 ? -1 : 1), s(rng), s(rng) * (rng() % 7 == 0 ? -1 : 1)};
  }
  return nodes;
}

std::string python_script() {
  return R"(import sys
import numpy as np
from scipy.spatial.transform import Rotation
rows = [list(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
local, parent = [], []
for r in rows:
    T = np.eye(4); T[:3, 3] = r[1:4]
    R = np.eye(4); R[:3, :3] = Rotation.from_quat(r[4:8]).as_matrix()
    S = np.diag([r[8], r[9], r[10], 1.0])
    local.append(T @ R @ S)
    parent.append(int(r[0]))
world = {}
def resolve(i):
    if i not in world:
        world[i] = local[i] if parent[i] < 0 else resolve(parent[i]) @ local[i]
    return world[i]
with open(sys.argv[2], 'w') as out:
    for i, r in enumerate(rows):
        m = resolve(i)
        n = np.linalg.inv(m[:3, :3]).T @ np.array(r[11:14])
        n /= np.linalg.norm(n)
        p = m @ np.array(r[14:17] + [1.0])
        out.write(' '.join(repr(float(v)) for v in list(m.T.flatten()) + list(n) + list(p[:3])) + '\n')
)";
}

TEST(AoNodeMatrices, AgreeWithNumpyOnRandomTrees) {
  ASSERT_EQ(run(std::string(kPython) + " -c 'import numpy, scipy' >/dev/null 2>&1"), 0)
      << "numpy and scipy missing: run scripts/install-deps.sh";
  const fs::path dir = scratch_dir("ao-node-matrices");
  write_text(dir / "check.py", python_script());
  std::mt19937 rng(271);
  std::uniform_real_distribution<double> g(-1, 1);
  for (int tree = 0; tree < 4; ++tree) {
    const std::vector<AoNode> nodes = random_forest(rng, 60);
    std::vector<std::array<double, 3>> normals(nodes.size()), points(nodes.size());
    std::ostringstream text;
    text.precision(17);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const AoNode& n = nodes[i];
      normals[i] = {g(rng), g(rng), g(rng)};
      points[i] = {3 * g(rng), 3 * g(rng), 3 * g(rng)};
      text << (n.parent ? double(*n.parent) : -1.0);
      for (double v : n.translation) text << ' ' << v;
      for (double v : n.rotation) text << ' ' << v;
      for (double v : n.scale) text << ' ' << v;
      for (double v : normals[i]) text << ' ' << v;
      for (double v : points[i]) text << ' ' << v;
      text << '\n';
    }
    write_text(dir / "nodes.txt", text.str());
    ASSERT_EQ(run(std::string(kPython) + " " + (dir / "check.py").string() + " " + (dir / "nodes.txt").string() + " " +
                  (dir / "numpy.txt").string()),
              0);
    std::ifstream in(dir / "numpy.txt");
    const std::vector<AoMatrix> world = ao_node_matrices(nodes);
    ASSERT_EQ(world.size(), nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      double expected[22];
      for (double& v : expected) ASSERT_TRUE(in >> v) << i;
      for (int k = 0; k < 16; ++k) {
        EXPECT_NEAR(world[i][k], expected[k], 1e-12 * std::max(1.0, std::fabs(expected[k])))
            << "tree " << tree << " node " << i << " entry " << k;
      }
      // One corner through push_triangle: its normal follows the inverse transpose, outwards
      // even where the node mirrors, and its position the world matrix.
      AoGeometry geometry;
      const std::vector<float> p = {float(points[i][0]), float(points[i][1]), float(points[i][2])};
      const std::vector<float> n = {float(normals[i][0]), float(normals[i][1]), float(normals[i][2])};
      AoMatrix exact = world[i];
      geometry.push_triangle(p, std::span<const float>(n), std::nullopt, {0, 0, 0}, exact, ao_normal_matrix(exact),
                             false);
      ASSERT_TRUE(geometry.normals);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR((*geometry.normals)[k], expected[16 + k], 2e-6) << "tree " << tree << " node " << i;
        EXPECT_NEAR(geometry.positions[k], expected[19 + k], 1e-5 * std::max(1.0, std::fabs(expected[19 + k])))
            << "tree " << tree << " node " << i;
      }
    }
  }
}

TEST(AoNodeMatrices, BrokenParentLinksResolveAsRoots) {
  std::mt19937 rng(3);
  const auto with_parents = [&](std::vector<std::optional<std::uint32_t>> parents) {
    std::vector<AoNode> nodes = random_forest(rng, parents.size());
    for (std::size_t i = 0; i < parents.size(); ++i) nodes[i].parent = parents[i];
    return nodes;
  };
  struct Case {
    std::string name;
    std::vector<std::optional<std::uint32_t>> parents, resolved_as;
  };
  const std::optional<std::uint32_t> root;
  const Case cases[] = {
      {"a parent out of range", {root, 7u, 0u}, {root, root, 0u}},
      {"the node itself", {1u, 1u}, {1u, root}},
      // Resolving node 0 walks to 1, whose parent 0 is already on the walk: 1 becomes the root.
      {"0 and 1 name each other", {1u, 0u}, {1u, root}},
      {"a cycle of three", {1u, 2u, 0u}, {1u, 2u, root}},
      // Node 0 walks to 2 and then 1, whose parent 2 is on the walk.
      {"a cycle reached from outside it", {2u, 2u, 1u, 0u}, {2u, root, 1u, 0u}},
  };
  for (const Case& c : cases) {
    const std::vector<AoNode> broken = with_parents(c.parents);
    std::vector<AoNode> fixed = broken;
    for (std::size_t i = 0; i < fixed.size(); ++i) fixed[i].parent = c.resolved_as[i];
    EXPECT_EQ(ao_node_matrices(broken), ao_node_matrices(fixed)) << c.name;
  }
  // A rotation that is not unit length is used as it is given.
  AoNode node;
  node.translation = {4, 5, 6};
  node.rotation = {1, 0, 0, 1};
  node.scale = {1, 2, 3};
  EXPECT_EQ(ao_node_matrices(std::vector<AoNode>{node}),
            (std::vector<AoMatrix>{{1, 0, 0, 0, 0, -2, 4, 0, 0, -6, -3, 0, 4, 5, 6, 1}}));
  EXPECT_TRUE(ao_node_matrices({}).empty());
}

// A primitive of one triangle (vertices 0, 1, 2 of six) at height y.
AoPrimitive triangle_primitive(std::optional<std::uint32_t> material, bool uvs, float y = 0) {
  AoPrimitive p;
  p.material = material;
  p.positions = {0, y, 0, 0, y, 1, 1, y, 0, 2, y, 0, 2, y, 1, 3, y, 0};
  p.indices = {0, 1, 2};
  if (uvs) p.uvs = std::vector<float>{0, 0, 0, 1, 1, 0, 0.5f, 0, 0.5f, 1, 1, 1};
  return p;
}

AoModelSource sample_model() {
  AoModelSource m;
  m.materials = {{3, false}, {3, true}, {5, false}, {std::nullopt, false}};
  AoMesh mesh0;
  mesh0.primitives.push_back(triangle_primitive(0u, true));            // p0: texture 3
  mesh0.primitives.push_back(triangle_primitive(1u, true));            // p1: texture 3, blended
  mesh0.primitives.push_back(triangle_primitive(std::nullopt, true));  // p2: no material
  mesh0.primitives.push_back(triangle_primitive(2u, true));            // p3: texture 5
  mesh0.primitives.push_back(triangle_primitive(9u, true));            // p4: material out of range
  mesh0.primitives.push_back(triangle_primitive(0u, false));           // p5: texture 3, no UVs
  mesh0.primitives.push_back(triangle_primitive(3u, true));            // p6: numbered 7 in the file
  mesh0.primitives.back().source_index = 7;
  AoMesh mesh1;
  mesh1.primitives.push_back(triangle_primitive(0u, true));  // eight indices: two triangles
  mesh1.primitives.back().indices = {0, 1, 2, 3, 4, 5, 0, 1};
  m.meshes = {mesh0, mesh1};
  m.nodes.resize(4);
  m.nodes[0].mesh = 0;
  m.nodes[1].mesh = 1;
  m.nodes[1].translation = {0, 10, 0};
  m.nodes[2].mesh = 9;  // beyond the meshes: nothing
  return m;
}

TEST(BakeModelAo, GathersEveryInstanceAndFlagsTheTarget) {
  const AoModelSource model = sample_model();
  struct Case {
    std::string name;
    AoTarget target;
    Bytes flags;  // node 0: p0, p2, p3, p4, p5, p6; node 1: two triangles
  };
  using Set = std::set<std::pair<std::uint32_t, std::uint32_t>>;
  const Case cases[] = {
      {"texture 3", AoTextureTarget{3}, {1, 0, 0, 0, 0, 0, 1, 1}},
      {"texture 5", AoTextureTarget{5}, {0, 0, 1, 0, 0, 0, 0, 0}},
      {"a texture nothing uses", AoTextureTarget{4}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"primitives by file number", AoPrimitiveTarget{Set{{0, 2}, {1, 0}, {0, 7}}}, {0, 1, 0, 0, 0, 1, 1, 1}},
      // p5 has no UVs, p6 is numbered 7, p1 is blended away.
      {"primitives that cannot be baked", AoPrimitiveTarget{Set{{0, 5}, {0, 6}, {0, 1}}}, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const AoGeometry g = bake_model_ao(model, c.target);
    EXPECT_EQ(g.bake_flags, c.flags) << c.name;
    ASSERT_EQ(g.positions.size(), 8u * 9) << c.name;
    ASSERT_EQ(g.uvs.size(), 8u * 6) << c.name;
    EXPECT_FALSE(g.normals) << c.name;
    EXPECT_EQ(g.up, (std::array<double, 3>{0, 1, 0})) << c.name;
  }
  const AoGeometry g = bake_model_ao(model, AoTextureTarget{3});
  // The two triangles of node 1, lifted by 10: vertices 0, 1, 2 and 3, 4, 5; the last two indices
  // make no triangle.
  EXPECT_EQ(std::vector<float>(g.positions.begin() + 6 * 9, g.positions.end()),
            (std::vector<float>{0, 10, 0, 0, 10, 1, 1, 10, 0, 2, 10, 0, 2, 10, 1, 3, 10, 0}));
  EXPECT_EQ(std::vector<float>(g.uvs.begin() + 7 * 6, g.uvs.end()), (std::vector<float>{0.5f, 0, 0.5f, 1, 1, 1}));
  // Without UVs the corners carry (0, 0).
  EXPECT_EQ(std::vector<float>(g.uvs.begin() + 4 * 6, g.uvs.begin() + 5 * 6), std::vector<float>(6, 0));
}

TEST(BakeModelAo, NormalsAppearWithTheFirstPrimitiveThatHasThem) {
  AoModelSource m;
  AoMesh mesh;
  mesh.primitives.push_back(triangle_primitive(std::nullopt, true));
  mesh.primitives.push_back(triangle_primitive(std::nullopt, true));
  mesh.primitives.back().normals = std::vector<float>{0, 2, 0, 0, 0.5f, 0, 0, 1, 0};
  mesh.primitives.push_back(triangle_primitive(std::nullopt, true));
  m.meshes = {mesh};
  m.nodes.resize(1);
  m.nodes[0].mesh = 0;
  const AoGeometry g = bake_model_ao(m, AoTextureTarget{0});
  ASSERT_TRUE(g.normals);
  std::vector<float> expected(27, 0);
  for (int k = 0; k < 3; ++k) expected[9 + 3 * k + 1] = 1;  // unit length, whatever they were given
  EXPECT_EQ(*g.normals, expected);
}

TEST(BakeModelAo, AMirroredInstanceStillFacesOutwards) {
  // A floor facing up under a node that mirrors x: its corners, its corner normals and the bake
  // all keep it facing up.
  AoModelSource m;
  AoMesh mesh;
  AoPrimitive floor = triangle_primitive(0u, true);
  floor.normals = std::vector<float>(18, 0);
  for (int v = 0; v < 6; ++v) (*floor.normals)[3 * v + 1] = 1;
  mesh.primitives.push_back(floor);
  m.meshes = {mesh};
  m.materials = {{0, false}};
  m.nodes.resize(2);
  m.nodes[0].mesh = 0;
  m.nodes[1].mesh = 0;
  m.nodes[1].scale = {-1, 1, 1};
  m.nodes[1].translation = {5, 0, 0};
  const AoGeometry g = bake_model_ao(m, AoTextureTarget{0});
  ASSERT_EQ(g.triangle_count(), 2u);
  for (std::size_t t = 0; t < 2; ++t) {
    const float* c = g.positions.data() + 9 * t;
    const double ax = c[3] - c[0], az = c[5] - c[2], bx = c[6] - c[0], bz = c[8] - c[2];
    EXPECT_GT(az * bx - ax * bz, 0) << "the winding faces up, triangle " << t;
    EXPECT_EQ(std::vector<float>(g.normals->begin() + 9 * t, g.normals->begin() + 9 * t + 9),
              (std::vector<float>{0, 1, 0, 0, 1, 0, 0, 1, 0}));
  }
  // A normal along the mirrored axis turns with it.
  AoMatrix mirror{};
  mirror[0] = -1, mirror[5] = 1, mirror[10] = 1, mirror[15] = 1;
  const AoNormalMatrix n = ao_normal_matrix(mirror);
  EXPECT_EQ(n, (AoNormalMatrix{-1, 0, 0, 0, 1, 0, 0, 0, 1}));
  auto job = AoBakeJob::create(std::make_shared<const AoGeometry>(g), 2, 2, 0.1, 4);
  ASSERT_TRUE(job.ok());
  while (job->phase() != AoPhase::Done) job->run(400000);
  EXPECT_EQ(job->covered_texels(), 3u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(job->zenith_map()[i], 255) << i;
}

TEST(BakeModelAo, EntriesPastTheEndOfAListAreNotNumbers) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  AoModelSource m;
  AoMesh mesh;
  AoPrimitive p;
  p.positions = {0, 0, 0, 0, 0, 1, 1, 0, 0};         // three vertices
  p.normals = std::vector<float>{0, 1, 0, 0, 1, 0};  // two
  p.uvs = std::vector<float>{0, 0, 0, 1, 1};         // two and a half
  p.indices = {0, 1, 2, 0, 1, 5, 0xFFFFFFFFu, 1, 2};
  mesh.primitives.push_back(p);
  m.meshes = {mesh};
  m.nodes.resize(1);
  m.nodes[0].mesh = 0;
  const AoGeometry g = bake_model_ao(m, AoPrimitiveTarget{{{0, 0}}});
  ASSERT_EQ(g.triangle_count(), 3u);
  const auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
    }
    return true;
  };
  EXPECT_TRUE(same(g.uvs, {0, 0, 0, 1, 1, nan, 0, 0, 0, 1, nan, nan, nan, nan, 0, 1, 1, nan}));
  EXPECT_TRUE(
      same(std::vector<float>(g.positions.begin() + 9, g.positions.begin() + 18), {0, 0, 0, 0, 0, 1, nan, nan, nan}));
  EXPECT_TRUE(same(std::vector<float>(g.normals->begin(), g.normals->begin() + 9), {0, 1, 0, 0, 1, 0, nan, nan, nan}));
  EXPECT_EQ(g.bake_flags, (Bytes{1, 1, 1}));
  // None of them has finite texel corners, so the bake finds nothing to cover and reads nothing
  // out of range.
  auto job = AoBakeJob::create(std::make_shared<const AoGeometry>(g), 4, 4, 0.1, 8);
  ASSERT_TRUE(job.ok());
  while (job->phase() != AoPhase::Done) job->run(400000);
  EXPECT_EQ(job->covered_texels(), 0u);
}

TEST(BakeModelAo, ARotatedFloorBakesAsFacingUp) {
  // A square in the xy plane facing +z, turned a quarter about x by its parent to face +y,
  // over the left half of the texture, with a box above part of it.
  AoModelSource m;
  AoPrimitive floor;
  floor.material = 0;
  floor.positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  floor.indices = {0, 1, 2, 0, 2, 3};
  floor.normals = std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  floor.uvs = std::vector<float>{0, 0, 0.5f, 0, 0.5f, 1, 0, 1};
  AoPrimitive lid = floor;
  lid.material = 1;
  m.meshes = {AoMesh{{floor}}, AoMesh{{lid}}};
  m.materials = {{2, false}, {6, false}};
  m.nodes.resize(3);
  const double h = std::sqrt(0.5);
  m.nodes[0].rotation = {-h, 0, 0, h};
  m.nodes[1].parent = 0;
  m.nodes[1].mesh = 0;
  m.nodes[2].mesh = 1;
  m.nodes[2].translation = {0, 0.05, 0};
  m.nodes[2].rotation = {-h, 0, 0, h};
  m.nodes[2].scale = {1, 0.5, 1};  // covers z from 0 to -0.5
  auto job = AoBakeJob::create(std::make_shared<const AoGeometry>(bake_model_ao(m, AoTextureTarget{2})), 8, 8, 0.5, 32);
  ASSERT_TRUE(job.ok()) << job.error();
  EXPECT_EQ(job->triangles().size(), 2u);
  while (job->phase() != AoPhase::Done) job->run(400000);
  EXPECT_EQ(job->covered_texels(), 32u);
  // The floor's v runs along its y, which the turn takes to -z: rows 0..3 lie under the lid.
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(job->zenith_map()[y * 8 + x], 255) << x << ", " << y;
      if (y < 3) {
        EXPECT_LT(job->ao_map()[y * 8 + x], 128) << x << ", " << y;
      } else if (y > 4) {
        EXPECT_GT(job->ao_map()[y * 8 + x], 200) << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace vantolin::core
