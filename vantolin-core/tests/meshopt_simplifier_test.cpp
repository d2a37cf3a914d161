// The simplifier entries: both layers of argument checks, the flag bits and the call.
#include "vantolin-core/model/meshopt/simplifier.h"

#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <cmath>
#include <limits>

namespace vantolin::core {
namespace {

// Runs simplify_indices and simplify_mesh over small generated meshes. Two tables feed them
// arguments that must be refused and compare the whole error text, which pins the wording as well
// as which check answers first. The last test looks at the resulting indices and error for empty,
// flat, curved and border-locked input. No mesh is shared between tests, so they can run in any
// order.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A 4×4-vertex grid in the plane y = 0: 18 triangles.
struct Grid {
  std::vector<float> positions;
  std::vector<std::uint32_t> indices;
};

// Vertices are numbered row by row. Side 4 gives 16 vertices and 54 indices, side 8 gives 64 and
// 294. The triangle loops test y + 1 < side because side - 1 would wrap at side 0.
Grid grid(std::uint32_t side) {
  Grid g;
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) g.positions.insert(g.positions.end(), {float(x), 0.0f, float(y)});
  }
  for (std::uint32_t y = 0; y + 1 < side; ++y) {
    for (std::uint32_t x = 0; x + 1 < side; ++x) {
      // For side 4, x = 1 and y = 2 this is a = 9, b = 10, c = 13, d = 14: triangles 9 13 10 and
      // 10 13 14, which share the edge b–c and wind the same way.
      const std::uint32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
      g.indices.insert(g.indices.end(), {a, c, b, b, c, d});
    }
  }
  return g;
}

TEST(MeshoptSimplifier, LibraryIsRelease022) { EXPECT_EQ(MESHOPTIMIZER_VERSION, 220); }

TEST(MeshoptSimplifier, OuterChecksInOrder) {
  const Grid g = grid(4);
  const std::vector<std::uint32_t> five = {0, 1, 2, 3, 4};
  // Holds one flag, LockBorder, which has to pass with the experimental switch off.
  const SimplifyFlag none[] = {SimplifyFlag::LockBorder};
  const SimplifyFlag prune[] = {SimplifyFlag::LockBorder, SimplifyFlag::Prune};
  struct Case {
    std::span<const std::uint32_t> indices;
    std::size_t floats;
    std::uint32_t stride;
    double target;
    double error;
    std::span<const SimplifyFlag> flags;
    const char* condition;
  };
  const std::size_t all = g.positions.size();
  const double n = static_cast<double>(g.indices.size());
  // A row keeps the arguments of earlier checks valid so that its own check answers. Stride 0 also
  // breaks the stride >= 3 rule but must be caught by the remainder check; stride 2 gets past that
  // one because 48 % 2 is 0. Targets -3 and n + 3 = 57 are multiples of 3, so only the range check
  // can refuse them. Prune stands second in its list, so looking at the first flag alone would
  // miss it.
  const Case cases[] = {
      {five, all, 3, 3, 0, {}, "indices.length % 3 == 0"},
      {g.indices, all, 0, 3, 0, {}, "vertex_positions.length % vertex_positions_stride == 0"},
      {g.indices, all - 1, 3, 3, 0, {}, "vertex_positions.length % vertex_positions_stride == 0"},
      {g.indices, all, 2, 3, 0, {}, "vertex_positions_stride >= 3"},
      {g.indices, all, 3, -3, 0, {}, "target_index_count >= 0 && target_index_count <= indices.length"},
      {g.indices, all, 3, kNaN, 0, {}, "target_index_count >= 0 && target_index_count <= indices.length"},
      {g.indices, all, 3, n + 3, 0, {}, "target_index_count >= 0 && target_index_count <= indices.length"},
      {g.indices, all, 3, 4.5, 0, {}, "target_index_count % 3 == 0"},
      {g.indices, all, 3, 4, 0, {}, "target_index_count % 3 == 0"},
      {g.indices, all, 3, 6, kNaN, {}, "target_error >= 0"},
      {g.indices, all, 3, 6, -0.5, {}, "target_error >= 0"},
      {g.indices, all, 3, 6, 0, prune, "this.useExperimentalFeatures || flags[i] != 'Prune'"},
  };
  for (const Case& c : cases) {
    auto r = simplify_indices(false, c.indices, std::span(g.positions).first(c.floats), c.stride, c.target, c.error,
                              c.flags);
    ASSERT_FALSE(r.ok()) << c.condition;
    EXPECT_EQ(r.error(), std::string("Assertion failed: ") + c.condition);
  }
  // -0 is a valid error and a valid target; LockBorder with Prune passes with the switch on.
  EXPECT_TRUE(simplify_indices(false, g.indices, g.positions, 3, -0.0, -0.0, none).ok());
  EXPECT_TRUE(simplify_indices(true, g.indices, g.positions, 3, 6, 0.01, prune).ok());
}

