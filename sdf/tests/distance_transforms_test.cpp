// The grid transforms: exact distances and seed choice against a brute force, the signed
// transform's fixed cases, boundaries, edge offsets, edge seeds and seeded edge distances.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>

#include "sdf/distance_transforms.h"

namespace sdf {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The nearest seed by squared centre distance; among equals the leftmost column, then the
// topmost row, which is what the column pass and the envelope's boundary rule choose.
SeedDistances brute_force(const Bytes& seeds, std::size_t w, std::size_t h) {
  SeedDistances out{std::vector<float>(w * h, float(w + h)), std::vector<std::uint32_t>(w * h, kNoSeed)};
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      std::tuple<long, std::size_t, std::size_t> best{-1, 0, 0};
      for (std::size_t sy = 0; sy < h; ++sy) {
        for (std::size_t sx = 0; sx < w; ++sx) {
          if (!seeds[sy * w + sx]) continue;
          const long dx = long(x) - long(sx), dy = long(y) - long(sy);
          const std::tuple<long, std::size_t, std::size_t> c{dx * dx + dy * dy, sx, sy};
          if (std::get<0>(best) < 0 || c < best) best = c;
        }
      }
      if (std::get<0>(best) < 0) continue;
      out.distance[y * w + x] = float(std::sqrt(double(std::get<0>(best))));
      out.nearest[y * w + x] = std::uint32_t(std::get<2>(best) * w + std::get<1>(best));
    }
  }
  return out;
}

TEST(EdtWithSeeds, EqualsTheBruteForceMinimumWithItsTieRules) {
  std::mt19937 rng(22);
  // Sparse masks make many equal distances; a few sizes are single rows or columns.
  for (int round = 0; round < 60; ++round) {
    const std::size_t w = round < 4 ? std::size_t(round % 2 ? 1 : 17) : 1 + rng() % 64;
    const std::size_t h = round < 4 ? std::size_t(round % 2 ? 23 : 1) : 1 + rng() % 64;
    const double density = std::array{0.0, 0.002, 0.02, 0.1, 0.5, 0.95}[round % 6];
    Bytes seeds(w * h);
    std::bernoulli_distribution coin(density);
    for (auto& s : seeds) s = coin(rng) ? 1 : 0;
    const SeedDistances got = edt_with_seeds(seeds, w, h);
    const SeedDistances want = brute_force(seeds, w, h);
    ASSERT_EQ(got.distance, want.distance) << w << "x" << h << " density " << density;
    ASSERT_EQ(got.nearest, want.nearest) << w << "x" << h << " density " << density;
  }
}

TEST(EdtWithSeeds, EqualSeedsGoToTheOneAboveAndTheOneOnTheLeft) {
  // One column: seeds on rows 0 and 2, the middle row takes row 0.
  EXPECT_EQ(edt_with_seeds(Bytes{1, 0, 1}, 1, 3).nearest, (std::vector<std::uint32_t>{0, 0, 2}));
  // One row: seeds in columns 0 and 2, the middle texel sits on the envelope boundary.
  EXPECT_EQ(edt_with_seeds(Bytes{1, 0, 1}, 3, 1).nearest, (std::vector<std::uint32_t>{0, 0, 2}));
  // Diagonal equals: (1, 1) is 1 from (1, 0), (0, 1), (2, 1) and (1, 2); the column pass keeps
  // (1, 0) over (1, 2), and the envelope the left column 0 over columns 1 and 2.
  const auto ring = edt_with_seeds(Bytes{0, 1, 0, 1, 0, 1, 0, 1, 0}, 3, 3);
  EXPECT_EQ(ring.nearest[4], 3u);
  EXPECT_EQ(ring.distance[4], 1.0f);
}

