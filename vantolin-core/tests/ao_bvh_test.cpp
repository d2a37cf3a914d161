// Tests of the AO bake's bounding-volume hierarchy and its ray/triangle intersection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "vantolin-core/image/ao/bvh.h"

namespace vantolin::core {
namespace {

using Soup = std::vector<float>;
constexpr double kInf = std::numeric_limits<double>::infinity();

void add(Soup& soup, std::initializer_list<float> corners) { soup.insert(soup.end(), corners); }

// A small triangle whose centroid is `c`.
void add_around(Soup& soup, float cx, float cy, float cz, float r = 0.25f) {
  add(soup, {cx - r, cy, cz, cx + r, cy, cz, cx, cy + r, cz + r});
}

std::set<std::uint32_t> leaf_triangles(const Bvh& bvh, std::uint32_t node) {
  std::set<std::uint32_t> out;
  for (std::uint32_t p = bvh.first[node]; p < bvh.first[node] + bvh.count[node]; ++p) out.insert(bvh.order[p]);
  return out;
}

// Every ray against every triangle, with the same intersection the tree uses in its leaves.
double brute_force(const Soup& soup, const AoVec3& o, const AoVec3& d, double limit) {
  double best = limit;
  for (std::uint32_t t = 0; t < soup.size() / 9; ++t) {
    const double hit = ray_triangle_hit(soup, t, o, d);
    if (hit > 0 && hit < best) best = hit;
  }
  return best;
}

TEST(Bvh, ShapeOfSmallTrees) {
  struct Case {
    std::string name;
    Soup soup;
    std::vector<std::uint32_t> counts;  // per node; 0 for an inner node
  };
  Soup four, five, same_centroid, partial;
  for (int i = 0; i < 4; ++i) add_around(four, float(i), 0, 0);
  for (int i = 0; i < 5; ++i) add_around(five, float(i), 0, 0);
  // Different triangles, one centroid (exactly: the corners are sums of quarters): no axis can
  // split them.
  for (int i = 0; i < 20; ++i) {
    const float r = 0.25f * float(i + 1);
    add(same_centroid, {1 - r, 2 - r, 3, 1 + r, 2 - r, 3 + r, 1, 2 + 2 * r, 3 - r});
  }
  partial = four;
  partial.insert(partial.end(), {9, 9, 9, 9, 9});
  const Case cases[] = {
      {"empty", {}, {}},
      {"one partial triangle", {1, 2, 3, 4, 5, 6, 7, 8}, {}},
      {"four make one leaf", four, {4}},
      {"five make a root with 2 and 3", five, {0, 2, 3}},
      {"equal centroids make one leaf", same_centroid, {20}},
      {"a trailing partial triangle is ignored", partial, {4}},
  };
  for (const Case& c : cases) {
    const Bvh bvh = Bvh::build(c.soup);
    EXPECT_EQ(bvh.count, c.counts) << c.name;
    EXPECT_EQ(bvh.node_count() * 6, bvh.bounds.size()) << c.name;
    std::vector<std::uint32_t> sorted = bvh.order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::uint32_t> all(c.soup.size() / 9);
    std::iota(all.begin(), all.end(), 0u);
    EXPECT_EQ(sorted, all) << c.name;
    // A tree over nothing misses every ray.
    if (bvh.node_count() == 0) {
      std::uint32_t stack[kBvhStackEntries];
      EXPECT_EQ(bvh.nearest_hit(c.soup, {0, 0, -5}, {0, 0, 1}, 7.5, stack), 7.5) << c.name;
    }
  }
  const Bvh five_tree = Bvh::build(five);
  EXPECT_EQ(five_tree.first[0], 1u);
  EXPECT_EQ(leaf_triangles(five_tree, 1), (std::set<std::uint32_t>{0, 1}));
  EXPECT_EQ(leaf_triangles(five_tree, 2), (std::set<std::uint32_t>{2, 3, 4}));
  // The root's box holds every corner: x from -0.25 to 4.25, y from 0 to 0.25, z from 0 to 0.25.
  EXPECT_EQ(std::vector<float>(five_tree.bounds.begin(), five_tree.bounds.begin() + 6),
            (std::vector<float>{-0.25f, 0, 0, 4.25f, 0.25f, 0.25f}));
}

TEST(Bvh, SplitsAtTheMedianOfTheWidestAxisRightChildFirst) {
  // Ten triangles at 0..9 along one axis (given shuffled), a little jitter on the others: the
  // right half of every split is taken apart before the left, so it gets the lower node indices.
  const std::uint32_t positions[10] = {7, 2, 9, 0, 5, 3, 8, 1, 6, 4};
  for (int axis = 0; axis < 3; ++axis) {
    Soup soup;
    for (int i = 0; i < 10; ++i) {
      float c[3] = {0.01f * float(i % 3), 0.02f * float(i % 2), 0.015f * float(i % 4)};
      c[axis] = float(positions[i]);
      add_around(soup, c[0], c[1], c[2], 0.1f);
    }
    const Bvh bvh = Bvh::build(soup);
    const auto at = [&](std::set<std::uint32_t> places) {
      std::set<std::uint32_t> triangles;
      for (std::uint32_t p : places) triangles.insert(std::uint32_t(std::find(positions, positions + 10, p) - positions));
      return triangles;
    };
    EXPECT_EQ(bvh.count, (std::vector<std::uint32_t>{0, 0, 0, 2, 3, 2, 3})) << axis;
    EXPECT_EQ(bvh.first, (std::vector<std::uint32_t>{1, 5, 3, 5, 7, 0, 2})) << axis;
    EXPECT_EQ(leaf_triangles(bvh, 3), at({5, 6})) << axis;
    EXPECT_EQ(leaf_triangles(bvh, 4), at({7, 8, 9})) << axis;
    EXPECT_EQ(leaf_triangles(bvh, 5), at({0, 1})) << axis;
    EXPECT_EQ(leaf_triangles(bvh, 6), at({2, 3, 4})) << axis;
  }
}

TEST(RayTriangle, MollerTrumbore) {
  // Corners (0,0,0), (2,0,0), (0,2,0): the plane z = 0.
  const Soup tri = {0, 0, 0, 2, 0, 0, 0, 2, 0};
  const Soup collinear = {0, 0, 0, 1, 1, 1, 3, 3, 3};
  struct Case {
    std::string name;
    const Soup* soup;
    AoVec3 origin, direction;
    double t;  // NaN: no hit
  };
  const double kMiss = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"front face", &tri, {0.5, 0.5, 3}, {0, 0, -1}, 3},
      {"back face", &tri, {0.5, 0.5, -2}, {0, 0, 1}, 2},
      {"t counts direction lengths", &tri, {0.5, 0.5, 3}, {0, 0, -2}, 1.5},
      {"a slanted ray", &tri, {0, 0, 4}, {0.25, 0.25, -1}, 4},
      {"on the edge u = 0", &tri, {0, 1, 1}, {0, 0, -1}, 1},
      {"on the edge u + v = 1", &tri, {1, 1, 1}, {0, 0, -1}, 1},
      {"at a corner", &tri, {2, 0, 1}, {0, 0, -1}, 1},
      {"just outside", &tri, {1.001, 1, 1}, {0, 0, -1}, kMiss},
      {"behind the origin", &tri, {0.5, 0.5, 3}, {0, 0, 1}, -3},
      {"starting on the plane", &tri, {0.5, 0.5, 0}, {0, 0, 1}, 0},
      {"parallel to the plane", &tri, {0.5, 0.5, 1}, {1, 0, 0}, kMiss},
      {"parallel, in the plane", &tri, {-1, 0.5, 0}, {1, 0, 0}, kMiss},
      {"collinear corners", &collinear, {0, 2, 0}, {1, -1, 0.5}, kMiss},
  };
  for (const Case& c : cases) {
    const double t = ray_triangle_hit(*c.soup, 0, c.origin, c.direction);
    if (std::isnan(c.t)) {
      EXPECT_TRUE(std::isnan(t)) << c.name << ": " << t;
    } else {
      EXPECT_DOUBLE_EQ(t, c.t) << c.name;
    }
  }
}

