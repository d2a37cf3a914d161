// Mirroring one half of a UV selection onto the other.
#include "vantolin-core/model/qesh/uv_mirror.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantolin::core {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Loose vertices at the given UVs (no faces).
UvMap points(std::vector<float> uvs) { return build_uv_map(std::move(uvs), {0}, {}); }

TEST(MirrorUvs, OptionChecksComeFirst) {
  struct Case {
    double tolerance;
    std::optional<double> line;
    const char* message;
  };
  const Case cases[] = {
      {-1, 0.5, "a mirror tolerance must be a distance; got -1"},
      {kNaN, kInf, "a mirror tolerance must be a distance; got NaN"},
      {kInf, 0.5, "a mirror tolerance must be a distance; got Infinity"},
      {0.1, -kInf, "a mirror line must be a coordinate; got -Infinity"},
      {0.1, kNaN, "a mirror line must be a coordinate; got NaN"},
  };
  for (const Case& c : cases) {
    UvMap map = points({0.3f, 0.5f, 0.7f, 0.5f});
    const UvMap before = map;
    const std::uint64_t ids[] = {0, 1};
    auto r = mirror_uvs(map, ids, MirrorOptions{c.line, c.tolerance, MirrorAxis::U, false});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.message);
    EXPECT_EQ(map.vertex_uvs, before.vertex_uvs);
  }
  UvMap map = points({0.3f, 0.5f});
  auto zero = mirror_uvs(map, std::vector<std::uint64_t>{}, MirrorOptions{std::nullopt, -0.0, MirrorAxis::U, false});
  ASSERT_TRUE(zero);
  EXPECT_EQ(*zero, MirrorReport{});
}

TEST(MirrorUvs, PairsTakeTheKeptSidesMirrorImage) {
  struct Case {
    const char* what;
    MirrorOptions options;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {"left onto right", {std::nullopt, 0.02, MirrorAxis::U, false}, {0.3f, 0.4f, 0.7f, 0.4f}},
      {"right onto left", {std::nullopt, 0.02, MirrorAxis::U, true}, {float(1 - double(0.71f)), 0.41f, 0.71f, 0.41f}},
  };
  for (const Case& c : cases) {
    UvMap map = points({0.3f, 0.4f, 0.71f, 0.41f});
    const std::uint64_t ids[] = {1, 0, 1};  // repeats count once
    auto r = mirror_uvs(map, ids, c.options);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->pairs, 1u) << c.what;
    EXPECT_EQ(r->moved, 1u) << c.what;
    EXPECT_EQ(r->unpaired, 0u) << c.what;
    EXPECT_EQ(r->on_line, 0u) << c.what;
    EXPECT_NEAR(r->max_shift, std::hypot(0.01, 0.01), 1e-6) << c.what;
    EXPECT_EQ(map.vertex_uvs, c.expected) << c.what;
    // A second run finds the pair exact and moves nothing.
    auto again = mirror_uvs(map, ids, c.options);
    EXPECT_EQ(again->pairs, 1u);
    EXPECT_EQ(again->moved, 0u) << c.what;
  }

  // Bottom onto top mirrors v about a given line.
  UvMap map = points({0.2f, 1.0f, 0.2f, 3.05f, 0.6f, 2.0f});
  const std::uint64_t ids[] = {0, 1, 2};
  auto r = mirror_uvs(map, ids, MirrorOptions{2.0, 0.1, MirrorAxis::V, false});
  ASSERT_TRUE(r);
  EXPECT_EQ(map.vertex_uvs, (std::vector<float>{0.2f, 1.0f, 0.2f, 3.0f, 0.6f, 2.0f}));
  EXPECT_EQ(r->pairs, 1u);
  EXPECT_EQ(r->on_line, 1u);  // exactly on the line: counted, not moved
  EXPECT_EQ(r->moved, 1u);
}