TEST(SignedEdt, FixedCases) {
  const float r2 = float(std::sqrt(2.0)) - 0.5f;
  struct Case {
    const char* name;
    Bytes mask;
    std::size_t w, h;
    std::vector<float> want;
  } cases[] = {
      {"all inside: W + H − 0.5", Bytes(6, 1), 3, 2, std::vector<float>(6, 4.5f)},
      {"all outside", Bytes(6, 0), 2, 3, std::vector<float>(6, -4.5f)},
      {"1×1 inside", Bytes{1}, 1, 1, {1.5f}},
      {"1×1 outside", Bytes{0}, 1, 1, {-1.5f}},
      {"one texel in 3×3",
       Bytes{0, 0, 0, 0, 1, 0, 0, 0, 0},
       3,
       3,
       {-r2, -0.5f, -r2, -0.5f, 0.5f, -0.5f, -r2, -0.5f, -r2}},
      {"half plane", Bytes{1, 1, 0, 0, 0}, 5, 1, {1.5f, 0.5f, -0.5f, -1.5f, -2.5f}},
  };
  for (const Case& c : cases) EXPECT_EQ(signed_edt(c.mask, c.w, c.h), c.want) << c.name;

  const SeedDistances none = edt_with_seeds(Bytes(12, 0), 4, 3);
  EXPECT_EQ(none.distance, std::vector<float>(12, 7.0f));
  EXPECT_EQ(none.nearest, std::vector<std::uint32_t>(12, kNoSeed));
}

TEST(BoundaryFlags, FourNeighboursOfTheOtherValueInsideTheGrid) {
  const Bytes mask{1, 1, 0, 0,  //
                   1, 1, 0, 0,  //
                   1, 0, 0, 0};
  EXPECT_EQ(boundary_flags(mask, 4, 3), (Bytes{0, 1, 1, 0,  //
                                               0, 1, 1, 0,  //
                                               1, 1, 0, 0}));
  EXPECT_EQ(boundary_flags(Bytes(4, 1), 2, 2), Bytes(4, 0));
}

TEST(FieldGradient, WeighsTheSidesAndClampsAtTheBorder) {
  // v = x + 10·y over 3 × 3: gx = (1 + k + 1)·2, gy = (1 + k + 1)·20 in the middle.
  std::vector<float> v(9);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) v[std::size_t(y * 3 + x)] = float(x + 10 * y);
  const float k = 1.4142135f;
  const Gradient mid = field_gradient(v, 3, 3, 1, 1);
  EXPECT_FLOAT_EQ(mid.gx, 2 * (2 + k));
  EXPECT_FLOAT_EQ(mid.gy, 20 * (2 + k));
  // At the corner the missing neighbours repeat the corner itself: half the step each way.
  const Gradient corner = field_gradient(v, 3, 3, 0, 0);
  EXPECT_FLOAT_EQ(corner.gx, 2 + k);
  EXPECT_FLOAT_EQ(corner.gy, 10 * (2 + k));
}

