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
  for (std::size_t i = 0; i < n; ++i) first_[i] = points_[std::size_t(order_[i]) * 4];
}

template <bool kExhaustive>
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
    // The exhaustive walk still looks at points whose gap alone equals the best, for ties.
    if (kExhaustive ? best < g * g : best <= g * g) break;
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

std::uint32_t SortedPoints::nearest_early_exit(const float* q) const { return walk<false>(q); }

std::uint32_t SortedPoints::nearest_exhaustive(const float* q) const {
  if (!prunable_ || std::isnan(q[0]) || std::isnan(q[1]) || std::isnan(q[2]) || std::isnan(q[3])) {
    return linear(q);
  }
  return walk<true>(q);
}

}  // namespace vantolin::core
