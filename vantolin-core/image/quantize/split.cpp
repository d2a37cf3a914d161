// Top-down box split by largest error (Variance) or largest weight (MedianCut).
#include "vantolin-core/image/quantize/split.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

namespace vantolin::core {

ColourBox box_stats(std::array<std::vector<std::uint32_t>, 4> orders, const ColourHistogram& h,
                    double alpha_weight) {
  ColourBox box;
  box.orders = std::move(orders);
  const auto& list = box.orders[0];
  double weight = 0;
  std::array<double, 4> sums{};
  std::array<double, 4> lo, hi;
  lo.fill(std::numeric_limits<double>::infinity());
  hi.fill(-std::numeric_limits<double>::infinity());
  for (std::uint32_t c : list) {
    const double w = h.weights[c];
    const float* p = h.point(c);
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
  for (std::uint32_t c : list) {
    const float* p = h.point(c);
    const double d0 = p[0] - m[0], d1 = p[1] - m[1], d2 = p[2] - m[2], d3 = p[3] - m[3];
    sse += h.weights[c] * (d0 * d0 + d1 * d1 + d2 * d2 + alpha_weight * (d3 * d3));
  }
  box.sse = sse;
  std::array<double, 4> e;
  for (int k = 0; k < 4; ++k) e[k] = list.empty() ? -std::numeric_limits<double>::infinity() : hi[k] - lo[k];
  int axis = 0;
  double r = std::max(e[0], -1.0);
  if (e[1] > r) axis = 1;
  r = std::max(e[1], r);
  if (e[2] > r) axis = 2;
  r = std::max(e[2], r);
  if (std::sqrt(alpha_weight) * e[3] > r) axis = 3;
  box.axis = axis;
  return box;
}

namespace {

struct Cut {
  int axis = 0;
  std::size_t count = 0;  // colours in the low child
  bool found = false;
};

Cut median_cut(const ColourBox& box, const ColourHistogram& h) {
  const auto& order = box.orders[std::size_t(box.axis)];
  const std::size_t size = order.size();
  const double half = 0.5 * box.weight;
  double acc = 0;
  for (std::size_t l = 1; l < size; ++l) {
    acc += h.weights[order[l - 1]];
    if (acc >= half) return {box.axis, l, true};
  }
  return {box.axis, size / 2, true};
}

Cut variance_cut(const ColourBox& box, const ColourHistogram& h, double alpha_weight) {
  Cut best;
  double best_gain = -std::numeric_limits<double>::infinity();
  const std::size_t size = box.orders[0].size();
  for (int j = 0; j < 4; ++j) {
    const auto& order = box.orders[std::size_t(j)];
    double W = 0, S = 0, Q = 0;
    for (std::uint32_t c : order) {
      const double w = h.weights[c], p = h.point(c)[j];
      W += w;
      S += w * p;
      Q += w * (p * p);
    }
    const double base = W > 0 ? Q - S * S / W : 0;
    double Wl = 0, Sl = 0, Ql = 0;
    for (std::size_t l = 1; l < size; ++l) {
      const std::uint32_t c = order[l - 1];
      const double w = h.weights[c], p = h.point(c)[j];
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

}  // namespace

std::vector<std::uint8_t> split_boxes(const ColourHistogram& h, std::size_t target, PaletteMethod method,
                                      PaletteSpace space, double alpha_weight) {
  const std::size_t n = h.size();
  if (n == 0) return {};
  if (n <= target) return h.colours;

  std::array<std::vector<std::uint32_t>, 4> orders;
  for (int j = 0; j < 4; ++j) {
    auto& order = orders[std::size_t(j)];
    order.resize(n);
    std::iota(order.begin(), order.end(), 0u);
    // Sort on (coordinate, index) packed into one 64-bit key: a total order.
    std::vector<std::uint64_t> keys(n);
    for (std::uint32_t i = 0; i < n; ++i) {
      std::uint32_t bits = std::bit_cast<std::uint32_t>(h.point(i)[j] + 0.0f);  // -0 sorts as +0
      bits = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;              // monotone in the float
      keys[i] = std::uint64_t(bits) << 32 | i;
    }
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 0; i < n; ++i) order[i] = std::uint32_t(keys[i]);
  }
  std::vector<ColourBox> boxes;
  boxes.push_back(box_stats(std::move(orders), h, alpha_weight));
  std::vector<std::uint8_t> low_mark(n, 0);

  while (boxes.size() < target) {
    std::size_t chosen = boxes.size();
    double best_key = 0;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      if (boxes[b].orders[0].size() < 2) continue;
      const double key = method == PaletteMethod::Variance ? boxes[b].sse : boxes[b].weight;
      if (chosen == boxes.size() || key > best_key) {
        chosen = b;
        best_key = key;
      }
    }
    if (chosen == boxes.size() || !(best_key > 0)) break;
    ColourBox& box = boxes[chosen];

    const Cut cut = method == PaletteMethod::MedianCut ? median_cut(box, h) : variance_cut(box, h, alpha_weight);
    if (!cut.found) {
      std::array<std::vector<std::uint32_t>, 4> single;
      for (int j = 0; j < 4; ++j) single[std::size_t(j)] = {box.orders[std::size_t(j)][0]};
      box = box_stats(std::move(single), h, alpha_weight);
      continue;
    }

    const auto& split_order = box.orders[std::size_t(cut.axis)];
    for (std::size_t i = 0; i < cut.count; ++i) low_mark[split_order[i]] = 1;
    std::array<std::vector<std::uint32_t>, 4> low, high;
    for (int j = 0; j < 4; ++j) {
      const auto& order = box.orders[std::size_t(j)];
      auto& lo = low[std::size_t(j)];
      auto& hi = high[std::size_t(j)];
      lo.reserve(cut.count);
      hi.reserve(order.size() - cut.count);
      for (std::uint32_t c : order) (low_mark[c] ? lo : hi).push_back(c);
    }
    for (std::uint32_t c : low[0]) low_mark[c] = 0;
    ColourBox low_box = box_stats(std::move(low), h, alpha_weight);
    ColourBox high_box = box_stats(std::move(high), h, alpha_weight);
    boxes[chosen] = std::move(low_box);
    boxes.insert(boxes.begin() + std::ptrdiff_t(chosen) + 1, std::move(high_box));
  }

  std::vector<std::uint8_t> out(boxes.size() * 4);
  for (std::size_t b = 0; b < boxes.size(); ++b) {
    const auto& m = boxes[b].mean;
    const MetricPoint p{float(m[0]), float(m[1]), float(m[2]), float(m[3])};
    const std::uint32_t c = decode_metric_point(p, space);
    for (int k = 0; k < 4; ++k) out[b * 4 + std::size_t(k)] = std::uint8_t(c >> (8 * k));
  }
  return out;
}

}  // namespace vantolin::core
