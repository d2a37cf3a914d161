// The separable two-pass resize: rows first, then columns, each through filter_weights.
#include <algorithm>
#include <vector>

#include "vantolin-core/resample/detail.h"
#include "vantolin-core/resample/resample.h"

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

}  // namespace

RgbaPlane resample_separable(const RgbaPlane& plane, std::uint64_t dst_w, std::uint64_t dst_h,
                             const ResampleKernel& kernel, bool wrap) {
  using detail::Lanes4;
  detail::check_plane(plane, "resample_separable: the plane does not hold width x height pixels");
  const std::uint64_t w = plane.width, h = plane.height;

  // Horizontal: dst_w x h, every row through the same taps.
  const AxisTaps across = axis_taps(w, dst_w, kernel, wrap);
  std::vector<float> mid(dst_w * h * 4);
  for (std::uint64_t y = 0; y < h; ++y) {
    const float* row = plane.values.data() + y * w * 4;
    float* out = mid.data() + y * dst_w * 4;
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

  // Vertical: whole rows of the intermediate plane, added tap by tap; each value still sums its
  // taps in order.
  const AxisTaps down = axis_taps(h, dst_h, kernel, wrap);
  RgbaPlane result{std::vector<float>(dst_w * dst_h * 4), dst_w, dst_h};
  std::vector<Lanes4> acc(dst_w);
  for (std::uint64_t v = 0; v < dst_h; ++v) {
    std::fill(acc.begin(), acc.end(), Lanes4{});
    for (std::size_t t = down.first[v]; t < down.first[v + 1]; ++t) {
      const float* row = mid.data() + down.index[t] * dst_w * 4;
      const double wt = down.weight[t];
      for (std::uint64_t x = 0; x < dst_w; ++x) acc[x].add_scaled(wt, row + x * 4);
    }
    float* out = result.values.data() + v * dst_w * 4;
    for (std::uint64_t x = 0; x < dst_w; ++x) acc[x].store(out + x * 4);
  }
  return result;
}

}  // namespace vantolin::core
