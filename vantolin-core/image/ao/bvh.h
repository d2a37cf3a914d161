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

// A binary tree over a triangle soup (nine floats per triangle: x, y, z of corners 0, 1, 2; a
// trailing partial triangle is ignored). It keeps no reference to the soup: every query is given
// the same soup the tree was built from. Node 0 is the root; a soup without a whole triangle
// gives no nodes.
struct Bvh {
  std::vector<float> bounds;          // six per node: min x, y, z, then max x, y, z
  std::vector<std::uint32_t> first;   // leaf: its first position in `order`; inner: its left child
                                      // (the right child is always left + 1)
  std::vector<std::uint32_t> count;   // leaf: its triangle count, at least 1; inner: 0
  std::vector<std::uint32_t> order;   // a permutation of the triangle indices; a leaf owns
                                      // order[first .. first + count)

  static Bvh build(std::span<const float> soup);

  std::size_t node_count() const { return count.size(); }

  // The smallest t with 0 < t < limit at which origin + t * direction meets a triangle (both faces
  // count), or `limit` when none does. `stack` is the caller's scratch space, so a query allocates
  // nothing; a stack too small for the tree only makes the query slower, never wrong.
  double nearest_hit(std::span<const float> soup, const AoVec3& origin, const AoVec3& direction, double limit,
                     std::span<std::uint32_t> stack) const;
};

// The Möller–Trumbore ray parameter of triangle `triangle` of the soup, in double precision, or NaN
// when the ray misses it or runs parallel to its plane. The caller decides which t counts.
double ray_triangle_hit(std::span<const float> soup, std::uint32_t triangle, const AoVec3& origin,
                        const AoVec3& direction);

}  // namespace vantolin::core
