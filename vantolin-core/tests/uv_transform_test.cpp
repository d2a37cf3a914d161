// Turning and flipping texel boxes, and UVs carried through the transforms within a range.
#include "vantolin-core/model/qesh/uv_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace vantolin::core {
namespace {

std::array<double, 2> apply(const TexelTransform& t, double x, double y) {
  return {t.a * x + t.b * y + t.tx, t.c * x + t.d * y + t.ty};
}

// The UV bounds of the texel box (x0, y0)–(x1, y1) on a 64² texture.
UvBounds box_bounds(double x0, double y0, double x1, double y1) { return {x0 / 64, 1 - y1 / 64, x1 / 64, 1 - y0 / 64}; }

TEST(TurnTransform, BoxesTurnInPlaceOnTexelCorners) {
  const TexelGrid grid = texture_grid(64, 64);
  struct Case {
    TurnKind kind;
    std::array<double, 2> corner_a, corner_b;  // images of (10, 20) and (14, 22)
  };
  // A 4 × 2 box at (10, 20): quarter turns shift by r = 1 and give a 2 × 4 box.
  const Case cases[] = {
      {TurnKind::Clockwise, {13, 19}, {11, 23}},     {TurnKind::Anticlockwise, {11, 23}, {13, 19}},
      {TurnKind::HalfTurn, {14, 22}, {10, 20}},      {TurnKind::FlipLeftRight, {14, 20}, {10, 22}},
      {TurnKind::FlipTopBottom, {10, 22}, {14, 20}},
  };
  for (const Case& c : cases) {
    const TexelTransform t = turn_transform(box_bounds(10, 20, 14, 22), c.kind, grid);
    EXPECT_EQ(apply(t, 10, 20), c.corner_a) << int(c.kind);
    EXPECT_EQ(apply(t, 14, 22), c.corner_b) << int(c.kind);
  }
  // Flip left to right of x 3..7: 3 → 7, 5 → 5, y unchanged.
  const TexelTransform flip = turn_transform(box_bounds(3, 1, 7, 2), TurnKind::FlipLeftRight, grid);
  EXPECT_EQ(apply(flip, 3, 1), (std::array<double, 2>{7, 1}));
  EXPECT_EQ(apply(flip, 5, 1.5), (std::array<double, 2>{5, 1.5}));
  // An odd width against an even height truncates the half-texel offset toward zero.
  EXPECT_EQ(turn_transform(box_bounds(0, 0, 3, 2), TurnKind::Clockwise, grid), (TexelTransform{0, -1, 1, 0, 2, 0}));
  EXPECT_EQ(turn_transform(box_bounds(0, 0, 2, 3), TurnKind::Clockwise, grid), (TexelTransform{0, -1, 1, 0, 3, 0}));
}

TEST(TexelIndexForm, MirroredAxesStepBackOneTexel) {
  const TexelTransform cw{0, -1, 1, 0, 33, 9};
  EXPECT_EQ(texel_index_form(cw), (TexelTransform{0, -1, 1, 0, 32, 9}));
  EXPECT_EQ(texel_index_form(TexelTransform{0, 1, -1, 0, 5, 6}), (TexelTransform{0, 1, -1, 0, 5, 5}));
  EXPECT_EQ(texel_index_form(TexelTransform{-1, 0, 0, -1, 5, 6}), (TexelTransform{-1, 0, 0, -1, 4, 5}));
  EXPECT_EQ(texel_index_form(TexelTransform{1, 0, 0, 1, 3, -2}), (TexelTransform{1, 0, 0, 1, 3, -2}));
  // The texel-index form of a turn maps each texel of the box into the turned box.
  const TexelTransform t = texel_index_form(cw);
  for (double y = 20; y < 22; ++y) {
    for (double x = 10; x < 14; ++x) {
      const auto [nx, ny] = apply(t, x, y);
      EXPECT_TRUE(nx >= 11 && nx < 13 && ny >= 19 && ny < 23) << x << "," << y;
    }
  }
}

TEST(ApplyUvTransform, MovesUvsOrRefusesTheWholeSelection) {
  const TexelGrid grid = texture_grid(256, 256);
  // A 0.1 × 0.6 selection centred at u = 7.9, turned a quarter: it would reach u ≈ 8.2.
  UvMap map = build_uv_map({7.85f, 0.2f, 7.95f, 0.8f, 7.85f, 0.8f}, {0, 3}, {0});
  const UvBounds bounds{7.85f, 0.2f, 7.95f, 0.8f};
  const TexelTransform turn = turn_transform(bounds, TurnKind::Clockwise, grid);
  const std::uint64_t ids[] = {0, 1, 2};
  auto refused = apply_uv_transform(map, ids, turn, grid);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "the transform would put a UV at (8.202, 0.452), outside the +/-7.999755859375 the format holds");
  // A glTF layout has no such limit.
  auto tiled = apply_uv_transform(map, ids, turn, grid, std::numeric_limits<float>::max());
  ASSERT_TRUE(tiled);
  EXPECT_NEAR((*tiled)[2], 8.2023, 1e-4);

  // Non-finite results print as JavaScript does.
  const std::uint64_t first[] = {0};
  auto huge = apply_uv_transform(map, first, TexelTransform{1, 0, 0, 1, 1e30 * 256, 0}, grid);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error(),
            "the transform would put a UV at (1e+30, 0.200), outside the +/-7.999755859375 the format holds");
  auto infinite =
      apply_uv_transform(map, first, TexelTransform{1, 0, 0, 1, std::numeric_limits<double>::infinity(), 0}, grid);
  ASSERT_FALSE(infinite);
  EXPECT_EQ(infinite.error(),
            "the transform would put a UV at (Infinity, 0.200), outside the +/-7.999755859375 the format holds");

  // Four quarter turns of a box give its UVs back.
  UvMap square = build_uv_map({0.25f, 0.25f, 0.5f, 0.25f, 0.5f, 0.375f}, {0, 3}, {0});
  for (int turn_count = 0; turn_count < 4; ++turn_count) {
    const auto& uv = square.vertex_uvs;
    const UvBounds b{std::min({uv[0], uv[2], uv[4]}), std::min({uv[1], uv[3], uv[5]}), std::max({uv[0], uv[2], uv[4]}),
                     std::max({uv[1], uv[3], uv[5]})};
    auto turned = apply_uv_transform(square, ids, turn_transform(b, TurnKind::Anticlockwise, grid), grid);
    ASSERT_TRUE(turned) << turned.error();
    for (std::uint64_t v = 0; v < 3; ++v) square.set_vertex_uv(v, (*turned)[2 * v], (*turned)[2 * v + 1]);
    if (turn_count == 1) {
      EXPECT_NE(square.vertex_uvs, (std::vector<float>{0.25f, 0.25f, 0.5f, 0.25f, 0.5f, 0.375f}));
    }
  }
  EXPECT_EQ(square.vertex_uvs, (std::vector<float>{0.25f, 0.25f, 0.5f, 0.25f, 0.5f, 0.375f}));
}

}  // namespace
}  // namespace vantolin::core
