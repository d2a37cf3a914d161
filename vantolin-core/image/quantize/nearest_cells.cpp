// The cell grid for nearest-entry queries: a point's nearest entry is within every entry's farthest
// reach of its cell, so entries whose nearest reach of the cell is beyond the least farthest reach
// are never nearest for any point in it.
#include "vantolin-core/image/quantize/nearest_cells.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantolin::core {

namespace {

// Cells a side for the colour axes and for alpha; tuned on a 2048² photo at 256 colours.
constexpr std::uint32_t kColourBins = 32;
constexpr std::uint32_t kAlphaBins = 8;
constexpr double kModerate = 1e6;

// One axis's share of every entry's nearest and farthest reach of a cell spanning l .. h; built
// twice, the AVX build taking four entries at a time, with the same sums.
[[gnu::target_clones("avx", "default")]] void add_axis_reach(const double* v, std::uint32_t n, double l, double h,
                                                           double weight, double* reach, double* farthest) {
  for (std::uint32_t i = 0; i < n; ++i) {
    const double below = l - v[i], above = v[i] - h;
    const double gap = std::max(0.0, below > above ? below : above);
    const double a = std::fabs(v[i] - l), b = std::fabs(v[i] - h);
    const double span = a > b ? a : b;
    reach[i] += weight * gap * gap;
    farthest[i] += weight * span * span;
  }
}

}  // namespace

NearestCells::NearestCells(const PaletteMatcher& matcher) : matcher_(matcher), alpha_weight_(matcher.alpha_weight()) {
  const std::uint32_t n = matcher.count();
  usable_ = n > 0 && n <= 0xFFFF && std::isfinite(alpha_weight_) && alpha_weight_ >= 0 && alpha_weight_ <= kModerate;
  if (!usable_) return;
  std::size_t cells = 1;
  for (int k = 0; k < 4; ++k) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (std::uint32_t i = 0; i < n; ++i) lo = std::min(lo, double(matcher.point(i)[k])), hi = std::max(hi, double(matcher.point(i)[k]));
    if (!(std::fabs(lo) <= kModerate && std::fabs(hi) <= kModerate)) {
      usable_ = false;
      return;
    }
    // Dithered points stray a little beyond the palette.
    const double margin = (hi - lo) * 0.05 + 1e-3;
    low_[k] = lo - margin;
    bins_[std::size_t(k)] = k == 3 ? (hi > lo ? kAlphaBins : 1) : kColourBins;
    width_[k] = (hi - lo + 2 * margin) / bins_[std::size_t(k)];
    inverse_[k] = 1 / width_[k];
    cells *= bins_[std::size_t(k)];
  }
  spans_.assign(cells, Span{});
  for (int k = 0; k < 4; ++k) {
    coords_[std::size_t(k)].resize(n);
    for (std::uint32_t i = 0; i < n; ++i) coords_[std::size_t(k)][i] = matcher.point(i)[k];
  }
  reach_.resize(n);
  far_.resize(n);
}

void NearestCells::make_cell(std::uint32_t cell) {
  // The cell's box, widened by a millionth of a cell so rounding never leaves a query outside it.
  std::array<double, 4> lo{}, hi{};
  std::uint32_t rest = cell;
  for (int k = 0; k < 4; ++k) {
    const std::uint32_t at = rest % bins_[std::size_t(k)];
    rest /= bins_[std::size_t(k)];
    lo[k] = low_[k] + at * width_[k] - width_[k] * 1e-6;
    hi[k] = low_[k] + (at + 1) * width_[k] + width_[k] * 1e-6;
  }
  const std::uint32_t n = matcher_.count();
  // Entry by entry, each axis in turn.
  double* reach = reach_.data();
  double* farthest = far_.data();
  for (std::uint32_t i = 0; i < n; ++i) reach[i] = 0, farthest[i] = 0;
  for (int k = 0; k < 4; ++k) {
    add_axis_reach(coords_[std::size_t(k)].data(), n, lo[k], hi[k], k == 3 ? alpha_weight_ : 1.0, reach, farthest);
  }
  double least_far = std::numeric_limits<double>::infinity();
  for (std::uint32_t i = 0; i < n; ++i) least_far = std::min(least_far, farthest[i]);
  // The slack covers the roundings of these sums and of the distances the queries measure.
  const double limit = least_far * (1 + 1e-7) + 1e-30;
  const auto start = std::uint32_t(lists_.size());
  for (std::uint32_t i = 0; i < n; ++i) {
    if (reach[i] <= limit) {
      const float* p = matcher_.point(i);
      lists_.push_back(std::uint16_t(i));
      points_.push_back({p[0], p[1], p[2], p[3]});
    }
  }
  spans_[cell] = {start, std::uint32_t(lists_.size()) - start};
}

std::uint32_t NearestCells::nearest(const MetricPoint& q, std::uint32_t hint) {
  if (!usable_) return matcher_.nearest_point(q, hint);
  std::uint32_t cell = 0, scale = 1;
  for (int k = 0; k < 4; ++k) {
    const double at = (double(q[std::size_t(k)]) - low_[k]) * inverse_[k];
    // NaN and points off the grid fail here.
    if (!(at >= 0 && at < bins_[std::size_t(k)])) return matcher_.nearest_point(q, hint);
    cell += std::uint32_t(at) * scale;
    scale *= bins_[std::size_t(k)];
  }
  if (spans_[cell].start == kUnmade) make_cell(cell);
  const Span span = spans_[cell];
  const std::uint16_t* list = lists_.data() + span.start;
  const std::array<float, 4>* points = points_.data() + span.start;
  // Lists ascend by index, so among equal distances the first seen stays; the choice is
  // branch-free, as which entry wins is unpredictable on a noisy image.
  std::uint32_t best = list[0];
  double best_distance = metric_distance(q.data(), points[0].data(), alpha_weight_);
  for (std::uint32_t j = 1; j < span.count; ++j) {
    const double d = metric_distance(q.data(), points[j].data(), alpha_weight_);
    const std::uint32_t nearer = 0u - std::uint32_t(d < best_distance);
    best ^= (best ^ list[j]) & nearer;
    best_distance = d < best_distance ? d : best_distance;
  }
  // Where the nearest distance is the squared first gap alone, the matcher's walk decides.
  const double g = double(q[0]) - double(matcher_.point(best)[0]);
  if (g * g == best_distance) return matcher_.nearest_point(q, hint);
  return best;
}

}  // namespace vantolin::core