TEST(Bvh, NearestHitCountsOnlyBetweenZeroAndTheLimit) {
  // Two squares facing each other at z = 0 and z = 2, and one at z = 5 further on.
  Soup soup;
  for (const float z : {0.0f, 2.0f, 5.0f}) {
    add(soup, {-1, -1, z, 1, -1, z, 1, 1, z});
    add(soup, {-1, -1, z, 1, 1, z, -1, 1, z});
  }
  const Bvh bvh = Bvh::build(soup);
  std::uint32_t stack[kBvhStackEntries];
  struct Case {
    std::string name;
    AoVec3 origin, direction;
    double limit, t;
  };
  const Case cases[] = {
      {"starting on a square does not hit it", {0.25, 0.5, 0}, {0, 0, 1}, 10, 2},
      {"starting on a square, away from everything", {0.25, 0.5, 0}, {0, 0, -1}, 10, 10},
      {"the nearest of several", {0.25, 0.5, -1}, {0, 0, 1}, 10, 1},
      {"a hit at the limit gives the limit", {0.25, 0.5, 0}, {0, 0, 1}, 2, 2},
      {"a hit beyond the limit", {0.25, 0.5, 0}, {0, 0, 1}, 1.5, 1.5},
      {"between two squares, backwards", {0.25, 0.5, 4}, {0, 0, -1}, 10, 2},
      {"parallel to every square", {-3, 0.5, 1}, {1, 0, 0}, 10, 10},
      {"in the plane of one square", {-3, 0.5, 2}, {1, 0, 0}, 10, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bvh.nearest_hit(soup, c.origin, c.direction, c.limit, stack), c.t) << c.name;
  }
}

