// Vertex-cache reordering: the same triangles with their corner order, a better cache
// figure, and lists that are no triangle lists over the vertices.
#include "vantolin-core/model/meshopt/vertex_cache.h"

#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <random>

namespace vantolin::core {
namespace {

using Triangle = std::array<std::uint32_t, 3>;

// Sorting makes two lists comparable whatever order their triangles come in. Corners are left as
// they are, so a rotated or flipped triangle counts as different, and duplicates still count. One
// or two trailing indices are dropped.
std::vector<Triangle> triangles(const std::vector<std::uint32_t>& indices) {
  std::vector<Triangle> out;
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) out.push_back({indices[i], indices[i + 1], indices[i + 2]});
  std::sort(out.begin(), out.end());
  return out;
}

TEST(MeshoptVertexCache, SmallListsAndListsThatAreNoTriangleLists) {
  struct Case {
    std::vector<std::uint32_t> indices;
    std::uint32_t vertex_count;
    std::vector<std::uint32_t> expected;
  };
  // With a vertex count of 0, index 2 names no vertex either, yet the result is zeros and not a
  // copy: that count is a case of its own.
  const Case cases[] = {
      {{}, 3, {}},
      {{}, 0, {}},
      {{2, 0, 1}, 3, {2, 0, 1}},
      {{2, 0, 1}, 0, {0, 0, 0}},
      {{0, 1, 2, 3}, 4, {0, 1, 2, 3}},              // not a multiple of 3: a copy
      {{0, 1, 2, 2, 1, 7}, 4, {0, 1, 2, 2, 1, 7}},  // 7 names no vertex: a copy
  };
  for (const Case& c : cases) EXPECT_EQ(optimize_vertex_cache(c.indices, c.vertex_count), c.expected);
}

TEST(MeshoptVertexCache, ShuffledGridKeepsItsTrianglesAndHitsTheCacheMore) {
  // 100,000 triangles of a 224×224-cell grid (first 100,000), shuffled.
  constexpr std::uint32_t kCells = 224, kSide = kCells + 1;
  std::vector<Triangle> list;
  // The full grid would have 224 · 224 · 2 = 100,352 triangles, so the cap ends the list 176 cells
  // early, in the last row.
  for (std::uint32_t y = 0; y < kCells && list.size() < 100000; ++y) {
    for (std::uint32_t x = 0; x < kCells && list.size() < 100000; ++x) {
      const std::uint32_t a = y * kSide + x, b = a + 1, c = a + kSide, d = c + 1;
      list.push_back({a, c, b});
      if (list.size() < 100000) list.push_back({b, c, d});
    }
  }
  // Whole triangles move and their corners stay in place. The standard does not fix the order
  // std::shuffle produces from a seed, so the checks below compare before with after instead of
  // expecting exact figures.
  std::shuffle(list.begin(), list.end(), std::mt19937(7));
  std::vector<std::uint32_t> indices;
  for (const Triangle& t : list) indices.insert(indices.end(), t.begin(), t.end());
  const std::uint32_t vertex_count = kSide * kSide;

  const std::vector<std::uint32_t> out = optimize_vertex_cache(indices, vertex_count);
  ASSERT_EQ(out.size(), indices.size());
  EXPECT_EQ(triangles(out), triangles(indices));
  const auto before = meshopt_analyzeVertexCache(indices.data(), indices.size(), vertex_count, 16, 0, 0);
  const auto after = meshopt_analyzeVertexCache(out.data(), out.size(), vertex_count, 16, 0, 0);
  EXPECT_LT(after.acmr, before.acmr);
  // acmr is the number of vertices transformed per triangle, 3 at worst. This bound rules out a
  // result that is only slightly better than the shuffled list.
  EXPECT_LT(after.acmr, 1.0f);
}

}  // namespace
}  // namespace vantolin::core
