// Median-split BVH over a triangle soup: Hoare's selection (FIND, CACM 1961) for the split, the
// Kay–Kajiya slab test ("Ray tracing complex scenes", SIGGRAPH 1986) for the boxes and the
// Möller–Trumbore ray/triangle intersection ("Fast, minimum storage ray/triangle intersection",
// JGT 1997) in the leaves.
#include "vantolin-core/image/ao/bvh.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

namespace vantolin::core {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// A leaf holds at most this many triangles, unless their centroids all coincide.
constexpr std::size_t kLeafSize = 4;

struct BuildTask {
  std::uint32_t node, start, end;
};

class Builder {
 public:
  Builder(std::span<const float> soup, Bvh& bvh) : bvh_(bvh) {
    const std::size_t n = soup.size() / 9;
    assert(n < (std::size_t{1} << 31));
    boxes_.resize(n * 6);
    centroids_.resize(n * 3);
    bvh_.order.resize(n);
    for (std::size_t t = 0; t < n; ++t) {
      const float* c = soup.data() + 9 * t;
      for (int a = 0; a < 3; ++a) {
        // Compared so that a NaN coordinate never becomes a bound.
        float lo = kInf, hi = -kInf;
        for (int k = 0; k < 3; ++k) {
          if (c[3 * k + a] < lo) lo = c[3 * k + a];
          if (c[3 * k + a] > hi) hi = c[3 * k + a];
        }
        boxes_[6 * t + a] = lo;
        boxes_[6 * t + 3 + a] = hi;
        centroids_[3 * t + a] =
            static_cast<float>((static_cast<double>(c[a]) + c[3 + a] + c[6 + a]) / 3.0);
      }
      bvh_.order[t] = static_cast<std::uint32_t>(t);
    }
    bvh_.bounds.reserve(2 * n * 6);
    bvh_.first.reserve(2 * n);
    bvh_.count.reserve(2 * n);
  }

  void run() {
    const auto n = static_cast<std::uint32_t>(bvh_.order.size());
    if (n == 0) return;
    push_node(0, n);
    while (!tasks_.empty()) {
      const BuildTask task = tasks_.back();
      tasks_.pop_back();
      split(task);
    }
  }

 private:
  float centroid(std::uint32_t position, int axis) const { return centroids_[3 * bvh_.order[position] + axis]; }

  void push_node(std::uint32_t start, std::uint32_t end) {
    float box[6] = {kInf, kInf, kInf, -kInf, -kInf, -kInf};
    for (std::uint32_t p = start; p < end; ++p) {
      const float* b = boxes_.data() + 6 * bvh_.order[p];
      for (int a = 0; a < 3; ++a) {
        if (b[a] < box[a]) box[a] = b[a];
        if (b[3 + a] > box[3 + a]) box[3 + a] = b[3 + a];
      }
    }
    const auto node = static_cast<std::uint32_t>(bvh_.count.size());
    bvh_.bounds.insert(bvh_.bounds.end(), box, box + 6);
    bvh_.first.push_back(0);
    bvh_.count.push_back(0);
    tasks_.push_back({node, start, end});
  }

  void make_leaf(const BuildTask& task) {
    bvh_.first[task.node] = task.start;
    bvh_.count[task.node] = task.end - task.start;
  }

  void split(const BuildTask& task) {
    if (task.end - task.start <= kLeafSize) return make_leaf(task);
    float lo[3] = {kInf, kInf, kInf}, hi[3] = {-kInf, -kInf, -kInf};
    for (std::uint32_t p = task.start; p < task.end; ++p) {
      for (int a = 0; a < 3; ++a) {
        const float c = centroid(p, a);
        if (c < lo[a]) lo[a] = c;
        if (c > hi[a]) hi[a] = c;
      }
    }
    const float ex = hi[0] - lo[0], ey = hi[1] - lo[1], ez = hi[2] - lo[2];
    const int axis = ex >= ey && ex >= ez ? 0 : (ey >= ez ? 1 : 2);
    const float extent = axis == 0 ? ex : (axis == 1 ? ey : ez);
    // Coinciding centroids cannot be split; an extent that is not a number still splits.
    if (extent <= 0) return make_leaf(task);

    const std::uint32_t mid = task.start + (task.end - task.start) / 2;
    select(task.start, task.end, mid, axis);
    const auto left = static_cast<std::uint32_t>(bvh_.count.size());
    push_node(task.start, mid);
    push_node(mid, task.end);
    bvh_.first[task.node] = left;
  }

