// Median-split BVH over a triangle soup: Hoare's selection (FIND, CACM 1961) for the split, the
// Kay–Kajiya slab test ("Ray tracing complex scenes", SIGGRAPH 1986) for the boxes and the
// Möller–Trumbore ray/triangle intersection ("Fast, minimum storage ray/triangle intersection",
// JGT 1997) in the leaves.
#include "vantolin-core/image/ao/bvh.h"

#include <emmintrin.h>
#include <xmmintrin.h>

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

// Both trees start alike: each triangle's box, the triangles in their own order, and room for
// the nodes of a binary tree over them. Returns the triangle count.
std::size_t start_tree(std::span<const float> soup, std::vector<float>& boxes, Bvh& tree) {
  const std::size_t n = soup.size() / 9;
  assert(n < (std::size_t{1} << 31));
  boxes.resize(n * 6);
  tree.order.resize(n);
  for (std::size_t t = 0; t < n; ++t) {
    const float* c = soup.data() + 9 * t;
    for (int a = 0; a < 3; ++a) {
      // Compared so that a NaN coordinate never becomes a bound.
      float lo = kInf, hi = -kInf;
      for (int k = 0; k < 3; ++k) {
        if (c[3 * k + a] < lo) lo = c[3 * k + a];
        if (c[3 * k + a] > hi) hi = c[3 * k + a];
      }
      boxes[6 * t + a] = lo;
      boxes[6 * t + 3 + a] = hi;
    }
    tree.order[t] = static_cast<std::uint32_t>(t);
  }
  tree.bounds.reserve(2 * n * 6);
  tree.first.reserve(2 * n);
  tree.count.reserve(2 * n);
  return n;
}

class Builder {
 public:
  Builder(std::span<const float> soup, Bvh& bvh) : bvh_(bvh) {
    const std::size_t n = start_tree(soup, boxes_, bvh_);
    centroids_.resize(n * 3);
    for (std::size_t t = 0; t < n; ++t) {
      const float* c = soup.data() + 9 * t;
      for (int a = 0; a < 3; ++a) {
        centroids_[3 * t + a] = static_cast<float>((static_cast<double>(c[a]) + c[3 + a] + c[6 + a]) / 3.0);
      }
    }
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

// moller_trumbore on triangles a and b side by side, the same operations in the same order lane by
// lane: best, or the smaller of their hits between 0 and best.
inline double moller_trumbore_pair(const float* a, const float* b, const __m128d o[3], const __m128d d[3],
                                   double best) {
  __m128d c0[3], e1[3], e2[3];
  for (int k = 0; k < 3; ++k) {
    c0[k] = _mm_set_pd(b[k], a[k]);
    e1[k] = _mm_sub_pd(_mm_set_pd(b[3 + k], a[3 + k]), c0[k]);
    e2[k] = _mm_sub_pd(_mm_set_pd(b[6 + k], a[6 + k]), c0[k]);
  }
  const auto mul = [](__m128d x, __m128d y) { return _mm_mul_pd(x, y); };
  const __m128d px = _mm_sub_pd(mul(d[1], e2[2]), mul(d[2], e2[1]));
  const __m128d py = _mm_sub_pd(mul(d[2], e2[0]), mul(d[0], e2[2]));
  const __m128d pz = _mm_sub_pd(mul(d[0], e2[1]), mul(d[1], e2[0]));
  const __m128d det = _mm_add_pd(_mm_add_pd(mul(e1[0], px), mul(e1[1], py)), mul(e1[2], pz));
  const __m128d sx = _mm_sub_pd(o[0], c0[0]), sy = _mm_sub_pd(o[1], c0[1]), sz = _mm_sub_pd(o[2], c0[2]);
  const __m128d u = _mm_div_pd(_mm_add_pd(_mm_add_pd(mul(sx, px), mul(sy, py)), mul(sz, pz)), det);
  const __m128d qx = _mm_sub_pd(mul(sy, e1[2]), mul(sz, e1[1]));
  const __m128d qy = _mm_sub_pd(mul(sz, e1[0]), mul(sx, e1[2]));
  const __m128d qz = _mm_sub_pd(mul(sx, e1[1]), mul(sy, e1[0]));
  const __m128d v = _mm_div_pd(_mm_add_pd(_mm_add_pd(mul(d[0], qx), mul(d[1], qy)), mul(d[2], qz)), det);
  const __m128d t = _mm_div_pd(_mm_add_pd(_mm_add_pd(mul(e2[0], qx), mul(e2[1], qy)), mul(e2[2], qz)), det);
  const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1);
  const __m128d abs_det = _mm_andnot_pd(_mm_set1_pd(-0.0), det);
  // Comparisons with a NaN are false here as in the scalar tests, so the same triangles drop out.
  const __m128d out =
      _mm_or_pd(_mm_or_pd(_mm_cmplt_pd(abs_det, _mm_set1_pd(1e-12)), _mm_cmplt_pd(u, zero)),
                _mm_or_pd(_mm_or_pd(_mm_cmpgt_pd(u, one), _mm_cmplt_pd(v, zero)), _mm_cmpgt_pd(_mm_add_pd(u, v), one)));
  const __m128d counts = _mm_andnot_pd(out, _mm_and_pd(_mm_cmpgt_pd(t, zero), _mm_cmplt_pd(t, _mm_set1_pd(best))));
  const int mask = _mm_movemask_pd(counts);
  if (mask == 0) return best;
  alignas(16) double ts[2];
  _mm_store_pd(ts, t);
  if ((mask & 1) && ts[0] < best) best = ts[0];
  if ((mask & 2) && ts[1] < best) best = ts[1];
  return best;
}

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

double box_area(const float* b) {
  const double x = double(b[3]) - b[0], y = double(b[4]) - b[1], z = double(b[5]) - b[2];
  return x * y + y * z + z * x;
}

// A second tree over the same triangles for the wide walk only, split where the surface-area
// heuristic (binned over 16 centroid slices per axis, as in Wald, "On fast construction of
// SAH-based bounding volume hierarchies", 2007) expects the fewest box and triangle tests.
class SahBuilder {
 public:
  SahBuilder(std::span<const float> soup, Bvh& tree) : tree_(tree) {
    const std::size_t n = start_tree(soup, boxes_, tree_);
    centroids_.resize(n * 3);
    for (std::size_t t = 0; t < n; ++t) {
      for (int a = 0; a < 3; ++a) centroids_[3 * t + a] = 0.5f * boxes_[6 * t + a] + 0.5f * boxes_[6 * t + 3 + a];
    }
  }

