// Top-down box split by largest error (Variance) or largest weight (MedianCut).
#include "vantolin-core/image/quantize/split.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace vantolin::core {

namespace {

// The statistics of one box from its colours in list order: `weight_of(i)` and `point_of(i)` give
// the i-th colour's weight and metric point.
template <class WeightOf, class PointOf>
void fill_stats(ColourBox& box, std::size_t size, WeightOf weight_of, PointOf point_of, double alpha_weight) {
  double weight = 0;
  std::array<double, 4> sums{};
  std::array<double, 4> lo, hi;
  lo.fill(std::numeric_limits<double>::infinity());
  hi.fill(-std::numeric_limits<double>::infinity());
  for (std::size_t i = 0; i < size; ++i) {
    const double w = weight_of(i);
    const float* p = point_of(i);
    weight += w;
    for (int k = 0; k < 4; ++k) {
      sums[k] += w * double(p[k]);
      lo[k] = std::min(lo[k], double(p[k]));
      hi[k] = std::max(hi[k], double(p[k]));
    }
  }
  box.weight = weight;
  for (int k = 0; k < 4; ++k) box.mean[k] = weight > 0 ? sums[k] / weight : sums[k];
  const auto& m = box.mean;
  double sse = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const float* p = point_of(i);
    const double d0 = p[0] - m[0], d1 = p[1] - m[1], d2 = p[2] - m[2], d3 = p[3] - m[3];
    sse += weight_of(i) * (d0 * d0 + d1 * d1 + d2 * d2 + alpha_weight * (d3 * d3));
  }
  box.sse = sse;
  std::array<double, 4> e;
  for (int k = 0; k < 4; ++k) e[k] = size == 0 ? -std::numeric_limits<double>::infinity() : hi[k] - lo[k];
  int axis = 0;
  double r = std::max(e[0], -1.0);
  if (e[1] > r) axis = 1;
  r = std::max(e[1], r);
  if (e[2] > r) axis = 2;
  r = std::max(e[2], r);
  if (std::sqrt(alpha_weight) * e[3] > r) axis = 3;
  box.axis = axis;
}

// A colour in one of a box's sorted lists, with its weight and that list's coordinate beside it,
// so the scans and partitions read their lists in order instead of gathering from the histogram.
struct Entry {
  std::uint32_t colour;
  float p;
  double w;
};
using Lists = std::array<std::vector<Entry>, 4>;

struct Box {
  Lists lists;
  ColourBox stats;  // without orders
};

Box make_box(Lists lists, const ColourHistogram& h, double alpha_weight) {
  Box box{std::move(lists), {}};
  const std::vector<Entry>& list = box.lists[0];
  fill_stats(
      box.stats, list.size(), [&](std::size_t i) { return list[i].w; },
      [&](std::size_t i) { return h.point(list[i].colour); }, alpha_weight);
  return box;
}

struct Cut {
  int axis = 0;
  std::size_t count = 0;  // colours in the low child
  bool found = false;
};

Cut median_cut(const Box& box) {
  const auto& list = box.lists[std::size_t(box.stats.axis)];
  const std::size_t size = list.size();
  const double half = 0.5 * box.stats.weight;
  double acc = 0;
  for (std::size_t l = 1; l < size; ++l) {
    acc += list[l - 1].w;
    if (acc >= half) return {box.stats.axis, l, true};
  }
  return {box.stats.axis, size / 2, true};
}

Cut variance_cut(const Box& box, double alpha_weight) {
  Cut best;
  double best_gain = -std::numeric_limits<double>::infinity();
  const std::size_t size = box.lists[0].size();
  for (int j = 0; j < 4; ++j) {
    const auto& list = box.lists[std::size_t(j)];
    double W = 0, S = 0, Q = 0;
    for (const Entry& e : list) {
      const double w = e.w, p = e.p;
      W += w;
      S += w * p;
      Q += w * (p * p);
    }
    const double base = W > 0 ? Q - S * S / W : 0;
    double Wl = 0, Sl = 0, Ql = 0;
    for (std::size_t l = 1; l < size; ++l) {
      const double w = list[l - 1].w, p = list[l - 1].p;
      Wl += w;
      Sl += w * p;
      Ql += w * (p * p);
      if (!(Wl > 0 && W - Wl > 0)) continue;
      const double Sr = S - Sl;
      double gain = base - (Ql - Sl * Sl / Wl) - ((Q - Ql) - Sr * Sr / (W - Wl));
      if (j == 3) gain *= alpha_weight;
      if (gain > best_gain + 1e-12) {
        best_gain = gain;
        best = {j, l, true};
      }
    }
  }
  return best;
}

