// Top-down box split by largest error (Variance) or largest weight (MedianCut).
#include "vantolin-core/image/quantize/split.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>

#include "foundation/avx_clones.h"

namespace vantolin::core {

namespace {

// The axis a box is cut along: the widest extent, alpha's scaled by its weight; the first on ties.
int widest_axis(const std::array<double, 4>& e, double alpha_weight) {
  int axis = 0;
  double r = std::max(e[0], -1.0);
  if (e[1] > r) axis = 1;
  r = std::max(e[1], r);
  if (e[2] > r) axis = 2;
  r = std::max(e[2], r);
  if (std::sqrt(alpha_weight) * e[3] > r) axis = 3;
  return axis;
}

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
  box.axis = widest_axis(e, alpha_weight);
}

// Every box is the same range of four lists, each list sorted by one coordinate (ties by colour
// index): a split reorders each list within the box's range only, so the boxes never need lists
// of their own. List 0 carries whole points, so a box's statistics read it in order.
struct Entry {
  std::uint32_t colour;
  float p;  // the list's coordinate
  double w;
};
struct Full {
  double w;
  std::array<float, 4> p;
  std::uint32_t colour;
};

struct Box {
  std::size_t begin = 0, end = 0;
  ColourBox stats;  // without orders
  std::size_t size() const { return end - begin; }
};

class Lists {
 public:
  explicit Lists(const ColourHistogram& h);

  float coord(int j, std::size_t i) const { return j == 0 ? full_[i].p[0] : rest_[std::size_t(j - 1)][i].p; }
  double weight(int j, std::size_t i) const { return j == 0 ? full_[i].w : rest_[std::size_t(j - 1)][i].w; }
  std::uint32_t colour(int j, std::size_t i) const {
    return j == 0 ? full_[i].colour : rest_[std::size_t(j - 1)][i].colour;
  }
  const Full* full() const { return full_.get(); }
  const Entry* rest(int j) const { return rest_[std::size_t(j - 1)].get(); }
  void stats(Box& box, double alpha_weight) const;
  // The box's first `count` colours along `axis` move to the front of every list, in order.
  void split(const Box& box, int axis, std::size_t count);

 private:
  template <class T>
  void partition(T* list, const Box& box);

  // Every entry is written before it is read, so none is zeroed first; one spare serves all
  // four lists.
  std::unique_ptr<Full[]> full_;
  std::array<std::unique_ptr<Entry[]>, 3> rest_;
  std::unique_ptr<std::byte[]> spare_;
  std::vector<std::uint8_t> low_mark_;
};

// The colours sorted by coordinate j, ties by colour index: a stable radix sort of the
// coordinate's bits, made monotone in the float, from index order. The four sorts share their
// buffers, so a large histogram's pages are touched once.
class IndexSorter {
 public:
  explicit IndexSorter(const ColourHistogram& h)
      : h_(h), items_(new std::uint64_t[h.size()]), spare_(new std::uint64_t[h.size()]) {}

  void sort(int j) {
    // Key and index in one word: one load and one store a colour each pass.
    const std::size_t n = h_.size();
    for (std::size_t i = 0; i < n; ++i) {
      std::uint32_t bits = std::bit_cast<std::uint32_t>(h_.point(i)[j] + 0.0f);  // -0 sorts as +0
      bits = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
      items_[i] = std::uint64_t(bits) << 32 | i;
    }
    // The digits' counts do not depend on the order, so one sweep counts all three.
    for (auto& s : start_) s.assign(kMask + 2, 0);
    for (std::size_t i = 0; i < n; ++i) {
      const auto k = std::uint32_t(items_[i] >> 32);
      ++start_[0][(k & kMask) + 1];
      ++start_[1][((k >> kDigit) & kMask) + 1];
      ++start_[2][((k >> (2 * kDigit)) & kMask) + 1];
    }
    for (int d = 0; d < 3; ++d) {
      const int shift = 32 + d * kDigit;
      auto& at = start_[std::size_t(d)];
      if (at[((items_[0] >> shift) & kMask) + 1] == n) continue;  // one digit for all
      for (std::size_t v = 1; v < at.size(); ++v) at[v] += at[v - 1];
      std::size_t* to = at.data();
      std::uint64_t* out = spare_.get();
      for (std::size_t i = 0; i < n; ++i) out[to[(items_[i] >> shift) & kMask]++] = items_[i];
      items_.swap(spare_);
    }
  }
  // The i-th colour of the last sort.
  std::uint32_t operator[](std::size_t i) const { return std::uint32_t(items_[i]); }

