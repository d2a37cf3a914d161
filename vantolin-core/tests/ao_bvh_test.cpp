// Tests of the AO bake's bounding-volume hierarchy and its ray/triangle intersection.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <utility>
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
      for (std::uint32_t p : places)
        triangles.insert(std::uint32_t(std::find(positions, positions + 10, p) - positions));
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
        add(soup,
            {cx, cy, cz, cx + s * dx, cy + s * dy, cz + s * dz, cx + 2 * s * dx, cy + 2 * s * dy, cz + 2 * s * dz});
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

// The tree walk the wide traversal replaced, kept as the reference: sibling pairs tested in double
// precision, the nearer child first.
double binary_walk(const Bvh& bvh, const Soup& soup, const AoVec3& o, const AoVec3& d, double limit) {
  if (bvh.count.empty()) return limit;
  constexpr double kNoEntry = kInf;
  const double inv[3] = {1.0 / d[0], 1.0 / d[1], 1.0 / d[2]};
  double best = limit;
  std::vector<std::pair<std::uint32_t, double>> stack = {{0, -kNoEntry}};
  while (!stack.empty()) {
    const auto [node, entry] = stack.back();
    stack.pop_back();
    if (entry > best) continue;
    if (bvh.count[node] > 0) {
      for (std::uint32_t p = bvh.first[node]; p < bvh.first[node] + bvh.count[node]; ++p) {
        const double t = ray_triangle_hit(soup, bvh.order[p], o, d);
        if (t > 0 && t < best) best = t;
      }
      continue;
    }
    double in[2];
    for (int k = 0; k < 2; ++k) {
      const float* b = bvh.bounds.data() + 6 * std::size_t{bvh.first[node] + k};
      double tnear = -kNoEntry, tfar = kNoEntry;
      for (int a = 0; a < 3; ++a) {
        const double t0 = (b[a] - o[a]) * inv[a], t1 = (b[3 + a] - o[a]) * inv[a];
        const double lo = t0 < t1 ? t0 : t1, hi = t0 < t1 ? t1 : t0;
        tnear = lo > tnear ? lo : tnear;
        tfar = hi < tfar ? hi : tfar;
      }
      in[k] = tnear > tfar || tfar < 0 || tnear > best ? kNoEntry : tnear;
    }
    const bool left_first = in[0] <= in[1];
    const std::uint32_t a = bvh.first[node] + (left_first ? 0 : 1), b = bvh.first[node] + (left_first ? 1 : 0);
    if (in[left_first ? 1 : 0] != kNoEntry) stack.push_back({b, in[left_first ? 1 : 0]});
    if (in[left_first ? 0 : 1] != kNoEntry) stack.push_back({a, in[left_first ? 0 : 1]});
  }
  return best;
}

// A bumpy height field of 2 x side x side triangles with flat terraces: shared edges and corners,
// axis-aligned planes, at any scale and place.
Soup terrain(std::uint32_t side, float scale, float offset) {
  Soup soup;
  const auto h = [](std::uint32_t i, std::uint32_t j) {
    const double v = std::sin(0.7 * i) * std::cos(0.5 * j) + 0.3 * std::sin(2.3 * i + 1.1 * j);
    return v > 0.6 ? 0.6 : v;  // terraces
  };
  const auto at = [&](std::uint32_t i, std::uint32_t j) {
    return std::array<float, 3>{float(i) * scale + offset, float(h(i, j)) * scale + offset, float(j) * scale + offset};
  };
  for (std::uint32_t j = 0; j < side; ++j) {
    for (std::uint32_t i = 0; i < side; ++i) {
      const auto a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      add(soup, {a[0], a[1], a[2], d[0], d[1], d[2], c[0], c[1], c[2]});
      add(soup, {a[0], a[1], a[2], c[0], c[1], c[2], b[0], b[1], b[2]});
    }
  }
  return soup;
}

// Rays that meet the mesh where rounding matters most: exactly through its corners, along its
// edges and straight down onto corners (`on_features`); or as the bake casts them, from points on
// it (some exactly on the surface) out into the hemisphere. A quarter have their limit at their
// nearest hit, which must then not count.
std::vector<Ray> mesh_rays(std::mt19937& rng, const Soup& soup, std::size_t n, bool on_features) {
  std::uniform_real_distribution<double> unit(-1, 1), bary(0, 1);
  std::uniform_int_distribution<std::size_t> pick(0, soup.size() / 9 - 1);
  std::uniform_int_distribution<int> kind(0, 2);
  std::vector<Ray> rays;
  while (rays.size() < n) {
    const float* c = soup.data() + 9 * pick(rng);
    const AoVec3 c0 = {c[0], c[1], c[2]}, c1 = {c[3], c[4], c[5]}, c2 = {c[6], c[7], c[8]};
    const double size = std::fabs(c1[0] - c0[0]) + std::fabs(c1[2] - c0[2]) + std::fabs(c2[0] - c0[0]);
    Ray r{{c0[0] + size * 3 * unit(rng), c0[1] + size * 3 * unit(rng), c0[2] + size * 3 * unit(rng)}, {}, size * 20};
    const int k = kind(rng);
    if (on_features && k == 0) {  // through a corner
      r.direction = {c0[0] - r.origin[0], c0[1] - r.origin[1], c0[2] - r.origin[2]};
    } else if (on_features && k == 1) {  // along an edge, from a point on its line
      const double back = 2 * bary(rng);
      for (int a = 0; a < 3; ++a) r.origin[a] = c0[a] - back * (c1[a] - c0[a]), r.direction[a] = c1[a] - c0[a];
    } else if (on_features) {  // straight down or up onto a corner: zero components
      r.origin = {c0[0], c0[1] + (rng() % 2 ? size : -size), c0[2]};
      r.direction = {0, r.origin[1] > c0[1] ? -1.0 : 1.0, 0};
    } else {
      const double a = bary(rng), b = bary(rng) * (1 - a);
      for (int i = 0; i < 3; ++i) r.origin[i] = c0[i] + a * (c1[i] - c0[i]) + b * (c2[i] - c0[i]);
      if (k > 0) r.origin[1] += size * 1e-5;
      r.direction = {unit(rng), std::fabs(unit(rng)) + 0.01, unit(rng)};
    }
    if (r.direction == AoVec3{0, 0, 0}) continue;
    if (rng() % 4 == 0) {
      const double t = brute_force(soup, r.origin, r.direction, kInf);
      if (t < kInf) r.limit = t;
    }
    rays.push_back(r);
  }
  return rays;
}