TEST(MeshoptSimplifier, InnerChecksInOrder) {
  const Grid g = grid(4);
  const std::vector<std::uint32_t> five = {0, 1, 2, 3, 4};
  const std::vector<std::uint32_t> six = {0, 1, 2, 0, 2, 3};
  const std::vector<std::uint32_t> far = {0, 7, 9};
  const std::vector<float> wide(3 * 65, 0.0f);
  const std::vector<std::uint32_t> first = {0, 1, 2};
  struct Case {
    std::span<const std::uint32_t> indices;
    std::span<const float> positions;
    std::uint32_t stride;
    std::uint32_t target;
    float error;
    std::uint32_t options;
    const char* message;
  };
  // The options rows show the accepted bits: 0x40000010 is reported as 0x10, and 0xFFFFFFFF as
  // 0xbffffff0, so bit 30 and the low four bits are masked out of the message. In the last row 12
  // floats at stride 3 make 4 vertices; 7 is out of range too, but the message must name 9.
  const Case cases[] = {
      {five, g.positions, 3, 3, 0, 0, "index count 5 is not a multiple of 3"},
      {six, g.positions, 2, 3, 0, 0, "position stride 2 is under 3 floats"},
      {first, wide, 65, 3, 0, 0, "position stride 65 is over 64 floats"},
      {six, g.positions, 3, 9, 0, 0, "target index count 9 is over the index count 6"},
      {six, g.positions, 3, 3, -0.5f, 0, "target error -0.5 is not a non-negative number"},
      {six, g.positions, 3, 3, std::nanf(""), 0, "target error NaN is not a non-negative number"},
      {six, g.positions, 3, 3, 0, 0x40000010, "unknown options 0x10"},
      {six, g.positions, 3, 3, 0, 0xFFFFFFFF, "unknown options 0xbffffff0"},
      {far, std::span(g.positions).first(12), 3, 3, 0, 0, "index 9 is out of range (4 vertices)"},
  };
  for (const Case& c : cases) {
    auto r = simplify_mesh(c.indices, c.positions, c.stride, c.target, c.error, c.options);
    ASSERT_FALSE(r.ok()) << c.message;
    EXPECT_EQ(r.error(), c.message);
  }
  EXPECT_TRUE(simplify_mesh(six, g.positions, 3, 3, 0, 0x40000000).ok());
  // Stride 64 is the largest accepted. The 195 floats then hold 3 whole vertices with 3 floats
  // left over, which this entry tolerates.
  EXPECT_TRUE(simplify_mesh(first, wide, 64, 3, 0, 0).ok());
}

TEST(MeshoptSimplifier, SimplifiesWithinTheTargetAndTheError) {
  const std::vector<std::uint32_t> empty;
  auto nothing = simplify_indices(false, empty, {}, 3, 0, 0.01, {});
  ASSERT_TRUE(nothing.ok());
  EXPECT_TRUE(nothing->indices.empty());
  EXPECT_EQ(nothing->error, 0);

  const Grid g = grid(8);
  // A target equal to the index count leaves nothing to remove, so the list must come back in its
  // original order with error 0.
  const double n = static_cast<double>(g.indices.size());
  auto same = simplify_indices(false, g.indices, g.positions, 3, n, 0.01, {});
  ASSERT_TRUE(same.ok());
  EXPECT_EQ(same->indices, g.indices);
  EXPECT_EQ(same->error, 0);

  // A flat grid collapses freely: down to the target at no error.
  auto half = simplify_indices(false, g.indices, g.positions, 3, 3 * 48, 0.01, {});
  ASSERT_TRUE(half.ok());
  EXPECT_LE(half->indices.size(), 3u * 48);
  EXPECT_EQ(half->indices.size() % 3, 0u);
  EXPECT_LT(half->error, 1e-6);
  // With the error bound at 0 a curved surface keeps its shape: nothing collapses.
  Grid curved = grid(8);
  // Heights become x² + z³/2; vertex 19, at x = 3 and z = 2, gets 9 + 4 = 13.
  for (std::size_t v = 0; v < curved.positions.size() / 3; ++v) {
    const float x = curved.positions[3 * v], z = curved.positions[3 * v + 2];
    curved.positions[3 * v + 1] = x * x + 0.5f * z * z * z;
  }
  // Target 0 asks for as few triangles as possible, which leaves the error bound as the only
  // brake.
  auto kept = simplify_indices(false, curved.indices, curved.positions, 3, 0, 0, {});
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept->indices.size(), curved.indices.size());
  // With the border locked, no border vertex of the grid disappears.
  const SimplifyFlag lock[] = {SimplifyFlag::LockBorder};
  // Target 0 with a wide error bound pushes for collapses, so it is the flag that has to hold the
  // border.
  auto locked = simplify_indices(false, g.indices, g.positions, 3, 0, 1, lock);
  ASSERT_TRUE(locked.ok());
  std::vector<bool> used(64, false);
  for (std::uint32_t i : locked->indices) used[i] = true;
  for (std::uint32_t v = 0; v < 64; ++v) {
    // Left column, right column, first row and last row of the 8×8 vertices. The 36 inner vertices
    // may vanish and are not checked.
    if (v % 8 == 0 || v % 8 == 7 || v < 8 || v >= 56) {
      EXPECT_TRUE(used[v]) << v;
    }
  }
}

}  // namespace
}  // namespace vantolin::core
