// Snapping UV vertices to texels, constraining drags, and the selection helpers.
#include "vantolin-core/model/qesh/uv_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantolin::core {
namespace {

// Checks UV vertex edits, drag limits and selection queries on small hand-built maps. build_uv_map
// welds corners with equal UVs into one vertex, so edits go by vertex id and must reach both the
// vertex array and the corner array. Table cases print their label or input when they fail. Ranges
// are tried with two limits, UV_LIMIT and the largest float.
constexpr double kF32Max = std::numeric_limits<float>::max();

// One vertex per triangle corner; the last vertex no face touches.
UvMap map_of_points(std::vector<float> uvs) {
  // Only whole triangles get a face: 3 points give offsets {0, 3}, and a fourth point would leave
  // them the same and belong to no face.
  const auto n = static_cast<std::uint32_t>(uvs.size() / 2);
  const std::uint32_t faced = n - n % 3;
  std::vector<std::uint32_t> offsets = {0};
  for (std::uint32_t f = 3; f <= faced; f += 3) offsets.push_back(f);
  return build_uv_map(std::move(uvs), std::move(offsets), std::vector<std::uint16_t>(offsets.size() - 1, 0));
}

// In texels of the 256 wide texture, u = 0.501953125 is 128.5 and goes up to corner 129, while u =
// 0.5 is 128, whose texel has its centre at 128.5. The result is held within the limit, so 9
// becomes 7.999755859375 under UV_LIMIT but stays 9 under the largest float.
TEST(SnapToTexels, CornersCentresAndTheRange) {
  struct Case {
    const char* what;
    SnapMode mode;
    float u;
    float v;
    double limit;
    float expected;
    std::uint64_t counted;
  };
  const Case cases[] = {
      {"corner, half up", SnapMode::Corner, 0.501953125f, 0.25f, UV_LIMIT, 129.0f / 256, 1},
      {"corner, to -0", SnapMode::Corner, -0.001953125f, 0.25f, UV_LIMIT, -0.0f, 1},
      {"corner, on the lattice", SnapMode::Corner, 0.25f, 0.25f, UV_LIMIT, 0.25f, 0},
      {"centre", SnapMode::Centre, 0.5f, 128.5f / 256, UV_LIMIT, 128.5f / 256, 1},
      {"centre, on a centre", SnapMode::Centre, 128.5f / 256, 128.5f / 256, UV_LIMIT, 128.5f / 256, 0},
      {"clamped", SnapMode::Corner, 9.0f, 0.25f, UV_LIMIT, 7.999755859375f, 1},
      {"clamped below", SnapMode::Corner, -20.0f, 0.25f, UV_LIMIT, -7.999755859375f, 1},
      {"a glTF range", SnapMode::Corner, 9.0f, 0.25f, kF32Max, 9.0f, 0},
      {"free", SnapMode::Free, 0.501953125f, 0.3f, UV_LIMIT, 0.501953125f, 0},
  };
  for (const Case& c : cases) {
    // The other two points only complete the triangle. They differ from the case's point, so it is
    // not welded to them and stays vertex 0.
    UvMap map = map_of_points({c.u, c.v, 0, 0, 0, 1});
    const std::uint64_t ids[] = {0};
    EXPECT_EQ(snap_to_texels(map, ids, c.mode, std::array<double, 2>{256, 256}, c.limit), c.counted) << c.what;
    EXPECT_EQ(map.vertex_uvs[0], c.expected) << c.what;
    // -0.0f equals 0.0f in the check above, so the sign of zero needs its own.
    EXPECT_EQ(std::signbit(map.vertex_uvs[0]), std::signbit(c.expected)) << c.what;
    EXPECT_EQ(map.corner_uvs[0], c.expected) << c.what;
  }

  UvMap map = map_of_points({0.3f, 0.7f, 0.1f, 0.1f, 0, 1});
  // Vertex 0 is listed twice but counts once, hence 2 below and not 3. Without a texture size
  // there are no texels to snap to and nothing moves.
  const std::uint64_t twice[] = {0, 1, 0};
  EXPECT_EQ(snap_to_texels(map, twice, SnapMode::Centre, std::nullopt), 0u);
  EXPECT_EQ(snap_to_texels(map, twice, SnapMode::Centre, std::array<double, 2>{10, 10}), 2u);
  EXPECT_EQ(map.vertex_uvs[0], 0.35f);
  EXPECT_EQ(map.vertex_uvs[1], 0.65f);  // 0.7f is just below 7 texels
  // Again: nothing moves, also on a texture whose texel size is no power of two.
  EXPECT_EQ(snap_to_texels(map, twice, SnapMode::Centre, std::array<double, 2>{10, 10}), 0u);
}

// The first two corners weld into vertex 0, so one write changes four corner floats but only two
// vertex floats.
TEST(SetVertexUv, WritesTheVertexAndEveryCorner) {
  UvMap map = build_uv_map({0.5f, 0.5f, 0.5f, 0.5f, 1, 0}, {0, 3}, {0});
  map.set_vertex_uv(0, 0.1, 0.2);
  EXPECT_EQ(map.corner_uvs, (std::vector<float>{0.1f, 0.2f, 0.1f, 0.2f, 1, 0}));
  EXPECT_EQ(map.vertex_uvs, (std::vector<float>{0.1f, 0.2f, 1, 0}));
}

TEST(ConstrainDragOffset, RoundsSnapsLocksAndKeepsTheBoxInRange) {
  const std::array<double, 2> size{256, 128};
  struct Case {
    const char* what;
    DragConstraint drag;
    double limit;
    std::array<double, 2> expected;
  };
  // Both edges of the box must stay in range, so u can drop to -UV_LIMIT - 0.25 and v can rise to
  // UV_LIMIT - 0.5. A box from -9 to 9 cannot fit; its lower edge then wins, giving about 1.0002.
  const UvBounds box{0.25, 0.25, 0.5, 0.5};
  const Case cases[] = {
      {"raw",
       {std::nullopt, std::nullopt, {0, 0}, {0.001, -0.002}, true, SnapMode::Corner, DragAxes::Both},
       UV_LIMIT,
       {0.001, -0.002}},
      {"whole texels, 0.3 texels",
       {size, std::nullopt, {0, 0}, {0.3 / 256, 0.3 / 128}, true, SnapMode::Free, DragAxes::Both},
       UV_LIMIT,
       {0, 0}},
      {"whole texels, 2.5 texels",
       {size, std::nullopt, {0, 0}, {2.5 / 256, -2.5 / 128}, true, SnapMode::Centre, DragAxes::Both},
       UV_LIMIT,
       {3.0 / 256, -2.0 / 128}},
      {"corner snap of the anchor",
       {size, std::nullopt, {1.2 / 256, 0}, {3.0 / 256, 0.7 / 128}, false, SnapMode::Corner, DragAxes::Both},
       UV_LIMIT,
       {4.0 / 256 - 1.2 / 256, 1.0 / 128}},
      {"centre snap",
       {size, std::nullopt, {0, 0}, {3.2 / 256, 0}, false, SnapMode::Centre, DragAxes::Both},
       UV_LIMIT,
       {3.5 / 256, 0.5 / 128}},
      {"u only",
       {size, std::nullopt, {0, 0}, {0.25, 0.25}, false, SnapMode::Free, DragAxes::UOnly},
       UV_LIMIT,
       {0.25, 0}},
      {"v only",
       {size, std::nullopt, {0, 0}, {0.25, 0.25}, false, SnapMode::Free, DragAxes::VOnly},
       UV_LIMIT,
       {0, 0.25}},
      {"at the right limit",
       {std::nullopt, UvBounds{7, 0, UV_LIMIT, 1}, {0, 0}, {0.5, -0.5}, false, SnapMode::Free, DragAxes::Both},
       UV_LIMIT,
       {0, -0.5}},
      {"past the left limit",
       {std::nullopt, box, {0, 0}, {-9, 9}, false, SnapMode::Free, DragAxes::Both},
       UV_LIMIT,
       {-UV_LIMIT - 0.25, UV_LIMIT - 0.5}},
      {"wider than the range",
       {std::nullopt, UvBounds{-9, 0, 9, 1}, {0, 0}, {0.5, 0}, false, SnapMode::Free, DragAxes::Both},
       UV_LIMIT,
       {-UV_LIMIT + 9, 0}},
      {"a tiled glTF layout",
       {std::nullopt, UvBounds{8, 0, 9, 1}, {0, 0}, {0.5, 0}, false, SnapMode::Free, DragAxes::Both},
       kF32Max,
       {0.5, 0}},
  };
  for (const Case& c : cases) {
    const auto got = constrain_drag_offset(c.drag, c.limit);
    EXPECT_DOUBLE_EQ(got[0], c.expected[0]) << c.what;
    EXPECT_DOUBLE_EQ(got[1], c.expected[1]) << c.what;
  }
}

// A plain floor(x + 0.5) would fail two of these: 0.49999999999999994 + 0.5 rounds to 1 in double,
// and 4503599627370497 + 0.5 rounds to the next even integer.
TEST(JsRound, HalvesGoUpAndSmallNegativesGiveNegativeZero) {
  const std::pair<double, double> cases[] = {{2.5, 3},
                                             {-2.5, -2},
                                             {-0.5, -0.0},
                                             {-0.2, -0.0},
                                             {0.49999999999999994, 0},
                                             {1.5, 2},
                                             {-1.5000000000000002, -2},
                                             {4503599627370497.0, 4503599627370497.0}};
  for (const auto& [x, expected] : cases) {
    EXPECT_EQ(js_round(x), expected) << x;
    EXPECT_EQ(std::signbit(js_round(x)), std::signbit(expected)) << x;
  }
}

TEST(SelectionHelpers, IslandsSnapshotsAndIslandVertices) {
  // Two triangles sharing vertex 2 form island 0; the second pair of triangles island 1; the
  // last vertex no face touches.
  const UvMap map = build_uv_map({0, 0, 1, 0, 1, 1, 1, 1, 2, 1, 2, 2, 5, 5, 6, 5, 6, 6, 9, 9}, {0, 3, 6, 9}, {0, 0, 0});
  // Welding leaves vertices 0 to 4 in the first two triangles and 5 to 7 in the third; vertex 8 is
  // an island by itself.
  ASSERT_EQ(map.island_count, 3u);
  EXPECT_EQ(islands_of_vertices(map.vertex_island, {0, 4, 6, 3}), (std::set<std::uint32_t>{0, 1}));
  EXPECT_EQ(island_vertices(map, 4), (std::set<std::uint64_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(island_vertices(map, 8), (std::set<std::uint64_t>{8}));

  std::vector<float> uvs = map.vertex_uvs;
  // This is the u of vertex 1, selected below. The NaN must stay out of the bounds, yet the vertex
  // keeps its pair in the snapshot, hence 6 floats for three ids.
  uvs[2] = std::numeric_limits<float>::quiet_NaN();
  const SelectionSnapshot snap = selection_snapshot(uvs, {5, 1, 0});
  EXPECT_EQ(snap.vertex_ids, (std::vector<std::uint32_t>{0, 1, 5}));
  ASSERT_TRUE(snap.bounds);
  EXPECT_EQ(*snap.bounds, (UvBounds{0, 0, 5, 5}));
  EXPECT_EQ(snap.uvs.size(), 6u);
  EXPECT_FALSE(selection_snapshot(uvs, {}).bounds);
}

}  // namespace
}  // namespace vantolin::core