// The histogram's colours sorted by coordinate j, ties by colour index: a stable radix sort of
// the coordinate's bits, made monotone in the float, from index order.
std::vector<Entry> sorted_list(const ColourHistogram& h, int j) {
  const std::size_t n = h.size();
  std::vector<Entry> list(n), spare(n);
  std::vector<std::uint32_t> keys(n), spare_keys(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float p = h.point(i)[j];
    std::uint32_t bits = std::bit_cast<std::uint32_t>(p + 0.0f);  // -0 sorts as +0
    bits = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
    keys[i] = bits;
    list[i] = {std::uint32_t(i), p, h.weights[i]};
  }
  constexpr int kDigit = 11;
  for (int shift = 0; shift < 32; shift += kDigit) {
    std::vector<std::size_t> start((1u << kDigit) + 1, 0);
    for (std::uint32_t k : keys) ++start[((k >> shift) & ((1u << kDigit) - 1)) + 1];
    if (start[((keys[0] >> shift) & ((1u << kDigit) - 1)) + 1] == n) continue;  // one digit for all
    for (std::size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t at = start[(keys[i] >> shift) & ((1u << kDigit) - 1)]++;
      spare[at] = list[i];
      spare_keys[at] = keys[i];
    }
    list.swap(spare);
    keys.swap(spare_keys);
  }
  return list;
}

}  // namespace

ColourBox box_stats(std::array<std::vector<std::uint32_t>, 4> orders, const ColourHistogram& h,
                    double alpha_weight) {
  ColourBox box;
  box.orders = std::move(orders);
  const auto& list = box.orders[0];
  fill_stats(
      box, list.size(), [&](std::size_t i) { return h.weights[list[i]]; },
      [&](std::size_t i) { return h.point(list[i]); }, alpha_weight);
  return box;
}

std::vector<std::uint8_t> split_boxes(const ColourHistogram& h, std::size_t target, PaletteMethod method,
                                      PaletteSpace space, double alpha_weight) {
  const std::size_t n = h.size();
  if (n == 0) return {};
  if (n <= target) return h.colours;

  Lists lists;
  for (int j = 0; j < 4; ++j) lists[std::size_t(j)] = sorted_list(h, j);
  std::vector<Box> boxes;
  boxes.push_back(make_box(std::move(lists), h, alpha_weight));
  std::vector<std::uint8_t> low_mark(n, 0);

  while (boxes.size() < target) {
    std::size_t chosen = boxes.size();
    double best_key = 0;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      if (boxes[b].lists[0].size() < 2) continue;
      const double key = method == PaletteMethod::Variance ? boxes[b].stats.sse : boxes[b].stats.weight;
      if (chosen == boxes.size() || key > best_key) {
        chosen = b;
        best_key = key;
      }
    }
    if (chosen == boxes.size() || !(best_key > 0)) break;
    Box& box = boxes[chosen];

    const Cut cut = method == PaletteMethod::MedianCut ? median_cut(box) : variance_cut(box, alpha_weight);
    if (!cut.found) {
      Lists single;
      for (int j = 0; j < 4; ++j) single[std::size_t(j)] = {box.lists[std::size_t(j)][0]};
      box = make_box(std::move(single), h, alpha_weight);
      continue;
    }

    const auto& split_list = box.lists[std::size_t(cut.axis)];
    for (std::size_t i = 0; i < cut.count; ++i) low_mark[split_list[i].colour] = 1;
    Lists low, high;
    for (int j = 0; j < 4; ++j) {
      const auto& list = box.lists[std::size_t(j)];
      auto& lo = low[std::size_t(j)];
      auto& hi = high[std::size_t(j)];
      // Stable and branch-free: each entry is written to both, one slot past the end at most,
      // and kept by the one it belongs to.
      lo.resize(cut.count + 1);
      hi.resize(list.size() - cut.count + 1);
      std::size_t a = 0, b = 0;
      for (const Entry& e : list) {
        const std::size_t mark = low_mark[e.colour];
        lo[a] = e;
        hi[b] = e;
        a += mark;
        b += 1 - mark;
      }
      lo.pop_back();
      hi.pop_back();
    }
    for (const Entry& e : low[0]) low_mark[e.colour] = 0;
    Box low_box = make_box(std::move(low), h, alpha_weight);
    Box high_box = make_box(std::move(high), h, alpha_weight);
    boxes[chosen] = std::move(low_box);
    boxes.insert(boxes.begin() + std::ptrdiff_t(chosen) + 1, std::move(high_box));
  }

  std::vector<std::uint8_t> out(boxes.size() * 4);
  for (std::size_t b = 0; b < boxes.size(); ++b) {
    const auto& m = boxes[b].stats.mean;
    const MetricPoint p{float(m[0]), float(m[1]), float(m[2]), float(m[3])};
    const std::uint32_t c = decode_metric_point(p, space);
    for (int k = 0; k < 4; ++k) out[b * 4 + std::size_t(k)] = std::uint8_t(c >> (8 * k));
  }
  return out;
}

}  // namespace vantolin::core
