#include "vantolin-core/model/qesh/uv.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace vantolin::core {
namespace {

// Faces of `sizes` corners each, in order, all material 0 unless given.
UvMap map_of(std::vector<float> uvs, const std::vector<std::uint32_t>& sizes,
             std::vector<std::uint16_t> materials = {}) {
  std::vector<std::uint32_t> offsets = {0};
  for (std::uint32_t n : sizes) offsets.push_back(offsets.back() + n);
  if (materials.empty()) materials.assign(sizes.size(), 0);
  return build_uv_map(std::move(uvs), std::move(offsets), std::move(materials));
}

TEST(UvMap, CornersWeldWhenTheirBitsAgreeOnceZeroAndNanAreCanonical) {
  const float nan_a = std::numeric_limits<float>::quiet_NaN();
  const float nan_b = std::bit_cast<float>(0xFFC00123u);
  const float next = std::nextafter(0.5f, 1.0f);
  const UvMap map = map_of({0.5f, -0.0f, 0.5f, 0.0f, nan_a, 1, nan_b, 1, next, 0, 0.5f, 0}, {3, 3});
  EXPECT_EQ(map.corner_count, 6u);
  EXPECT_EQ(map.vertex_count, 3u);
  EXPECT_EQ(map.corner_vertex, (std::vector<std::uint32_t>{0, 0, 1, 1, 2, 0}));
  // A vertex keeps its first corner's own value, the sign of zero included.
  EXPECT_TRUE(std::signbit(map.vertex_uvs[1]));
  EXPECT_EQ(map.vertex_corner_offsets, (std::vector<std::uint32_t>{0, 3, 5, 6}));
  EXPECT_EQ(map.vertex_corners, (std::vector<std::uint32_t>{0, 1, 5, 2, 3, 4}));
  // The corner array is the caller's, unchanged.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(map.corner_uvs[6]), 0xFFC00123u);
  // NaN is left out of the bounds.
  EXPECT_EQ(map.uv_min, (std::array<double, 2>{0.5, 0}));
  EXPECT_EQ(map.uv_max, (std::array<double, 2>{next, 1}));
}

TEST(UvMap, EdgesAndIslandsFollowTheFaceSides) {
  struct Case {
    const char* what;
    std::vector<float> uvs;
    std::vector<std::uint32_t> sizes;
    std::uint64_t vertices, edges, islands;
    std::vector<std::uint16_t> edge_faces;
  };
  const Case cases[] = {
      {"one triangle on one UV", {1, 1, 1, 1, 1, 1}, {3}, 1, 0, 1, {}},
      {"two triangles sharing one vertex", {0, 0, 1, 0, 0, 1, 0, 0, 2, 2, 3, 2}, {3, 3}, 5, 6, 1, {1, 1, 1, 1, 1, 1}},
      {"two triangles sharing an edge", {0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1}, {3, 3}, 4, 5, 1, {1, 2, 1, 1, 1}},
      {"a quad has no diagonal", {0, 0, 1, 0, 1, 1, 0, 1}, {4}, 4, 4, 1, {1, 1, 1, 1}},
      {"two apart, and a face with no corners",
       {0, 0, 1, 0, 0, 1, 5, 5, 6, 5, 5, 6},
       {3, 0, 3},
       6,
       6,
       2,
       {1, 1, 1, 1, 1, 1}},
      {"nothing", {}, {}, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    const UvMap map = map_of(c.uvs, c.sizes);
    EXPECT_EQ(map.vertex_count, c.vertices) << c.what;
    EXPECT_EQ(map.edge_count, c.edges) << c.what;
    EXPECT_EQ(map.island_count, c.islands) << c.what;
    EXPECT_EQ(map.edge_faces, c.edge_faces) << c.what;
    EXPECT_EQ(map.edges.size(), 2 * c.edges) << c.what;
  }
  const UvMap empty = map_of({}, {});
  EXPECT_EQ(empty.material_count, 1u);
  EXPECT_EQ(empty.uv_min, (std::array<double, 2>{0, 0}));
  EXPECT_EQ(empty.uv_max, (std::array<double, 2>{1, 1}));
  EXPECT_EQ(empty.vertex_corner_offsets, (std::vector<std::uint32_t>{0}));
}

TEST(UvMap, EdgeListsIslandNumbersAndMaterialsInBuildOrder) {
  // Face 0 (material 2): vertices 0 1 2. Face 1 (material 5): vertex 3 alone with 4 and 5,
  // sharing nothing. Face 2 (material 1): vertices 2, 1 and 6: edge (1, 2) again.
  // An odd last value is no corner.
  const UvMap map = map_of({0, 0, 1, 0, 0, 1, 9, 9, 8, 9, 9, 8, 0, 1, 1, 0, 3, 3, 7}, {3, 3, 3}, {2, 5, 1});
  EXPECT_EQ(map.corner_count, 9u);
  EXPECT_EQ(map.edges, (std::vector<std::uint32_t>{0, 1, 1, 2, 0, 2, 3, 4, 4, 5, 3, 5, 1, 6, 2, 6}));
  EXPECT_EQ(map.edge_material, (std::vector<std::uint16_t>{2, 2, 2, 5, 5, 5, 1, 1}));
  EXPECT_EQ(map.edge_faces, (std::vector<std::uint16_t>{1, 2, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(map.vertex_island, (std::vector<std::uint32_t>{0, 0, 0, 1, 1, 1, 0}));
  EXPECT_EQ(map.material_count, 6u);
  EXPECT_EQ(map.face_material, (std::vector<std::uint16_t>{2, 5, 1}));
  EXPECT_EQ(map.uv_max, (std::array<double, 2>{9, 9}));

  // A vertex no side touches is an island of its own; islands count from the lowest id.
  const UvMap apart = build_uv_map({5, 5, 0, 0, 1, 0, 0, 1}, {1, 4}, {0});
  EXPECT_EQ(apart.vertex_island, (std::vector<std::uint32_t>{0, 1, 1, 1}));
  EXPECT_EQ(apart.island_count, 2u);
}

TEST(UvMap, FacesOnOneEdgeSaturate) {
  // Two-corner faces over the same pair: two sides each.
  std::vector<float> uvs;
  const std::uint32_t faces = 40000;
  for (std::uint32_t f = 0; f < faces; ++f) uvs.insert(uvs.end(), {0, 0, 1, 1});
  const UvMap map = map_of(uvs, std::vector<std::uint32_t>(faces, 2));
  ASSERT_EQ(map.edge_count, 1u);
  EXPECT_EQ(map.edge_faces[0], 65535);
}

}  // namespace
}  // namespace vantolin::core
