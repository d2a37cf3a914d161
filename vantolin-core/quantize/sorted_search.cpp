// Nearest-point search outwards from the query's first coordinate.
#include "vantolin-core/quantize/sorted_search.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <numeric>

#include "vantolin-core/quantize/metric.h"

namespace vantolin::core {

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

// Every point whose squared gap is within the best distance, each side scanned in turn: the
// lowest-index nearest point of all. Needs non-negative distance terms and a finite query.
SortedPoints::Found SortedPoints::scan(const float* q, std::uint32_t hint) const {
  const auto n = std::ptrdiff_t(order_.size());
  const double x = q[0], q1 = q[1], q2 = q[2], q3 = q[3], aw = alpha_weight_;
  Found best{0, std::numeric_limits<double>::infinity(), 0};
  if (hint < order_.size()) {
    const float* p = point(hint);
    const double g = double(p[0]) - x;
    best = {hint, metric_distance(q, p, aw), g * g};
  }
  const std::ptrdiff_t start = std::lower_bound(first_.begin(), first_.end(), q[0]) - first_.begin();
  // The same sum, in the same order, as metric_distance; the p0 term is the squared gap.
  auto visit = [&](std::ptrdiff_t at, double g2) {
    const float* p = sorted_.data() + at * 4;
    const double d1 = double(p[1]) - q1;
    const double partial = g2 + d1 * d1;
    if (partial > best.distance) return;  // the other terms only add
    const double d2 = double(p[2]) - q2, d3 = double(p[3]) - q3;
    const double d = partial + d2 * d2 + aw * (d3 * d3);
    const std::uint32_t index = order_[std::size_t(at)];
    if (d < best.distance || (d == best.distance && index < best.index)) best = {index, d, g2};
  };
  for (std::ptrdiff_t up = start; up < n; ++up) {
    const double g = double(first_[std::size_t(up)]) - x;
    if (g * g > best.distance) break;
    visit(up, g * g);
  }
  for (std::ptrdiff_t down = start - 1; down >= 0; --down) {
    const double g = x - double(first_[std::size_t(down)]);
    if (g * g > best.distance) break;
    visit(down, g * g);
  }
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
