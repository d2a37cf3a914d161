// Bvh: the bounding-volume hierarchy of axis-aligned boxes that the AO bake casts its rays against.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vantolin::core {

using AoVec3 = std::array<double, 3>;

// Entries of the traversal stack the bake hands to `Bvh::nearest_hit`; the median split keeps the
// tree far shallower than this.
inline constexpr std::size_t kBvhStackEntries = 256;

// One node of the four-wide tree the fast walk takes: its children's boxes side by side (four
// lows, then four highs, per axis) so one ray meets all four at once.
struct alignas(64) BvhWideNode {
  float lo[3][4], hi[3][4];  // widened a little past the tree's boxes; an unused slot is empty
  std::uint32_t child[4];    // another wide node, or a leaf's first triangle in `ordered_corners`
  std::uint32_t count[4];    // a leaf's triangle count; 0 for another wide node
};

// A binary tree over a triangle soup (nine floats per triangle: x, y, z of corners 0, 1, 2; a
// trailing partial triangle is ignored). It keeps no reference to the soup: every query is given
// the same soup the tree was built from. Node 0 is the root; a soup without a whole triangle
// gives no nodes.
struct Bvh {
  std::vector<float> bounds;         // six per node: min x, y, z, then max x, y, z
  std::vector<std::uint32_t> first;  // leaf: its first position in `order`; inner: its left child
                                     // (the right child is always left + 1)
  std::vector<std::uint32_t> count;  // leaf: its triangle count, at least 1; inner: 0
  std::vector<std::uint32_t> order;  // a permutation of the triangle indices; a leaf owns
                                     // order[first .. first + count)

  // Made by `build` beside the lists above, for the fast walk: a tree of four-wide nodes split by
  // the surface-area heuristic, the soup's corners in its leaves' order, and how far from the
  // origin a ray may start to take that walk. Empty for models too large or small for it.
  std::vector<BvhWideNode> wide;
  std::vector<float> ordered_corners;
  float wide_margin = 0;   // how far the wide boxes reach past the tree's
  double wide_extent = 0;  // the largest coordinate magnitude of the tree's root box
  std::uint32_t wide_depth = 0;

  static Bvh build(std::span<const float> soup);

  std::size_t node_count() const { return count.size(); }

  // The smallest t with 0 < t < limit at which origin + t * direction meets a triangle (both faces
  // count), or `limit` when none does. `stack` is the caller's scratch space, so a query allocates
  // nothing; a stack too small for the tree only makes the query slower, never wrong.
  double nearest_hit(std::span<const float> soup, const AoVec3& origin, const AoVec3& direction, double limit,
                     std::span<std::uint32_t> stack) const;

  // The two ways `nearest_hit` walks the tree; both give the same answer. The wide one takes rays
  // that start near the model, with finite directions of sane size, given a stack deep enough.
  bool wide_path_fits(const AoVec3& origin, const AoVec3& direction, std::size_t stack_size) const;
  double wide_nearest_hit(std::span<const float> soup, const AoVec3& origin, const AoVec3& direction, double limit,
                          std::span<std::uint32_t> stack) const;
  double nearest_hit_binary(std::span<const float> soup, const AoVec3& origin, const AoVec3& direction, double limit,
                            std::span<std::uint32_t> stack) const;
};

// The Möller–Trumbore ray parameter of triangle `triangle` of the soup, in double precision, or NaN
// when the ray misses it or runs parallel to its plane. The caller decides which t counts.
double ray_triangle_hit(std::span<const float> soup, std::uint32_t triangle, const AoVec3& origin,
                        const AoVec3& direction);

}  // namespace vantolin::core