  void run() {
    const auto n = static_cast<std::uint32_t>(tree_.order.size());
    if (n == 0) return;
    push_node(0, n);
    while (!tasks_.empty()) {
      const BuildTask task = tasks_.back();
      tasks_.pop_back();
      split(task);
    }
  }

 private:
  static constexpr int kBins = 16;

  struct Bin {
    float box[6] = {kInf, kInf, kInf, -kInf, -kInf, -kInf};
    std::uint32_t count = 0;
    void grow(const float* b) {
      for (int a = 0; a < 3; ++a) {
        if (b[a] < box[a]) box[a] = b[a];
        if (b[3 + a] > box[3 + a]) box[3 + a] = b[3 + a];
      }
    }
  };

  void push_node(std::uint32_t start, std::uint32_t end) {
    Bin all;
    for (std::uint32_t p = start; p < end; ++p) all.grow(boxes_.data() + 6 * tree_.order[p]);
    const auto node = static_cast<std::uint32_t>(tree_.count.size());
    tree_.bounds.insert(tree_.bounds.end(), all.box, all.box + 6);
    tree_.first.push_back(0);
    tree_.count.push_back(0);
    tasks_.push_back({node, start, end});
  }

  static double area(const float* b) {
    if (!(b[3] >= b[0])) return 0;  // an empty slice
    return box_area(b);
  }

  int bin_of(std::uint32_t triangle, int axis, float lo, float scale) const {
    const float b = (centroids_[3 * triangle + axis] - lo) * scale;
    // A centroid that is not a number goes to the first slice.
    return b > 0 ? std::min(kBins - 1, static_cast<int>(b)) : 0;
  }