TEST(EdgeOffset, LinearOnTheAxesAndExactAtTheCornersOfADiagonalEdge) {
  const float half_diagonal = float(std::sqrt(0.5));
  struct Case {
    float gx, gy, a, want;
  } cases[] = {
      {0, 3, 0.2f, -0.3f},
      {-2, 0, 0.9f, 0.4f},
      {0, 0, 0.5f, 0.0f},
      {1, 1, 0, -half_diagonal},
      {-1, 1, 1, half_diagonal},
      {1, -1, 0.5f, 0.0f},
      // Direction (2, 1): a1 = 0.25; the middle branch is linear along the major axis.
      {2, 1, 0.4f, -0.1f * float(2 / std::sqrt(5.0))},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(edge_offset(c.gx, c.gy, c.a), c.want, 1e-6f) << c.gx << "," << c.gy << " a " << c.a;
  // A component that is not a number does not take the axis rule.
  EXPECT_TRUE(std::isnan(edge_offset(std::nanf(""), 1, 0.3f)));
}

TEST(CoverageSeeds, WholeTexelsMeetingTheOtherSideAndPartialTexels) {
  struct Case {
    const char* name;
    std::vector<float> coverage;
    float offset1, edge1, offset2, edge2;  // the records of the seeds, texels 1 and 2
  } cases[] = {
      // Coverage exactly t ± 0.5 is whole: the texels at the step are seeds half a texel from an
      // edge between them.
      {"step", {1, 1, 0, 0}, 0.5f, 1.5f, -0.5f, 1.5f},
      // Partial texels are the seeds, a whole texel next to a partial one is not. The gradient
      // runs along x (gy is rounding only): the offset is a − 0.5 with a = c − t + 0.5.
      {"ramp", {1, 0.75f, 0.4f, 0}, 0.25f, 1.25f, -0.1f, 1.9f},
  };
  for (const Case& c : cases) {
    const CoverageSeeds s = coverage_seeds(c.coverage, 4, 1, 0.5f);
    EXPECT_EQ(s.mask, (Bytes{1, 1, 0, 0})) << c.name;
    EXPECT_EQ(s.seeds.flags, (Bytes{0, 1, 1, 0})) << c.name;
    EXPECT_FLOAT_EQ(s.seeds.records[1].offset, c.offset1) << c.name;
    EXPECT_FLOAT_EQ(s.seeds.records[1].edge_x, c.edge1) << c.name;
    EXPECT_FLOAT_EQ(s.seeds.records[2].offset, c.offset2) << c.name;
    EXPECT_FLOAT_EQ(s.seeds.records[2].edge_x, c.edge2) << c.name;
    EXPECT_NEAR(s.seeds.records[1].edge_y, 0.0f, 1e-6f) << c.name;
  }
}

TEST(FieldSeeds, OffsetsComeFromTheFieldAndAWrongSignPutsTheEdgeOnTheTexel) {
  // Boundary texels of the mask; texel 1 reads inside but its value is negative, texel 2 is not
  // finite: both get offset 0 at their own centre. Texel 3 is clamped to −1.
  const std::vector<float> v{2, -0.3f, INFINITY, -4, -5};
  const Bytes mask{1, 1, 1, 0, 0};
  const EdgeSeeds seeds = field_seeds(v, mask, 5, 1);
  EXPECT_EQ(seeds.flags, (Bytes{0, 0, 1, 1, 0}));
  EXPECT_EQ(seeds.records[2].offset, 0.0f);
  EXPECT_EQ(seeds.records[2].edge_x, 2.0f);
  EXPECT_EQ(seeds.records[3].offset, -1.0f);
  const EdgeSeeds wrong = field_seeds(v, Bytes{0, 1, 0, 0, 0}, 5, 1);
  EXPECT_EQ(wrong.flags, (Bytes{1, 1, 1, 0, 0}));
  EXPECT_EQ(wrong.records[1].offset, 0.0f);
  EXPECT_EQ(wrong.records[1].edge_x, 1.0f);
  EXPECT_EQ(wrong.records[0].offset, 0.0f);  // outside with a positive value
}

TEST(SeededEdgeDistance, MeasuresToTheEdgePointsOfTheSeeds) {
  // A straight edge through a column a quarter covered: every texel is its distance to x = 2.75.
  std::vector<float> coverage;
  for (int y = 0; y < 4; ++y)
    for (float c : {1.0f, 1.0f, 1.0f, 0.25f, 0.0f, 0.0f, 0.0f}) coverage.push_back(c);
  const CoverageSeeds seeds = coverage_seeds(coverage, 7, 4, 0.5f);
  const auto d = seeded_edge_distance(seeds.mask, seeds.seeds.flags, seeds.seeds.records, 7, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_FLOAT_EQ(d[std::size_t(y * 7 + x)], 2.75f - float(x)) << x << "," << y;

  // Texel 2 is as near seed 0 as seed 4 by centre, but seed 4's edge point is nearer: the
  // neighbour sweep hands it over.
  std::vector<SeedRecord> records(5);
  records[0] = {0.9f, 0, 0.5f};
  records[4] = {3.0f, 0, -0.5f};
  const auto handed = seeded_edge_distance(Bytes{1, 1, 1, 0, 0}, Bytes{1, 0, 0, 0, 1}, records, 5, 1);
  EXPECT_EQ(handed, (std::vector<float>{0.5f, 1.0f - 0.9f, 1.0f, 0.0f, -0.5f}));

  EXPECT_EQ(seeded_edge_distance(Bytes{1, 0}, Bytes{0, 0}, std::vector<SeedRecord>(2), 2, 1),
            (std::vector<float>{3, -3}));
}

}  // namespace
}  // namespace sdf