TEST(Bvh, WideWalkAgreesWithTheBinaryWalkAndEveryTriangleTried) {
  struct Case {
    std::string name;
    Soup soup;
  };
  std::mt19937 rng(77);
  const Case cases[] = {
      {"terrain", terrain(40, 1, 0)},
      {"small terrain far from the origin", terrain(24, 0.001f, 250)},
      {"large terrain", terrain(24, 3000, -4000)},
      {"random triangles", random_soup(rng, 3000)},
      {"random triangles with a terrain",
       [&] {
         Soup s = random_soup(rng, 800);
         const Soup t = terrain(20, 0.5f, -5);
         s.insert(s.end(), t.begin(), t.end());
         return s;
       }()},
  };
  std::uint32_t stack[kBvhStackEntries];
  for (const Case& c : cases) {
    const Bvh bvh = Bvh::build(c.soup);
    ASSERT_FALSE(bvh.wide.empty()) << c.name;
    const std::vector<Ray> rays = mesh_rays(rng, c.soup, 15000, false);
    std::size_t wide = 0, hits = 0;
    for (std::size_t i = 0; i < rays.size(); ++i) {
      const Ray& r = rays[i];
      const double got = bvh.nearest_hit(c.soup, r.origin, r.direction, r.limit, stack);
      ASSERT_EQ(got, binary_walk(bvh, c.soup, r.origin, r.direction, r.limit)) << c.name << ", ray " << i;
      ASSERT_EQ(got, brute_force(c.soup, r.origin, r.direction, r.limit)) << c.name << ", ray " << i;
      wide += bvh.wide_path_fits(r.origin, r.direction, kBvhStackEntries);
      hits += got < r.limit;
    }
    // The rays take the wide path, and enough of them hit something to tell.
    EXPECT_GT(wide, rays.size() * 9 / 10) << c.name;
    EXPECT_GT(hits, rays.size() / 5) << c.name;

    // Exactly through a box's corner or along its edge (the random rays include axis rays along
    // the terrain's grid lines) the binary walk's double-precision slab test can reject the box
    // by a rounding and miss the hit; the wide walk's widened boxes cannot. So it agrees with
    // every triangle tried, and the binary walk at most misses hits.
    std::vector<Ray> edgy = mesh_rays(rng, c.soup, 5000, true);
    const std::vector<Ray> more = random_rays(rng, c.soup, 5000);
    edgy.insert(edgy.end(), more.begin(), more.end());
    for (std::size_t i = 0; i < edgy.size(); ++i) {
      const Ray& r = edgy[i];
      const double got = bvh.nearest_hit(c.soup, r.origin, r.direction, r.limit, stack);
      ASSERT_EQ(got, brute_force(c.soup, r.origin, r.direction, r.limit)) << c.name << ", edge ray " << i;
      const double binary = binary_walk(bvh, c.soup, r.origin, r.direction, r.limit);
      if (binary != got) ASSERT_GT(binary, got) << c.name << ", edge ray " << i;
    }
  }
}

TEST(Bvh, RaysFarOffOrOddTakeTheBinaryWalk) {
  const Soup soup = terrain(16, 1, 0);
  const Bvh bvh = Bvh::build(soup);
  std::uint32_t stack[kBvhStackEntries];
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string name;
    AoVec3 origin, direction;
    bool wide;
  };
  const Case cases[] = {
      {"over the terrain", {5.5, 3, 5.5}, {0, -1, 0}, true},
      {"from far away", {5.5, 1e6, 5.5}, {0, -1, 0}, false},
      {"a tiny direction component", {5.5, 3, 5.5}, {1e-25, -1, 0}, false},
      {"a huge direction", {5.5, 3, 5.5}, {0, -1e25, 0}, false},
      {"a direction that is not a number", {5.5, 3, 5.5}, {nan, -1, 0}, false},
      {"an origin at infinity", {5.5, kInf, 5.5}, {0, -1, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bvh.wide_path_fits(c.origin, c.direction, kBvhStackEntries), c.wide) << c.name;
    const double got = bvh.nearest_hit(soup, c.origin, c.direction, 1e7, stack);
    const double expected = brute_force(soup, c.origin, c.direction, 1e7);
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(got)) << c.name;
    } else {
      EXPECT_EQ(got, expected) << c.name;
    }
  }
  // A model too large for single-precision margins keeps to the binary walk.
  Soup huge = soup;
  huge[0] = 1e30f;
  EXPECT_TRUE(Bvh::build(huge).wide.empty());
}

}  // namespace
}  // namespace vantolin::core