 private:
  static constexpr int kDigit = 11;
  static constexpr std::uint64_t kMask = (1u << kDigit) - 1;
  const ColourHistogram& h_;
  std::unique_ptr<std::uint64_t[]> items_, spare_;  // not zeroed: written before read
  std::array<std::vector<std::size_t>, 3> start_;
};

Lists::Lists(const ColourHistogram& h) : low_mark_(h.size(), 0) {
  const std::size_t n = h.size();
  IndexSorter sorter(h);
  sorter.sort(0);
  full_.reset(new Full[n]);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t c = sorter[i];
    const float* p = h.point(c);
    full_[i] = {h.weights[c], {p[0], p[1], p[2], p[3]}, c};
  }
  for (int j = 1; j < 4; ++j) {
    sorter.sort(j);
    auto& list = rest_[std::size_t(j - 1)];
    list.reset(new Entry[n]);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t c = sorter[i];
      list[i] = {c, h.point(c)[j], h.weights[c]};
    }
  }
  spare_.reset(new std::byte[n * sizeof(Full)]);
}

void Lists::stats(Box& box, double alpha_weight) const {
  // The sums run over list 0 in order, as box_stats does; the extents are the sorted lists' ends.
  ColourBox& s = box.stats;
  double weight = 0;
  std::array<double, 4> sums{};
  for (std::size_t i = box.begin; i < box.end; ++i) {
    const Full& e = full_[i];
    weight += e.w;
    for (int k = 0; k < 4; ++k) sums[k] += e.w * double(e.p[k]);
  }
  s.weight = weight;
  for (int k = 0; k < 4; ++k) s.mean[k] = weight > 0 ? sums[k] / weight : sums[k];
  const auto& m = s.mean;
  double sse = 0;
  for (std::size_t i = box.begin; i < box.end; ++i) {
    const float* p = full_[i].p.data();
    const double d0 = p[0] - m[0], d1 = p[1] - m[1], d2 = p[2] - m[2], d3 = p[3] - m[3];
    sse += full_[i].w * (d0 * d0 + d1 * d1 + d2 * d2 + alpha_weight * (d3 * d3));
  }
  s.sse = sse;
  std::array<double, 4> e;
  for (int k = 0; k < 4; ++k) {
    e[k] = box.size() == 0 ? -std::numeric_limits<double>::infinity()
                           : double(coord(k, box.end - 1)) - double(coord(k, box.begin));
  }
  s.axis = widest_axis(e, alpha_weight);
}

template <class T>
void Lists::partition(T* list, const Box& box) {
  static_assert(sizeof(T) <= sizeof(Full) && alignof(T) <= alignof(std::max_align_t));
  T* spare = reinterpret_cast<T*>(spare_.get());
  // Stable and branch-free: low colours are written back in place (never ahead of the reading),
  // every colour also to the spare, which keeps only the high ones.
  std::size_t a = box.begin, b = 0;
  for (std::size_t i = box.begin; i < box.end; ++i) {
    const T e = list[i];
    const std::size_t mark = low_mark_[e.colour];
    list[a] = e;
    spare[b] = e;
    a += mark;
    b += 1 - mark;
  }
  std::copy(spare, spare + b, list + a);
}

void Lists::split(const Box& box, int axis, std::size_t count) {
  for (std::size_t i = box.begin; i < box.begin + count; ++i) low_mark_[colour(axis, i)] = 1;
  // The cut list is already in place.
  if (axis != 0) partition(full_.get(), box);
  for (int j = 1; j < 4; ++j) {
    if (j != axis) partition(rest_[std::size_t(j - 1)].get(), box);
  }
  for (std::size_t i = box.begin; i < box.begin + count; ++i) low_mark_[full_[i].colour] = 0;
}

