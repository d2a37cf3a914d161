// The cell grid for nearest-entry queries: a point's nearest entry is within every entry's farthest
// reach of its cell, so entries whose nearest reach of the cell is beyond the least farthest reach
// are never nearest for any point in it.
#include "vantolin-core/image/quantize/nearest_cells.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/avx_clones.h"

namespace vantolin::core {

namespace {

// Cells a side for the colour axes and for alpha; tuned on a 2048² photo at 256 colours.
constexpr std::uint32_t kColourBins = 32;
constexpr std::uint32_t kAlphaBins = 8;
constexpr double kModerate = 1e6;

// One axis's share of every entry's nearest and farthest reach of a cell spanning l .. h; built
// twice, the AVX build taking four entries at a time, with the same sums.
[[VANTOLIN_AVX_CLONES]] void add_axis_reach(const double* v, std::uint32_t n, double l, double h, double weight,
                                            double* reach, double* farthest) {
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
    for (std::uint32_t i = 0; i < n; ++i)
      lo = std::min(lo, double(matcher.point(i)[k])), hi = std::max(hi, double(matcher.point(i)[k]));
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
  std::size_t coarse = 1;
  for (std::size_t k = 0; k < 4; ++k) {
    coarse_bins_[k] = (bins_[k] + 1) / 2;
    coarse *= coarse_bins_[k];
  }
  coarse_spans_.assign(coarse, Span{});
  for (int k = 0; k < 4; ++k) {
    coords_[std::size_t(k)].resize(n);
    for (std::uint32_t i = 0; i < n; ++i) coords_[std::size_t(k)][i] = matcher.point(i)[k];
    picked_[std::size_t(k)].resize(n);
  }
  reach_.resize(n);
  far_.resize(n);
  all_.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) all_[i] = std::uint16_t(i);
}

void NearestCells::cell_box(const std::array<std::uint32_t, 4>& first, const std::array<std::uint32_t, 4>& last,
                            std::array<double, 4>& lo, std::array<double, 4>& hi) const {
  // The cells' box, widened by a millionth of a cell so rounding never leaves a query outside it.
  // A coarse cell's bounds are its first and last cells' own, so it holds their boxes exactly.
  for (std::size_t k = 0; k < 4; ++k) {
    lo[k] = low_[k] + first[k] * width_[k] - width_[k] * 1e-6;
    hi[k] = low_[k] + (last[k] + 1) * width_[k] + width_[k] * 1e-6;
  }
}

void NearestCells::keep_within(const std::uint16_t* entries, std::uint32_t count, const std::array<double, 4>& lo,
                               const std::array<double, 4>& hi, std::vector<std::uint16_t>& kept) {
  const bool whole = count == matcher_.count();
  double* reach = reach_.data();
  double* farthest = far_.data();
  for (std::uint32_t i = 0; i < count; ++i) reach[i] = 0, farthest[i] = 0;
  // Entry by entry, each axis in turn.
  for (std::size_t k = 0; k < 4; ++k) {
    const double* v = coords_[k].data();
    if (!whole) {
      double* picked = picked_[k].data();
      for (std::uint32_t i = 0; i < count; ++i) picked[i] = v[entries[i]];
      v = picked;
    }
    add_axis_reach(v, count, lo[k], hi[k], k == 3 ? alpha_weight_ : 1.0, reach, farthest);
  }
  // Over fewer entries the least farthest reach is no smaller, so nothing the whole palette
  // would keep is dropped.
  double least_far = std::numeric_limits<double>::infinity();
  for (std::uint32_t i = 0; i < count; ++i) least_far = std::min(least_far, farthest[i]);
  // The slack covers the roundings of these sums and of the distances the queries measure.
  const double limit = least_far * (1 + 1e-7) + 1e-30;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (reach[i] <= limit) kept.push_back(entries[i]);
  }
}

std::uint32_t NearestCells::make_coarse(const std::array<std::uint32_t, 4>& at) {
  std::uint32_t coarse = 0, scale = 1;
  std::array<std::uint32_t, 4> first{}, last{};
  for (std::size_t k = 0; k < 4; ++k) {
    const std::uint32_t c = at[k] / 2;
    coarse += c * scale;
    scale *= coarse_bins_[k];
    first[k] = c * 2;
    last[k] = std::min(c * 2 + 1, bins_[k] - 1);
  }
  if (coarse_spans_[coarse].start == kUnmade) {
    // Its entries are those some point of its box may be nearest to: the box holds each of its
    // cells' boxes, so every entry a cell keeps from the whole palette is among them.
    std::array<double, 4> lo{}, hi{};
    cell_box(first, last, lo, hi);
    const auto start = std::uint32_t(coarse_lists_.size());
    keep_within(all_.data(), matcher_.count(), lo, hi, coarse_lists_);
    coarse_spans_[coarse] = {start, std::uint32_t(coarse_lists_.size()) - start};
  }
  return coarse;
}

void NearestCells::make_cell(std::uint32_t cell) {
  std::array<std::uint32_t, 4> at{};
  std::uint32_t rest = cell;
  for (std::size_t k = 0; k < 4; ++k) {
    at[k] = rest % bins_[k];
    rest /= bins_[k];
  }
  const Span coarse = coarse_spans_[make_coarse(at)];
  std::array<double, 4> lo{}, hi{};
  cell_box(at, at, lo, hi);
  kept_.clear();
  keep_within(coarse_lists_.data() + coarse.start, coarse.count, lo, hi, kept_);
  const auto start = std::uint32_t(lists_.size());
  for (std::uint16_t i : kept_) {
    const float* p = matcher_.point(i);
    lists_.push_back(i);
    points_.push_back({double(p[0]), double(p[1]), double(p[2]), double(p[3])});
  }
  spans_[cell] = {start, std::uint32_t(lists_.size()) - start};
}

void NearestCells::nearest_many(const MetricPoint* q, std::uint32_t count, std::uint32_t* out) {
  if (!usable_) {
    for (std::uint32_t i = 0; i < count; ++i) out[i] = matcher_.nearest_point(q[i]);
    return;
  }
  cells_.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) cells_[i] = cell_of(q[i]);
  for (std::uint32_t i = 0; i < count; ++i) {
    out[i] = cells_[i] == kOffGrid ? matcher_.nearest_point(q[i]) : search_cell(q[i], cells_[i], SortedPoints::kNoHint);
  }
}

}  // namespace vantolin::core