  void split(const BuildTask& task) {
    const std::uint32_t n = task.end - task.start;
    if (n <= kLeafSize) {
      tree_.first[task.node] = task.start;
      tree_.count[task.node] = n;
      return;
    }
    float lo[3] = {kInf, kInf, kInf}, hi[3] = {-kInf, -kInf, -kInf};
    for (std::uint32_t p = task.start; p < task.end; ++p) {
      for (int a = 0; a < 3; ++a) {
        const float c = centroids_[3 * tree_.order[p] + a];
        if (c < lo[a]) lo[a] = c;
        if (c > hi[a]) hi[a] = c;
      }
    }
    double best_cost = std::numeric_limits<double>::infinity();
    int best_axis = -1, best_bin = 0;
    float scale[3];
    for (int axis = 0; axis < 3; ++axis) {
      const float extent = hi[axis] - lo[axis];
      scale[axis] = extent > 0 ? float(kBins) / extent : 0;
    }
    // One pass fills the slices of all three axes.
    Bin bins[3][kBins];
    for (std::uint32_t p = task.start; p < task.end; ++p) {
      const std::uint32_t t = tree_.order[p];
      const float* box = boxes_.data() + 6 * t;
      for (int axis = 0; axis < 3; ++axis) {
        Bin& b = bins[axis][bin_of(t, axis, lo[axis], scale[axis])];
        b.grow(box);
        ++b.count;
      }
    }
    for (int axis = 0; axis < 3; ++axis) {
      if (scale[axis] == 0) continue;
      // Costs of every cut between slices: the right sides swept backwards, the left forwards.
      double right_cost[kBins];
      Bin right;
      for (int b = kBins - 1; b > 0; --b) {
        right.grow(bins[axis][b].box);
        right.count += bins[axis][b].count;
        right_cost[b] = area(right.box) * right.count;
      }
      Bin left;
      for (int b = 0; b + 1 < kBins; ++b) {
        left.grow(bins[axis][b].box);
        left.count += bins[axis][b].count;
        if (left.count == 0 || left.count == n) continue;
        const double cost = area(left.box) * left.count + right_cost[b + 1];
        if (cost < best_cost) best_cost = cost, best_axis = axis, best_bin = b + 1;
      }
    }
    std::uint32_t mid;
    if (best_axis >= 0) {
      std::uint32_t* begin = tree_.order.data() + task.start;
      mid = task.start + static_cast<std::uint32_t>(std::partition(begin, begin + n,
                                                                   [&](std::uint32_t t) {
                                                                     return bin_of(t, best_axis, lo[best_axis],
                                                                                   scale[best_axis]) < best_bin;
                                                                   }) -
                                                    begin);
    } else {
      // Centroids that no slice tells apart: halves in any order still make a sound tree.
      mid = task.start + n / 2;
    }
    const auto left = static_cast<std::uint32_t>(tree_.count.size());
    push_node(task.start, mid);
    push_node(mid, task.end);
    tree_.first[task.node] = left;
  }