TEST(MirrorUvs, VerticesNearTheLineGoOntoIt) {
  UvMap map = points({0.505f, 0.2f, 0.5f, 0.9f, 0.52f, 0.6f, 0.1f, 0.1f});
  const std::uint64_t ids[] = {0, 1, 2, 3};
  auto r = mirror_uvs(map, ids, MirrorOptions{std::nullopt, 0.02, MirrorAxis::U, false});
  ASSERT_TRUE(r);
  EXPECT_EQ(map.vertex_uvs[0], 0.5f);   // 0.005 from the line: within half the tolerance
  EXPECT_EQ(map.vertex_uvs[4], 0.52f);  // 0.02 away: too far
  EXPECT_EQ(r->on_line, 2u);
  EXPECT_EQ(r->moved, 1u);
  EXPECT_EQ(r->unpaired, 2u);
  EXPECT_EQ(r->pairs, 0u);
}

TEST(MirrorPartners, FourNearestAndOneUseEach) {
  // One vertex below the line and five above near its image (0.7, 0.5).
  UvMap map = points({0.3f, 0.5f, 0.7f, 0.505f, 0.7f, 0.501f, 0.7f, 0.504f, 0.7f, 0.502f, 0.7f, 0.503f});
  const std::uint64_t low[] = {0};
  const std::uint64_t high[] = {1, 2, 3, 4, 5};
  const auto found = mirror_partners(map, low, high, MirrorAxis::U, 0.5, 0.02);
  ASSERT_EQ(found.size(), 4u);
  const std::uint64_t order[] = {2, 4, 5, 3};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(std::get<0>(found[i]), 0u);
    EXPECT_EQ(std::get<1>(found[i]), order[i]);
  }
  // Nothing within the tolerance of a zero-tolerance search but an exact image.
  EXPECT_TRUE(mirror_partners(map, low, high, MirrorAxis::U, 0.5, 0).empty());

  // Two low vertices want the same high one: the nearer pair wins, the other stays unpaired.
  UvMap two = points({0.3f, 0.5f, 0.3f, 0.51f, 0.7f, 0.508f});
  const std::uint64_t ids[] = {0, 1, 2};
  auto r = mirror_uvs(two, ids, MirrorOptions{std::nullopt, 0.02, MirrorAxis::U, false});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->pairs, 1u);
  EXPECT_EQ(r->unpaired, 1u);
  EXPECT_EQ(two.vertex_uvs[4], 0.7f);
  EXPECT_EQ(two.vertex_uvs[5], 0.51f);
}

TEST(MirrorUvs, WritesOutOfRangeAreRefusedAndTheirVerticesStayFree) {
  // Line 4: K = 0 mirrors to 8, beyond the range; K2 = 0.02 mirrors to 7.98.
  UvMap map = points({0.0f, 0.5f, 0.02f, 0.5f, 7.995f, 0.5f});
  const std::uint64_t ids[] = {0, 1, 2};
  auto r = mirror_uvs(map, ids, MirrorOptions{4.0, 0.02, MirrorAxis::U, false});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->out_of_range, 1u);
  EXPECT_EQ(r->pairs, 1u);
  EXPECT_EQ(r->unpaired, 1u);
  EXPECT_EQ(map.vertex_uvs[4], 7.98f);
  EXPECT_EQ(map.vertex_uvs[0], 0.0f);

  // With a glTF store's limit the nearest pair goes through.
  UvMap tiled = points({0.0f, 0.5f, 0.02f, 0.5f, 7.995f, 0.5f});
  auto t = mirror_uvs(tiled, ids, MirrorOptions{4.0, 0.02, MirrorAxis::U, false}, std::numeric_limits<float>::max());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->out_of_range, 0u);
  EXPECT_EQ(tiled.vertex_uvs[4], 8.0f);

  MirrorReport report;
  EXPECT_FALSE(set_mirrored_uv(map, 0, 0.5, kNaN, MirrorAxis::U, report));
  EXPECT_FALSE(set_mirrored_uv(map, 0, -8, 0.5, MirrorAxis::V, report));
  EXPECT_TRUE(set_mirrored_uv(map, 0, 0.25, 0.75, MirrorAxis::V, report));
  EXPECT_EQ(report.out_of_range, 2u);
  EXPECT_EQ(map.vertex_uvs[0], 0.75f);
  EXPECT_EQ(map.vertex_uvs[1], 0.25f);
}

}  // namespace
}  // namespace vantolin::core