  // Orders order[start .. end) so that no entry before `mid` lies above it and none after it below.
  void select(std::uint32_t start, std::uint32_t end, std::uint32_t mid, int axis) {
    std::int64_t lo = start, hi = std::int64_t{end} - 1;
    const std::int64_t m = mid;
    while (lo < hi) {
      const float pivot = centroid(static_cast<std::uint32_t>((lo + hi) / 2), axis);
      std::int64_t i = lo, j = hi;
      while (i <= j) {
        // The range checks never fire for ordered values; they keep NaN coordinates in bounds.
        while (i < hi && centroid(static_cast<std::uint32_t>(i), axis) < pivot) ++i;
        while (j > lo && centroid(static_cast<std::uint32_t>(j), axis) > pivot) --j;
        if (i <= j) {
          std::swap(bvh_.order[static_cast<std::size_t>(i)], bvh_.order[static_cast<std::size_t>(j)]);
          ++i;
          --j;
        }
      }
      if (j < m) {
        if (m < i) break;
        lo = i;
      } else {
        hi = j;
      }
    }
  }

  Bvh& bvh_;
  std::vector<float> boxes_;      // six per triangle
  std::vector<float> centroids_;  // three per triangle
  std::vector<BuildTask> tasks_;
};

inline double moller_trumbore(const float* c, const AoVec3& o, const AoVec3& d) {
  const double c0x = c[0], c0y = c[1], c0z = c[2];
  const double e1x = c[3] - c0x, e1y = c[4] - c0y, e1z = c[5] - c0z;
  const double e2x = c[6] - c0x, e2y = c[7] - c0y, e2z = c[8] - c0z;
  const double px = d[1] * e2z - d[2] * e2y, py = d[2] * e2x - d[0] * e2z, pz = d[0] * e2y - d[1] * e2x;
  const double det = e1x * px + e1y * py + e1z * pz;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(det) < 1e-12) return kNaN;
  const double sx = o[0] - c0x, sy = o[1] - c0y, sz = o[2] - c0z;
  const double u = (sx * px + sy * py + sz * pz) / det;
  if (u < 0 || u > 1) return kNaN;
  const double qx = sy * e1z - sz * e1y, qy = sz * e1x - sx * e1z, qz = sx * e1y - sy * e1x;
  const double v = (d[0] * qx + d[1] * qy + d[2] * qz) / det;
  if (v < 0 || u + v > 1) return kNaN;
  return (e2x * qx + e2y * qy + e2z * qz) / det;
}

constexpr double kNoEntry = std::numeric_limits<double>::infinity();

// Two doubles side by side (SSE2 on x86-64), so both siblings' slabs are cut in one go.
using Double2 = double __attribute__((vector_size(16)));

// Where the ray enters the boxes b[0 .. 5] and b[6 .. 11] (two siblings), or kNoEntry when it
// misses one or enters it past `best`.
inline void entry_pair(const float* b, const AoVec3& o, const double inv[3], double best, double out[2]) {
  Double2 tnear = {-kNoEntry, -kNoEntry}, tfar = {kNoEntry, kNoEntry};
  for (int a = 0; a < 3; ++a) {
    const Double2 lo_plane = {b[a], b[6 + a]}, hi_plane = {b[3 + a], b[9 + a]};
    const Double2 t0 = (lo_plane - o[a]) * inv[a];
    const Double2 t1 = (hi_plane - o[a]) * inv[a];
    const Double2 lo = t0 < t1 ? t0 : t1, hi = t0 < t1 ? t1 : t0;
    // A ray lying in a slab's plane gives NaN here (0 times infinity); that axis then does not
    // narrow the interval, so no box it touches is skipped.
    tnear = lo > tnear ? lo : tnear;
    tfar = hi < tfar ? hi : tfar;
  }
  for (int k = 0; k < 2; ++k) out[k] = tnear[k] > tfar[k] || tfar[k] < 0 || tnear[k] > best ? kNoEntry : tnear[k];
}

