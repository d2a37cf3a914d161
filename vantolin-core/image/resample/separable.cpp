// The separable two-pass resize: rows first, then columns, each through filter_weights.
#include <algorithm>
#include <vector>

#include "vantolin-core/image/resample/detail.h"
#include "vantolin-core/image/resample/resample.h"

namespace vantolin::core {

namespace {

// One axis's taps flattened: entry u's taps are first[u] .. first[u + 1] - 1, each a source
// index already mapped by the edge mode and a weight widened to 64-bit.
struct AxisTaps {
  std::vector<std::size_t> first;
  std::vector<std::uint64_t> index;
  std::vector<double> weight;
  std::vector<bool> straight;  // entry u reads index[first[u]], index[first[u]] + 1, ... in order
};

AxisTaps axis_taps(std::uint64_t src, std::uint64_t dst, const ResampleKernel& kernel, bool wrap) {
  const std::vector<WeightEntry> entries = filter_weights(src, dst, kernel);
  AxisTaps taps;
  taps.first.reserve(dst + 1);
  for (const WeightEntry& e : entries) {
    taps.first.push_back(taps.index.size());
    bool straight = true;
    for (std::size_t j = 0; j < e.weights.size(); ++j) {
      // start + j saturates instead of overflowing; edge_index then clamps or wraps it.
      const std::int64_t i = e.start > INT64_MAX - std::int64_t(j) ? INT64_MAX : e.start + std::int64_t(j);
      taps.index.push_back(edge_index(i, src, wrap));
      taps.weight.push_back(double(e.weights[j]));
      straight = straight && i >= 0 && taps.index.back() == std::uint64_t(i);
    }
    taps.straight.push_back(straight);
  }
  taps.first.push_back(taps.index.size());
  return taps;
}

// One source row through the horizontal taps: dst_w pixels.
void row_pass(const float* row, const AxisTaps& across, std::uint64_t dst_w, float* out) {
  using detail::Lanes4;
  for (std::uint64_t u = 0; u < dst_w; ++u) {
    const std::size_t first = across.first[u], last = across.first[u + 1];
    Lanes4 sum;
    if (across.straight[u] && first != last) {
      const float* p = row + across.index[first] * 4;
      for (std::size_t t = first; t < last; ++t, p += 4) sum.add_scaled(across.weight[t], p);
    } else {
      for (std::size_t t = first; t < last; ++t) sum.add_scaled(across.weight[t], row + across.index[t] * 4);
    }
    sum.store(out + u * 4);
  }
}

}  // namespace

RgbaPlane resample_separable(const RgbaPlane& plane, std::uint64_t dst_w, std::uint64_t dst_h,
                             const ResampleKernel& kernel, bool wrap) {
  using detail::Lanes4;
  detail::check_plane(plane, "resample_separable: the plane does not hold width x height pixels");
  const std::uint64_t w = plane.width, h = plane.height;
  const AxisTaps across = axis_taps(w, dst_w, kernel, wrap);
  const AxisTaps down = axis_taps(h, dst_h, kernel, wrap);

  // The horizontal pass's rows are made as the vertical pass first needs them and kept in a few
  // slots, each made once per stay, so the intermediate plane never exists whole and stays in
  // cache. The values are the same as those of a whole first pass.
  std::size_t most = 0;
  for (std::uint64_t v = 0; v < dst_h; ++v) most = std::max(most, down.first[v + 1] - down.first[v]);
  const std::size_t slots = std::max<std::size_t>(std::min<std::uint64_t>(most, h), 1);
  constexpr std::uint64_t kNone = UINT64_MAX;
  std::vector<float> ring(slots * dst_w * 4);
  std::vector<std::uint64_t> held(slots, kNone);         // the source row in each slot
  std::vector<std::size_t> slot_of(h, slots);            // the slot of each source row, slots for none
  std::vector<std::uint64_t> wanted_by(h, kNone);        // the last output row that needs each source row
  std::size_t hand = 0;

  RgbaPlane result{std::vector<float>(dst_w * dst_h * 4), dst_w, dst_h};
  std::vector<Lanes4> acc(dst_w);
  for (std::uint64_t v = 0; v < dst_h; ++v) {
    const std::size_t first = down.first[v], last = down.first[v + 1];
    for (std::size_t t = first; t < last; ++t) wanted_by[down.index[t]] = v;
    for (std::size_t t = first; t < last; ++t) {
      const std::uint64_t r = down.index[t];
      if (slot_of[r] != slots) continue;
      // A slot this output row does not need; there is one, as it needs at most `slots` rows.
      while (held[hand] != kNone && wanted_by[held[hand]] == v) hand = (hand + 1) % slots;
      if (held[hand] != kNone) slot_of[held[hand]] = slots;
      held[hand] = r;
      slot_of[r] = hand;
      row_pass(plane.values.data() + r * w * 4, across, dst_w, ring.data() + hand * dst_w * 4);
      hand = (hand + 1) % slots;
    }
    // Whole rows added tap by tap; each value still sums its taps in order.
    std::fill(acc.begin(), acc.end(), Lanes4{});
    for (std::size_t t = first; t < last; ++t) {
      const float* row = ring.data() + slot_of[down.index[t]] * dst_w * 4;
      const double wt = down.weight[t];
      for (std::uint64_t x = 0; x < dst_w; ++x) acc[x].add_scaled(wt, row + x * 4);
    }
    float* out = result.values.data() + v * dst_w * 4;
    for (std::uint64_t x = 0; x < dst_w; ++x) acc[x].store(out + x * 4);
  }
  return result;
}

}  // namespace vantolin::core
