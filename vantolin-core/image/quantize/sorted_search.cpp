// Nearest-point search: the early-exit walk along the first coordinate, and a k-d tree and a float sweep that find the
// same answers faster.
#include "vantolin-core/image/quantize/sorted_search.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include "vantolin-core/image/quantize/metric.h"

namespace vantolin::core {

namespace {

// The sweep holds its float distances on the stack; larger sets take the tree.
constexpr std::size_t kSweepLimit = 256;
// Coordinates and weights up to this size keep float squares and sums far from overflow.
constexpr double kModerate = 1e6;
constexpr float kPad = 1e18f;  // padding points, farther than any moderate point

bool moderate(const float* q) {
  for (int k = 0; k < 4; ++k)
    if (!(std::fabs(q[k]) <= kModerate)) return false;
  return true;
}

using Lane = float __attribute__((vector_size(16)));

Lane load(const float* p) {
  Lane v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

SortedPoints::SortedPoints(std::span<const float> points, double alpha_weight)
    : points_(points.begin(), points.begin() + std::ptrdiff_t(points.size() / 4 * 4)),
      alpha_weight_(alpha_weight),
      prunable_(std::isfinite(alpha_weight) && alpha_weight >= 0) {
  const std::size_t n = points_.size() / 4;
  order_.resize(n);
  std::iota(order_.begin(), order_.end(), 0u);
  std::sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) {
    const float pa = points_[std::size_t(a) * 4], pb = points_[std::size_t(b) * 4];
    assert(!std::isnan(pa) && !std::isnan(pb));
    return pa < pb || (pa == pb && a < b);
  });
  first_.resize(n);
  sorted_.resize(n * 4);
  for (std::size_t i = 0; i < n; ++i) {
    first_[i] = points_[std::size_t(order_[i]) * 4];
    std::copy_n(points_.begin() + std::ptrdiff_t(order_[i]) * 4, 4, sorted_.begin() + std::ptrdiff_t(i) * 4);
  }
  sweepable_ = prunable_ && n > 0 && n <= kSweepLimit && alpha_weight_ <= kModerate &&
               std::all_of(points_.begin(), points_.end(), [](float v) { return std::fabs(v) <= kModerate; });
  if (sweepable_) {
    const std::size_t padded = (n + 3) / 4 * 4;
    rank_.resize(n);
    for (std::size_t i = 0; i < n; ++i) rank_[order_[i]] = std::uint32_t(i);
    for (int k = 0; k < 4; ++k) {
      lanes_[k].assign(padded, kPad);
      for (std::size_t i = 0; i < n; ++i) lanes_[k][i] = sorted_[i * 4 + std::size_t(k)];
    }
  }
  if (prunable_ && n > 0) {
    kd_index_.resize(n);
    std::iota(kd_index_.begin(), kd_index_.end(), 0u);
    kd_nodes_.reserve(n / 4 + 2);
    build(0, std::uint32_t(n));
    kd_points_.resize(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
      std::copy_n(points_.begin() + std::ptrdiff_t(kd_index_[i]) * 4, 4, kd_points_.begin() + std::ptrdiff_t(i) * 4);
    }
  }
}

// Splits at the median of the widest axis (alpha scaled by the square root of its weight).
std::uint32_t SortedPoints::build(std::uint32_t begin, std::uint32_t end) {
  const auto node = std::uint32_t(kd_nodes_.size());
  kd_nodes_.push_back({0, 0, true, begin, end});
  if (end - begin <= 8) return node;
  double widest = 0;
  int axis = -1;
  for (int k = 0; k < 4; ++k) {
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    for (std::uint32_t i = begin; i < end; ++i) {
      const float v = points_[std::size_t(kd_index_[i]) * 4 + std::size_t(k)];
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    const double spread = (double(hi) - double(lo)) * (k == 3 ? std::sqrt(alpha_weight_) : 1.0);
    if (spread > widest) widest = spread, axis = k;
  }
  if (axis < 0) return node;  // all points alike
  const std::uint32_t mid = begin + (end - begin) / 2;
  std::nth_element(kd_index_.begin() + begin, kd_index_.begin() + mid, kd_index_.begin() + end,
                   [&](std::uint32_t a, std::uint32_t b) {
                     return points_[std::size_t(a) * 4 + std::size_t(axis)] <
                            points_[std::size_t(b) * 4 + std::size_t(axis)];
                   });
  const float split = points_[std::size_t(kd_index_[mid]) * 4 + std::size_t(axis)];
  const std::uint32_t low = build(begin, mid);
  const std::uint32_t high = build(mid, end);
  kd_nodes_[node] = {split, std::uint8_t(axis), false, low, high};
  return node;
}

// Low points have the split coordinate at or below `split`, high ones at or above, so the
// squared gap to the split plane never exceeds that term of any point beyond it.
void SortedPoints::search(std::uint32_t at, const float* q, Found& best) const {
  const KdNode& node = kd_nodes_[at];
  if (node.leaf) {
    for (std::uint32_t i = node.a; i < node.b; ++i) {
      const float* p = kd_points_.data() + std::size_t(i) * 4;
      const double d = metric_distance(q, p, alpha_weight_);
      const std::uint32_t index = kd_index_[i];
      if (d < best.distance || (d == best.distance && index < best.index)) {
        const double g = double(q[0]) - double(p[0]);
        best = {index, d, g * g};
      }
    }
    return;
  }
  const double diff = double(q[node.axis]) - double(node.split);
  const bool low_first = diff < 0;
  search(low_first ? node.a : node.b, q, best);
  const double bound = node.axis == 3 ? alpha_weight_ * (diff * diff) : diff * diff;
  if (bound <= best.distance) search(low_first ? node.b : node.a, q, best);
}

// The search as it is defined: one step at a time to the side with the smaller gap.
std::uint32_t SortedPoints::walk(const float* q) const {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const auto n = std::ptrdiff_t(order_.size());
  if (n == 0) return 0;
  const double x = q[0];
  std::ptrdiff_t up = std::lower_bound(first_.begin(), first_.end(), q[0]) - first_.begin();
  std::ptrdiff_t down = up - 1;
  double best = kInf;
  std::uint32_t best_index = 0;
  bool found = false;
  while (down >= 0 || up < n) {
    const double gap_down = down >= 0 ? x - double(first_[std::size_t(down)]) : kInf;
    const double gap_up = up < n ? double(first_[std::size_t(up)]) - x : kInf;
    const bool take_down = gap_down <= gap_up;
    const double g = take_down ? gap_down : gap_up;
    if (best <= g * g) break;
    const std::uint32_t index = take_down ? order_[std::size_t(down--)] : order_[std::size_t(up++)];
    const double d = metric_distance(q, point(index), alpha_weight_);
    if (d < best || (d == best && index < best_index)) {
      best = d;
      best_index = index;
      found = true;
    }
  }
  return found ? best_index : 0;
}

// The lowest-index nearest point of all, by float distances first: every float distance is within a
// millionth (relative, plus a tiny absolute part) of the exact one, so a point whose float distance
// is more than a ten-thousandth above the least cannot be nearest, and the few left are measured
// exactly. A hint bounds the nearest distance, so only points whose first coordinate is that close
// are swept. Needs a sweepable set and a moderate query.
SortedPoints::Found SortedPoints::sweep(const float* q, std::uint32_t hint) const {
  const std::size_t n = order_.size();
  std::size_t from = 0, to = lanes_[0].size();
  if (hint < n) {
    // A point at most `bound` away has its squared first gap at most `bound` (the other terms
    // only add); the slack covers the roundings of the gap, the root and the ends.
    const double bound = metric_distance(q, point(hint), alpha_weight_);
    const double x = q[0];
    const double r = std::sqrt(bound) * (1 + 1e-9) + std::fabs(x) * 1e-15 + 1e-300;
    const double lo = x - r, hi = x + r;
    // Whole groups of four outwards from the hint's own: every point before `from` is below
    // `lo`, every point from `to` on above `hi`.
    from = rank_[hint] / 4 * 4;
    to = from + 4;
    while (from > 0 && double(first_[from - 1]) >= lo) from -= 4;
    while (to < n && double(first_[to]) <= hi) to += 4;
  }
  float distance[kSweepLimit];
  const Lane q0 = {q[0], q[0], q[0], q[0]}, q1 = {q[1], q[1], q[1], q[1]}, q2 = {q[2], q[2], q[2], q[2]},
             q3 = {q[3], q[3], q[3], q[3]};
  const float w = float(alpha_weight_);
  const Lane weight = {w, w, w, w};
  Lane least = {kPad, kPad, kPad, kPad};
  least *= least;
  for (std::size_t j = from; j < to; j += 4) {
    const Lane d0 = load(&lanes_[0][j]) - q0, d1 = load(&lanes_[1][j]) - q1, d2 = load(&lanes_[2][j]) - q2,
               d3 = load(&lanes_[3][j]) - q3;
    const Lane d = d0 * d0 + d1 * d1 + d2 * d2 + weight * (d3 * d3);
    std::memcpy(&distance[j], &d, sizeof d);
    least = d < least ? d : least;
  }
  const float m = std::min(std::min(least[0], least[1]), std::min(least[2], least[3]));
  const float limit = m * 1.0001f + 1e-30f;
  const Lane limits = {limit, limit, limit, limit};
  Found best{0, std::numeric_limits<double>::infinity(), 0};
  for (std::size_t j = from; j < to; j += 4) {
    const auto near = load(&distance[j]) <= limits;
    if (!(near[0] | near[1] | near[2] | near[3])) continue;
    for (std::size_t k = j; k < std::min(j + 4, n); ++k) {
      if (!(distance[k] <= limit)) continue;
      const std::uint32_t index = order_[k];
      const double d = metric_distance(q, point(index), alpha_weight_);
      if (d < best.distance || (d == best.distance && index < best.index)) best = {index, d, 0};
    }
  }
  const double g = double(q[0]) - double(point(best.index)[0]);
  best.gap2 = g * g;
  return best;
}

// The lowest-index nearest point of all, through the k-d tree: a subtree is skipped only when
// its plane alone is farther than the best, so every point at the nearest distance is seen.
// Needs non-negative distance terms and a finite query.
SortedPoints::Found SortedPoints::scan(const float* q, std::uint32_t hint) const {
  if (sweepable_ && moderate(q)) {
    const Found swept = sweep(q, hint);
    if (swept.distance < std::numeric_limits<double>::infinity()) return swept;
  }
  Found best{0, std::numeric_limits<double>::infinity(), 0};
  if (hint < order_.size()) {
    const float* p = point(hint);
    const double g = double(q[0]) - double(p[0]);
    best = {hint, metric_distance(q, p, alpha_weight_), g * g};
  }
  search(0, q, best);
  return best;
}

bool SortedPoints::fast_path(const float* q) const {
  return prunable_ && !order_.empty() && std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2]) &&
         std::isfinite(q[3]);
}

std::uint32_t SortedPoints::linear(const float* q) const {
  const std::uint32_t n = count();
  std::uint32_t best_index = 0;
  double best = std::numeric_limits<double>::infinity();
  for (std::uint32_t i = 0; i < n; ++i) {
    const double d = metric_distance(q, point(i), alpha_weight_);
    if (d < best) {
      best = d;
      best_index = i;
    }
  }
  return best_index;
}

std::uint32_t SortedPoints::nearest_early_exit(const float* q, std::uint32_t hint) const {
  if (!fast_path(q)) return walk(q);
  // The walk visits every point whose squared gap is below the nearest distance, so it finds
  // the scan's answer, unless that point's distance is its squared gap alone: then the walk
  // may stop just before it, and only the walk itself can say.
  const Found found = scan(q, hint);
  if (!(found.distance < std::numeric_limits<double>::infinity()) || found.gap2 == found.distance) return walk(q);
  return found.index;
}

std::uint32_t SortedPoints::nearest_exhaustive(const float* q) const {
  if (!fast_path(q)) return linear(q);
  const Found found = scan(q, kNoHint);
  return found.distance < std::numeric_limits<double>::infinity() ? found.index : linear(q);
}

}  // namespace vantolin::core