// The nearest counting hit of the triangles order[begin .. end), given the best so far.
double scan_range(const Bvh& bvh, std::span<const float> soup, std::uint32_t begin, std::uint32_t end,
                  const AoVec3& origin, const AoVec3& direction, double best) {
  for (std::uint32_t p = begin; p < end; ++p) {
    const double t = moller_trumbore(soup.data() + std::size_t{9} * bvh.order[p], origin, direction);
    if (t > 0 && t < best) best = t;
  }
  return best;
}

// The positions in `order` that a subtree owns: from its leftmost leaf to its rightmost one.
std::pair<std::uint32_t, std::uint32_t> subtree_range(const Bvh& bvh, std::uint32_t node) {
  std::uint32_t left = node, right = node;
  while (bvh.count[left] == 0) left = bvh.first[left];
  while (bvh.count[right] == 0) right = bvh.first[right] + 1;
  return {bvh.first[left], bvh.first[right] + bvh.count[right]};
}

}  // namespace

Bvh Bvh::build(std::span<const float> soup) {
  Bvh bvh;
  Builder builder(soup, bvh);
  builder.run();
  return bvh;
}

double ray_triangle_hit(std::span<const float> soup, std::uint32_t triangle, const AoVec3& o, const AoVec3& d) {
  return moller_trumbore(soup.data() + std::size_t{9} * triangle, o, d);
}

double Bvh::nearest_hit(std::span<const float> soup, const AoVec3& origin, const AoVec3& direction, double limit,
                        std::span<std::uint32_t> stack) const {
  if (count.empty()) return limit;
  // The tree indexes the soup it was built from; a shorter one would be read out of range.
  assert(soup.size() / 9 >= order.size());
  if (soup.size() / 9 < order.size()) return limit;

  const std::size_t capacity = std::min(stack.size(), kBvhStackEntries);
  double best = limit;
  if (capacity == 0) return scan_range(*this, soup, 0, static_cast<std::uint32_t>(order.size()), origin, direction, best);

  const double inv[3] = {1.0 / direction[0], 1.0 / direction[1], 1.0 / direction[2]};
  // Boxes are tested in sibling pairs before they go on the stack; `near` keeps where the ray
  // enters each, so a hit found meanwhile can still prune it. The root's box is left to its
  // children's.
  double near[kBvhStackEntries];
  std::size_t top = 0;
  stack[top] = 0;
  near[top++] = -kNoEntry;
  while (top > 0) {
    --top;
    const std::uint32_t node = stack[top];
    if (near[top] > best) continue;
    const std::uint32_t n = count[node];
    if (n > 0) {
      best = scan_range(*this, soup, first[node], first[node] + n, origin, direction, best);
      continue;
    }
    if (capacity - top < 2) {
      // No room to descend: test the whole subtree instead of dropping any of it.
      const auto [begin, end] = subtree_range(*this, node);
      best = scan_range(*this, soup, begin, end, origin, direction, best);
      continue;
    }
    // The child the ray enters first goes on top: a near hit found first prunes the far side.
    const std::uint32_t left = first[node];
    double in[2];
    entry_pair(bounds.data() + 6 * std::size_t{left}, origin, inv, best, in);
    const bool left_first = in[0] <= in[1];
    const std::uint32_t a = left_first ? left : left + 1, b = left_first ? left + 1 : left;
    const double near_a = left_first ? in[0] : in[1], near_b = left_first ? in[1] : in[0];
    if (near_b != kNoEntry) stack[top] = b, near[top++] = near_b;
    if (near_a != kNoEntry) stack[top] = a, near[top++] = near_a;
  }
  return best;
}

}  // namespace vantolin::core