// Random triangles of every size, some collinear, some in axis planes, some repeated.
Soup random_soup(std::mt19937& rng, std::size_t n) {
  std::uniform_real_distribution<float> pos(-10, 10), size(0.01f, 4), unit(-1, 1);
  std::uniform_int_distribution<int> kind(0, 9);
  Soup soup;
  for (std::size_t i = 0; i < n; ++i) {
    const float cx = pos(rng), cy = pos(rng), cz = pos(rng), s = size(rng);
    switch (kind(rng)) {
      case 0: {  // collinear corners
        const float dx = unit(rng), dy = unit(rng), dz = unit(rng);
        add(soup, {cx, cy, cz, cx + s * dx, cy + s * dy, cz + s * dz, cx + 2 * s * dx, cy + 2 * s * dy, cz + 2 * s * dz});
        break;
      }
      case 1:  // flat in z, at a whole coordinate so axis rays can lie in it
        add(soup, {cx, cy, std::round(cz), cx + s, cy, std::round(cz), cx, cy + s, std::round(cz)});
        break;
      case 2:  // a copy of the previous triangle
        if (soup.size() >= 9) {
          soup.insert(soup.end(), soup.end() - 9, soup.end());
          break;
        }
        [[fallthrough]];
      default:
        add(soup, {cx + s * unit(rng), cy + s * unit(rng), cz + s * unit(rng), cx + s * unit(rng), cy + s * unit(rng),
                   cz + s * unit(rng), cx + s * unit(rng), cy + s * unit(rng), cz + s * unit(rng)});
    }
  }
  return soup;
}

struct Ray {
  AoVec3 origin, direction;
  double limit;
};