  Bvh& tree_;
  std::vector<float> boxes_;
  std::vector<float> centroids_;
  std::vector<BuildTask> tasks_;
};

// Gathers up to four descendants of every inner node of a surface-area tree, at most two levels
// down, into one wide node. The wide boxes are the tree's, pushed out by a margin that covers every
// rounding of the single-precision slab test for rays starting within four times the model's
// extent, so that test never rejects a box holding a hit that double precision finds.
void build_wide(Bvh& bvh, std::span<const float> soup) {
  bvh.wide.clear();
  bvh.ordered_corners.clear();
  if (bvh.count.empty()) return;
  double extent = 0;
  for (int k = 0; k < 6; ++k) extent = std::max(extent, std::fabs(double(bvh.bounds[k])));
  // Such models take the double-precision path only.
  if (!(extent >= 1e-20 && extent <= 1e15)) return;
  bvh.wide_extent = extent;
  bvh.wide_margin = static_cast<float>(extent * 0x1p-18);
  Bvh tree;
  SahBuilder(soup, tree).run();

  bvh.ordered_corners.resize(tree.order.size() * 9);
  for (std::size_t p = 0; p < tree.order.size(); ++p) {
    std::copy_n(soup.data() + std::size_t{9} * tree.order[p], 9, bvh.ordered_corners.data() + 9 * p);
  }

  struct Work {
    std::uint32_t wide, node, depth;
  };
  std::vector<Work> work;
  bvh.wide.reserve(tree.count.size() / 2 + 1);
  bvh.wide.emplace_back();
  work.push_back({0, 0, 1});
  std::uint32_t depth = 1;
  while (!work.empty()) {
    const Work w = work.back();
    work.pop_back();
    depth = std::max(depth, w.depth);
    std::uint32_t slots[4];
    int n = 0;
    if (tree.count[w.node] > 0) {
      slots[n++] = w.node;
    } else {
      slots[n++] = tree.first[w.node];
      slots[n++] = tree.first[w.node] + 1;
      for (int opened = 0; opened < 2 && n < 4; ++opened) {
        // Open the largest inner child: the boxes a ray most likely meets get split.
        int pick = -1;
        for (int k = 0; k < n; ++k) {
          if (tree.count[slots[k]] > 0) continue;
          if (pick < 0 ||
              box_area(&tree.bounds[6 * std::size_t{slots[k]}]) > box_area(&tree.bounds[6 * std::size_t{slots[pick]}]))
            pick = k;
        }
        if (pick < 0) break;
        const std::uint32_t inner = slots[pick];
        slots[pick] = tree.first[inner];
        slots[n++] = tree.first[inner] + 1;
      }
    }
    BvhWideNode node;
    for (int k = 0; k < 4; ++k) {
      for (int a = 0; a < 3; ++a) node.lo[a][k] = kInf, node.hi[a][k] = -kInf;
      node.child[k] = 0;
      node.count[k] = 0;
      if (k >= n) continue;
      const float* b = &tree.bounds[6 * std::size_t{slots[k]}];
      for (int a = 0; a < 3; ++a) {
        node.lo[a][k] = b[a] - bvh.wide_margin;
        node.hi[a][k] = b[3 + a] + bvh.wide_margin;
      }
      if (tree.count[slots[k]] > 0) {
        node.child[k] = tree.first[slots[k]];
        node.count[k] = tree.count[slots[k]];
      } else {
        node.child[k] = static_cast<std::uint32_t>(bvh.wide.size());
        bvh.wide.emplace_back();
        work.push_back({node.child[k], slots[k], w.depth + 1});
      }
    }
    bvh.wide[w.wide] = node;
  }
  bvh.wide_depth = depth;
}

// The float at or above v (infinity past the float range).
float float_at_least(double v) {
  float f = static_cast<float>(v);
  if (double(f) < v) f = std::nextafter(f, kInf);
  return f;
}

}  // namespace

Bvh Bvh::build(std::span<const float> soup) {
  Bvh bvh;
  Builder builder(soup, bvh);
  builder.run();
  build_wide(bvh, soup);
  return bvh;
}

bool Bvh::wide_path_fits(const AoVec3& origin, const AoVec3& direction, std::size_t stack_size) const {
  if (wide.empty() || stack_size < std::min<std::size_t>(kBvhStackEntries, 3 * std::size_t{wide_depth} + 2))
    return false;
  for (int a = 0; a < 3; ++a) {
    if (!(std::fabs(origin[a]) <= 4 * wide_extent)) return false;
    const double d = std::fabs(direction[a]);
    if (d != 0 && !(d >= 1e-20 && d <= 1e20)) return false;
  }
  return true;
}