struct Cut {
  int axis = 0;
  std::size_t count = 0;  // colours in the low child
  bool found = false;
};

Cut median_cut(const Lists& lists, const Box& box) {
  const int axis = box.stats.axis;
  const std::size_t size = box.size();
  const double half = 0.5 * box.stats.weight;
  double acc = 0;
  for (std::size_t l = 1; l < size; ++l) {
    acc += lists.weight(axis, box.begin + l - 1);
    if (acc >= half) return {axis, l, true};
  }
  return {axis, size / 2, true};
}

using Doubles = double __attribute__((vector_size(32)));

// The four axes side by side, one lane each: every lane runs its own axis's sums in list order
// with the same operations as one axis alone. A cut can win only where its gain is above every
// earlier gain of its axis (the bar to beat is never below those), so each lane keeps just those
// candidates, and they are weighed afterwards axis by axis, in order, as one walk would.
struct Candidate {
  std::uint32_t l;
  double gain;
};

// The lanes' sums between blocks of cuts.
struct Lanes {
  double W[4], S[4], Q[4], base[4], best[4], Wl[4], Sl[4], Ql[4];
};

[[gnu::always_inline]] inline void gather(const Full* full, const Entry* const* rest, std::size_t i, Doubles& w,
                                          Doubles& p) {
  w = Doubles{full[i].w, rest[0][i].w, rest[1][i].w, rest[2][i].w};
  p = Doubles{double(full[i].p[0]), double(rest[0][i].p), double(rest[1][i].p), double(rest[2][i].p)};
}
[[gnu::always_inline]] inline void load(const double* from, Doubles& v) { std::memcpy(&v, from, sizeof v); }
[[gnu::always_inline]] inline void store(const Doubles& v, double* to) { std::memcpy(to, &v, sizeof v); }

[[VANTOLIN_AVX_CLONES]] void lane_totals(const Full* full, const Entry* const* rest, std::size_t size, Lanes& lanes) {
  Doubles W = {0, 0, 0, 0}, S = W, Q = W;
  for (std::size_t i = 0; i < size; ++i) {
    Doubles w, p;
    gather(full, rest, i, w, p);
    W += w;
    S += w * p;
    Q += w * (p * p);
  }
  const Doubles zero = {0, 0, 0, 0};
  const Doubles base = W > zero ? Q - S * S / W : zero;
  store(W, lanes.W), store(S, lanes.S), store(Q, lanes.Q), store(base, lanes.base);
  const double inf = std::numeric_limits<double>::infinity();
  store(Doubles{-inf, -inf, -inf, -inf}, lanes.best);
  store(zero, lanes.Wl), store(zero, lanes.Sl), store(zero, lanes.Ql);
}

// Cuts `first` .. `last` - 1; each lane's candidates go to its quarter of `out` (`last` - `first`
// places each).
[[VANTOLIN_AVX_CLONES]] void lane_block(const Full* full, const Entry* const* rest, std::size_t first, std::size_t last,
                                        double alpha_weight, Lanes& lanes, Candidate* out, std::size_t* counts) {
  Doubles W, S, Q, base, best, Wl, Sl, Ql;
  load(lanes.W, W), load(lanes.S, S), load(lanes.Q, Q), load(lanes.base, base), load(lanes.best, best);
  load(lanes.Wl, Wl), load(lanes.Sl, Sl), load(lanes.Ql, Ql);
  const Doubles zero = {0, 0, 0, 0};
  const Doubles scale = {1, 1, 1, alpha_weight};
  const double inf = std::numeric_limits<double>::infinity();
  const Doubles none = {-inf, -inf, -inf, -inf};
  const std::size_t span = last - first;
  std::size_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
  Candidate* o0 = out;
  Candidate* o1 = out + span;
  Candidate* o2 = out + 2 * span;
  Candidate* o3 = out + 3 * span;
  for (std::size_t l = first; l < last; ++l) {
    Doubles w, p;
    gather(full, rest, l - 1, w, p);
    Wl += w;
    Sl += w * p;
    Ql += w * (p * p);
    const Doubles Sr = S - Sl;
    const Doubles Wr = W - Wl;
    Doubles gain = (base - (Ql - Sl * Sl / Wl) - ((Q - Ql) - Sr * Sr / Wr)) * scale;
    gain = (Wl > zero) & (Wr > zero) ? gain : none;
    const auto above = gain > best;
    best = above ? gain : best;
    const auto at = std::uint32_t(l);
    o0[c0] = {at, gain[0]};
    o1[c1] = {at, gain[1]};
    o2[c2] = {at, gain[2]};
    o3[c3] = {at, gain[3]};
    c0 += above[0] != 0;
    c1 += above[1] != 0;
    c2 += above[2] != 0;
    c3 += above[3] != 0;
  }
  store(best, lanes.best), store(Wl, lanes.Wl), store(Sl, lanes.Sl), store(Ql, lanes.Ql);
  counts[0] = c0, counts[1] = c1, counts[2] = c2, counts[3] = c3;
}