std::vector<Ray> random_rays(std::mt19937& rng, const Soup& soup, std::size_t n) {
  std::uniform_real_distribution<double> pos(-12, 12), unit(-1, 1), limit(0.5, 30), bary(0, 1);
  std::uniform_int_distribution<int> kind(0, 5);
  const std::size_t triangles = soup.size() / 9;
  std::uniform_int_distribution<std::size_t> pick(0, triangles ? triangles - 1 : 0);
  std::vector<Ray> rays;
  while (rays.size() < n) {
    Ray r{{pos(rng), pos(rng), pos(rng)}, {unit(rng), unit(rng), unit(rng)}, limit(rng)};
    const int k = kind(rng);
    if (k == 1) {  // along an axis, from a whole coordinate: parallel to and inside the flat ones
      r.direction = {0, 0, 0};
      r.direction[rng() % 3] = rng() % 2 ? 1.0 : -1.0;
      r.origin[2] = std::round(r.origin[2]);
    } else if (k == 2 && triangles) {  // from a triangle's corner: t = 0 there
      const float* c = soup.data() + 9 * pick(rng);
      r.origin = {c[0], c[1], c[2]};
    } else if (k >= 3 && triangles) {  // at a triangle, with the limit sometimes exactly at its hit
      const float* c = soup.data() + 9 * pick(rng);
      const double a = bary(rng), b = bary(rng) * (1 - a);
      const AoVec3 target = {c[0] + a * (c[3] - c[0]) + b * (c[6] - c[0]), c[1] + a * (c[4] - c[1]) + b * (c[7] - c[1]),
                             c[2] + a * (c[5] - c[2]) + b * (c[8] - c[2])};
      r.direction = {target[0] - r.origin[0], target[1] - r.origin[1], target[2] - r.origin[2]};
      if (k == 4) r.limit = ray_triangle_hit(soup, std::uint32_t((c - soup.data()) / 9), r.origin, r.direction);
      if (!(r.limit > 0)) r.limit = 2;
    }
    if (r.direction == AoVec3{0, 0, 0}) continue;
    rays.push_back(r);
  }
  return rays;
}

TEST(Bvh, NearestHitEqualsEveryTriangleTried) {
  std::mt19937 rng(27);
  const std::size_t sizes[] = {1, 4, 5, 6, 37, 300, 2000};
  const std::size_t rays_per_soup[] = {2000, 3000, 3000, 3000, 14000, 30000, 45000};  // 100,000 rays in all
  std::uint64_t hits = 0, rays = 0;
  std::uint32_t stack[kBvhStackEntries];
  for (std::size_t s = 0; s < std::size(sizes); ++s) {
    const Soup soup = random_soup(rng, sizes[s]);
    const Bvh bvh = Bvh::build(soup);
    for (const Ray& r : random_rays(rng, soup, rays_per_soup[s])) {
      const double expected = brute_force(soup, r.origin, r.direction, r.limit);
      const double got = bvh.nearest_hit(soup, r.origin, r.direction, r.limit, stack);
      ASSERT_EQ(got, expected) << sizes[s] << " triangles, ray " << rays << " from (" << r.origin[0] << ", "
                               << r.origin[1] << ", " << r.origin[2] << ")";
      hits += expected < r.limit;
      ++rays;
    }
  }
  EXPECT_EQ(rays, 100000u);
  // The rays must test something: a good share of them hit.
  EXPECT_GT(hits, rays / 5);
}

TEST(Bvh, AStackTooSmallForTheTreeStillFindsTheNearestHit) {
  std::mt19937 rng(5);
  const Soup soup = random_soup(rng, 500);
  const Bvh bvh = Bvh::build(soup);
  std::vector<std::uint32_t> stack(kBvhStackEntries, 0xDEADBEEF);
  for (const std::size_t size : {0u, 1u, 2u, 3u, 5u}) {
    for (const Ray& r : random_rays(rng, soup, 500)) {
      const double expected = brute_force(soup, r.origin, r.direction, r.limit);
      ASSERT_EQ(bvh.nearest_hit(soup, r.origin, r.direction, r.limit, std::span(stack).first(size)), expected)
          << "stack of " << size;
    }
    // Nothing past the given entries was written.
    for (std::size_t i = size; i < stack.size(); ++i) ASSERT_EQ(stack[i], 0xDEADBEEF) << size;
  }
}

TEST(Bvh, NaNCornersNeitherBreakTheTreeNorHit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::mt19937 rng(11);
  Soup soup = random_soup(rng, 200);
  // Every fifth triangle loses one or all of its corners.
  for (std::size_t t = 0; t < 200; t += 5) {
    for (std::size_t k = 0; k < (t % 10 == 0 ? 9 : 3); ++k) soup[9 * t + k] = nan;
  }
  const Bvh bvh = Bvh::build(soup);
  std::uint32_t stack[kBvhStackEntries];
  for (const Ray& r : random_rays(rng, soup, 3000)) {
    ASSERT_EQ(bvh.nearest_hit(soup, r.origin, r.direction, r.limit, stack),
              brute_force(soup, r.origin, r.direction, r.limit));
  }
}

}  // namespace
}  // namespace vantolin::core