double Bvh::wide_nearest_hit(std::span<const float> soup, const AoVec3& origin, const AoVec3& direction, double limit,
                             std::span<std::uint32_t> stack) const {
  double best = limit;
  __m128 o[3], inv[3];
  __m128d od[3], dd[3];
  bool negative[3];
  for (int a = 0; a < 3; ++a) {
    od[a] = _mm_set1_pd(origin[a]);
    dd[a] = _mm_set1_pd(direction[a]);
    o[a] = _mm_set1_ps(static_cast<float>(origin[a]));
    const double r = 1.0 / direction[a];
    inv[a] = _mm_set1_ps(static_cast<float>(r));
    // The sign of a zero counts too: 1 / -0 is -infinity, and the box's high side comes first.
    negative[a] = std::signbit(r);
  }
  const std::size_t capacity = std::min(stack.size(), kBvhStackEntries);
  float near[kBvhStackEntries];
  std::uint32_t leaf_count[kBvhStackEntries];  // 0 for a wide node
  std::size_t top = 0;
  stack[top] = 0;
  leaf_count[top] = 0;
  near[top++] = 0;
  __m128 upper_bound = _mm_set1_ps(float_at_least(best));
  while (top > 0) {
    --top;
    if (near[top] > best) continue;
    const std::uint32_t entry = stack[top];
    if (leaf_count[top] > 0) {
      const float* c = ordered_corners.data() + std::size_t{9} * entry;
      const double before = best;
      const std::uint32_t n = leaf_count[top];
      std::uint32_t k = 0;
      for (; k + 1 < n; k += 2, c += 18) best = moller_trumbore_pair(c, c + 9, od, dd, best);
      if (k < n) best = moller_trumbore_pair(c, c, od, dd, best);
      if (best != before) upper_bound = _mm_set1_ps(float_at_least(best));
      continue;
    }
    const BvhWideNode& node = wide[entry];
    // The max and min keep their second operand when the first is not a number (a ray lying in
    // a slab's plane), so such an axis never rejects a box.
    __m128 lower = _mm_setzero_ps(), upper = upper_bound;
    for (int a = 0; a < 3; ++a) {
      const __m128 lo = _mm_load_ps(node.lo[a]), hi = _mm_load_ps(node.hi[a]);
      const __m128 t_in = _mm_mul_ps(_mm_sub_ps(negative[a] ? hi : lo, o[a]), inv[a]);
      const __m128 t_out = _mm_mul_ps(_mm_sub_ps(negative[a] ? lo : hi, o[a]), inv[a]);
      lower = _mm_max_ps(t_in, lower);
      upper = _mm_min_ps(t_out, upper);
    }
    int mask = _mm_movemask_ps(_mm_cmple_ps(lower, upper));
    if (mask == 0) continue;
    alignas(16) float in[4];
    _mm_store_ps(in, lower);
    // Children the ray enters later go deeper in the stack, so the nearest is taken next.
    int slots[4];
    int n = 0;
    for (; mask != 0; mask &= mask - 1) {
      const int k = __builtin_ctz(static_cast<unsigned>(mask));
      int i = n++;
      for (; i > 0 && in[slots[i - 1]] < in[k]; --i) slots[i] = slots[i - 1];
      slots[i] = k;
    }
    if (top + std::size_t(n) > capacity) {
      // Cannot happen for the depths the fit test allows; kept so a fault can never write past.
      assert(false);
      return nearest_hit_binary(soup, origin, direction, limit, stack);
    }
    for (int i = 0; i < n; ++i) {
      const int k = slots[i];
      // Fetched now, so the memory is on its way while nearer children are tested.
      const char* data = node.count[k] > 0
                             ? reinterpret_cast<const char*>(ordered_corners.data() + std::size_t{9} * node.child[k])
                             : reinterpret_cast<const char*>(&wide[node.child[k]]);
      _mm_prefetch(data, _MM_HINT_T0);
      _mm_prefetch(data + 64, _MM_HINT_T0);
      if (node.count[k] > 3) _mm_prefetch(data + 128, _MM_HINT_T0);  // four triangles span three lines
      stack[top] = node.child[k], leaf_count[top] = node.count[k], near[top++] = in[k];
    }
  }
  return best;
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
  // No t is both above 0 and below such a limit.
  if (!(limit > 0)) return limit;
  if (wide_path_fits(origin, direction, stack.size())) return wide_nearest_hit(soup, origin, direction, limit, stack);
  return nearest_hit_binary(soup, origin, direction, limit, stack);
}

double Bvh::nearest_hit_binary(std::span<const float> soup, const AoVec3& origin, const AoVec3& direction, double limit,
                               std::span<std::uint32_t> stack) const {
  const std::size_t capacity = std::min(stack.size(), kBvhStackEntries);
  double best = limit;
  if (capacity == 0)
    return scan_range(*this, soup, 0, static_cast<std::uint32_t>(order.size()), origin, direction, best);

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
