#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "vantolin-ui/view3d/clusters.h"

namespace vantolin::ui {
namespace {

using Triangle = std::array<std::uint32_t, 3>;

// A flat grid of wide × deep squares over 0..wide in x and 0..deep in z, in rows; the second
// half of the rows has material 1.
DrawMesh grid_mesh(std::uint32_t wide, std::uint32_t deep) {
  DrawMesh m;
  const std::uint32_t side = wide + 1;
  for (std::uint32_t z = 0; z <= deep; ++z)
    for (std::uint32_t x = 0; x < side; ++x) m.positions.insert(m.positions.end(), {float(x), 0.0f, float(z)});
  for (std::uint32_t z = 0; z < deep; ++z)
    for (std::uint32_t x = 0; x < wide; ++x) {
      const std::uint32_t a = z * side + x, b = a + 1, c = a + side, d = c + 1;
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
      const std::uint16_t material = z < deep / 2 ? 0 : 1;
      m.triangle_materials.insert(m.triangle_materials.end(), {material, material});
    }
  return m;
}

std::vector<Triangle> triangles_of(const std::vector<std::uint32_t>& indices, std::size_t from, std::size_t to) {
  std::vector<Triangle> out;
  for (std::size_t t = from; t < to; ++t) out.push_back({indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]});
  return out;
}

TEST(MeshClusters, EachRunKeepsItsTrianglesInCompactClustersThatTileIt) {
  const DrawMesh mesh = grid_mesh(200, 24);  // 9,600 triangles in two runs
  const std::vector<MeshRun> runs = mesh_runs(mesh);
  ASSERT_EQ(runs.size(), 2u);
  const ClusteredIndices c = cluster_mesh(mesh, runs);
  ASSERT_EQ(c.indices.size(), mesh.indices.size());
  std::uint32_t next = 0;
  for (const MeshRun& run : runs) {
    // The same triangles, each with its corners in their own order, inside the run's range.
    const std::size_t from = run.first_triangle, to = from + run.triangle_count;
    auto before = triangles_of(mesh.indices, from, to), after = triangles_of(c.indices, from, to);
    EXPECT_NE(before, after) << "a run in rows was left in rows";
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
  }
  for (const MeshCluster& cluster : c.clusters) {
    // Clusters follow one another and none crosses the end of a run.
    ASSERT_EQ(cluster.first_index, next);
    next += cluster.index_count;
    ASSERT_LE(cluster.index_count, 3 * kClusterTriangles);
    if (cluster.first_index < 3 * runs[1].first_triangle) EXPECT_LE(next, 3 * runs[1].first_triangle);
    // Its box holds its corners, and is a patch, not a strip across the grid's 200 columns: the
    // rows of a run are shallow, so Morton order walks them in narrow blocks, left to right.
    EXPECT_LE(cluster.high[0] - cluster.low[0], 64.0f) << cluster.first_index;
    for (std::uint32_t i = cluster.first_index; i < next; ++i) {
      const float* p = &mesh.positions[3 * std::size_t{c.indices[i]}];
      for (int a = 0; a < 3; ++a) {
        ASSERT_GE(p[a], cluster.low[a]);
        ASSERT_LE(p[a], cluster.high[a]);
      }
    }
  }
  EXPECT_EQ(next, mesh.indices.size());
}

TEST(MeshClusters, SmallMeshesAndBadIndicesKeepTheirOrder) {
  const DrawMesh small = grid_mesh(40, 40);  // 3,200 triangles
  EXPECT_TRUE(cluster_mesh(small, mesh_runs(small)).clusters.empty());
  DrawMesh bad = grid_mesh(64, 64);
  bad.indices[700] = static_cast<std::uint32_t>(bad.positions.size() / 3);
  const ClusteredIndices c = cluster_mesh(bad, mesh_runs(bad));
  EXPECT_TRUE(c.clusters.empty());
  EXPECT_TRUE(c.indices.empty());
  // NaN and infinite positions are clustered without a crash.
  DrawMesh odd = grid_mesh(64, 64);
  odd.positions[30] = std::numeric_limits<float>::quiet_NaN();
  odd.positions[31] = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(cluster_mesh(odd, mesh_runs(odd)).clusters.empty());
}

// Looking down −Z from the origin: 90° vertically, square.
Mat4f perspective() {
  Mat4f p{};
  p[0] = 1;
  p[5] = 1;
  p[10] = -1;
  p[11] = -1;
  p[14] = -0.1f;
  return p;
}

TEST(MeshClusters, ABoxIsLeftOutOnlyWhenItLandsWhollyOutsideTheWindow) {
  const Mat4f clip = perspective();
  ClipWindow right_half;
  right_half.x_low = 0;
  struct Case {
    const char* name;
    std::array<float, 3> low, high;
    bool seen;
  };
  const Case cases[] = {
      {"ahead, across the middle", {-1, -1, -6}, {1, 1, -5}, true},
      {"left of the window", {-4, -1, -6}, {-1, 1, -5}, false},
      {"touching it from the left", {-4, -1, -6}, {0.1f, 1, -5}, true},
      {"right of the picture", {7, -1, -6}, {9, 1, -5}, false},
      {"above the picture", {0, 7, -6}, {1, 9, -5}, false},
      {"behind the eye", {0, 0, 1}, {1, 1, 2}, false},
      {"through the eye's plane", {-9, -1, -6}, {-8, 1, 2}, true},
      {"not a number", {std::nanf(""), 0, -6}, {1, 1, -5}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(box_may_be_seen(c.low.data(), c.high.data(), clip.data(), right_half), c.seen) << c.name;
  // A model matrix that moves the box in front of the window.
  Mat4f model_view{};
  model_view[0] = model_view[5] = model_view[10] = model_view[15] = 1;
  model_view[12] = 5;
  const Mat4f moved = clip_from_model(clip, model_view);
  const float low[3] = {-4, -1, -6}, high[3] = {-1, 1, -5};
  EXPECT_TRUE(box_may_be_seen(low, high, moved.data(), right_half));
}

TEST(MeshClusters, SeenRangesJoinNeighboursAndFallBackToTheWholeRange) {
  const Mat4f clip = perspective();
  const auto cluster = [](std::uint32_t first, float x) {
    MeshCluster c;
    c.first_index = first;
    c.index_count = 30;
    c.low[0] = x, c.low[1] = -1, c.low[2] = -6;
    c.high[0] = x + 0.5f, c.high[1] = 1, c.high[2] = -5;
    return c;
  };
  // Seen, seen, outside, seen, outside.
  const std::vector<MeshCluster> clusters = {cluster(0, 0), cluster(30, 1), cluster(60, 20), cluster(90, 2),
                                             cluster(120, -30)};
  std::vector<IndexRange> out;
  seen_ranges(clusters, 0, 150, clip.data(), {}, out);
  EXPECT_EQ(out, (std::vector<IndexRange>{{0, 60}, {90, 30}}));
  seen_ranges(clusters, 60, 60, clip.data(), {}, out);
  EXPECT_EQ(out, (std::vector<IndexRange>{{90, 30}}));
  // Ranges the clusters do not tile are drawn whole.
  for (const IndexRange r : {IndexRange{0, 45}, IndexRange{15, 45}, IndexRange{120, 60}, IndexRange{150, 30}}) {
    seen_ranges(clusters, r.first, r.count, clip.data(), {}, out);
    EXPECT_EQ(out, std::vector<IndexRange>{r}) << r.first << "+" << r.count;
  }
  seen_ranges(clusters, 0, 0, clip.data(), {}, out);
  EXPECT_TRUE(out.empty());
}

TEST(MeshClusters, TheClipWindowOfASideHasTwoPixelsOfMargin) {
  const ClipWindow w = clip_window(50, 50, 100, 40);
  EXPECT_FLOAT_EQ(w.x_low, -0.04f);
  EXPECT_FLOAT_EQ(w.x_high, 1.04f);
  EXPECT_FLOAT_EQ(w.y_low, -1.1f);
  EXPECT_FLOAT_EQ(w.y_high, 1.1f);
}

}  // namespace
}  // namespace vantolin::ui