struct CutScratch {
  std::vector<Candidate> block;
  std::array<std::vector<Candidate>, 4> kept;
};

Cut variance_cut(const Lists& lists, const Box& box, double alpha_weight, CutScratch& scratch) {
  constexpr std::size_t kBlock = 2048;  // a block's candidates stay in the cache
  const std::size_t size = box.size();
  const Full* full = lists.full() + box.begin;
  const Entry* rest[3] = {lists.rest(1) + box.begin, lists.rest(2) + box.begin, lists.rest(3) + box.begin};
  Lanes lanes;
  lane_totals(full, rest, size, lanes);
  scratch.block.resize(4 * kBlock);
  for (auto& kept : scratch.kept) kept.clear();
  for (std::size_t first = 1; first < size; first += kBlock) {
    const std::size_t last = std::min(size, first + kBlock);
    std::size_t counts[4];
    lane_block(full, rest, first, last, alpha_weight, lanes, scratch.block.data(), counts);
    for (std::size_t j = 0; j < 4; ++j) {
      const Candidate* c = scratch.block.data() + j * (last - first);
      scratch.kept[j].insert(scratch.kept[j].end(), c, c + counts[j]);
    }
  }
  Cut best;
  double best_gain = -std::numeric_limits<double>::infinity();
  for (int j = 0; j < 4; ++j) {
    for (const Candidate& c : scratch.kept[std::size_t(j)]) {
      if (c.gain > best_gain + 1e-12) {
        best_gain = c.gain;
        best = {j, c.l, true};
      }
    }
  }
  return best;
}

}  // namespace

ColourBox box_stats(std::array<std::vector<std::uint32_t>, 4> orders, const ColourHistogram& h, double alpha_weight) {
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

  Lists lists(h);
  std::vector<Box> boxes;
  boxes.push_back({0, n, {}});
  lists.stats(boxes[0], alpha_weight);
  CutScratch scratch;

  while (boxes.size() < target) {
    std::size_t chosen = boxes.size();
    double best_key = 0;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      if (boxes[b].size() < 2) continue;
      const double key = method == PaletteMethod::Variance ? boxes[b].stats.sse : boxes[b].stats.weight;
      if (chosen == boxes.size() || key > best_key) {
        chosen = b;
        best_key = key;
      }
    }
    if (chosen == boxes.size() || !(best_key > 0)) break;
    Box& box = boxes[chosen];

    const Cut cut =
        method == PaletteMethod::MedianCut ? median_cut(lists, box) : variance_cut(lists, box, alpha_weight, scratch);
    if (!cut.found) {
      // One colour left: the first of list 0, which alone gives the statistics.
      box.end = box.begin + 1;
      lists.stats(box, alpha_weight);
      continue;
    }

    lists.split(box, cut.axis, cut.count);
    Box low{box.begin, box.begin + cut.count, {}};
    Box high{box.begin + cut.count, box.end, {}};
    lists.stats(low, alpha_weight);
    lists.stats(high, alpha_weight);
    boxes[chosen] = low;
    boxes.insert(boxes.begin() + std::ptrdiff_t(chosen) + 1, high);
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
