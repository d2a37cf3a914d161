// The separable two-pass resize: rows first, then columns, each through filter_weights.
#include <algorithm>
#include <vector>

#include "vantolin-core/image/resample/detail.h"
#include "vantolin-core/image/resample/resample.h"
#include "vantolin-core/image/resample/row_ring.h"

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

// Kept apart, four sums of the same number of taps run side by side: each is a chain of
// dependent additions, so one alone waits on every add.
constexpr std::size_t kSideBySide = 4;

// Whether outputs u .. u + 3 all read straight runs of the same, nonzero number of taps.
inline bool side_by_side(const AxisTaps& across, std::uint64_t u, std::uint64_t dst_w) {
  if (u + kSideBySide > dst_w) return false;
  const std::size_t count = across.first[u + 1] - across.first[u];
  if (count == 0) return false;
  for (std::size_t n = 0; n < kSideBySide; ++n) {
    if (!across.straight[u + n] || across.first[u + n + 1] - across.first[u + n] != count) return false;
  }
  return true;
}

// One source row through the horizontal taps: dst_w pixels.
template <class Lanes>
inline void row_pass_with(const float* row, const AxisTaps& across, std::uint64_t dst_w, float* out) {
  for (std::uint64_t u = 0; u < dst_w;) {
    if (side_by_side(across, u, dst_w)) {
      const std::size_t count = across.first[u + 1] - across.first[u];
      Lanes sum[kSideBySide];
      const float* p[kSideBySide];
      const double* w[kSideBySide];
      for (std::size_t n = 0; n < kSideBySide; ++n) {
        p[n] = row + across.index[across.first[u + n]] * 4;
        w[n] = across.weight.data() + across.first[u + n];
      }
      for (std::size_t t = 0; t < count; ++t) {
        for (std::size_t n = 0; n < kSideBySide; ++n) sum[n].add_scaled(w[n][t], p[n] + t * 4);
      }
      for (std::size_t n = 0; n < kSideBySide; ++n) sum[n].store(out + (u + n) * 4);
      u += kSideBySide;
      continue;
    }
    // One at a time: the edges, and outputs whose tap counts differ.
    const std::size_t first = across.first[u], last = across.first[u + 1];
    Lanes sum;
    if (across.straight[u] && first != last) {
      const float* p = row + across.index[first] * 4;
      for (std::size_t t = first; t < last; ++t, p += 4) sum.add_scaled(across.weight[t], p);
    } else {
      for (std::size_t t = first; t < last; ++t) sum.add_scaled(across.weight[t], row + across.index[t] * 4);
    }
    sum.store(out + u * 4);
    ++u;
  }
}

// One output row from the rows of the horizontal pass, each value summing its taps in order.
template <class Lanes>
inline void column_pass_with(const float* const* rows, const double* weights, std::size_t taps, std::uint64_t dst_w,
                             float* out) {
  std::uint64_t x = 0;
  for (; x + kSideBySide <= dst_w; x += kSideBySide) {
    Lanes sum[kSideBySide];
    for (std::size_t t = 0; t < taps; ++t) {
      const float* row = rows[t] + x * 4;
      for (std::size_t n = 0; n < kSideBySide; ++n) sum[n].add_scaled(weights[t], row + n * 4);
    }
    for (std::size_t n = 0; n < kSideBySide; ++n) sum[n].store(out + (x + n) * 4);
  }
  for (; x < dst_w; ++x) {
    Lanes sum;
    for (std::size_t t = 0; t < taps; ++t) sum.add_scaled(weights[t], rows[t] + x * 4);
    sum.store(out + x * 4);
  }
}

void row_pass(const float* row, const AxisTaps& across, std::uint64_t dst_w, float* out) {
  row_pass_with<detail::Lanes4>(row, across, dst_w, out);
}
void column_pass(const float* const* rows, const double* weights, std::size_t taps, std::uint64_t dst_w, float* out) {
  column_pass_with<detail::Lanes4>(rows, weights, taps, dst_w, out);
}
[[gnu::target("avx"), gnu::flatten]] void row_pass_avx(const float* row, const AxisTaps& across, std::uint64_t dst_w,
                                                       float* out) {
  row_pass_with<detail::LanesAvx>(row, across, dst_w, out);
}
[[gnu::target("avx"), gnu::flatten]] void column_pass_avx(const float* const* rows, const double* weights,
                                                          std::size_t taps, std::uint64_t dst_w, float* out) {
  column_pass_with<detail::LanesAvx>(rows, weights, taps, dst_w, out);
}

}  // namespace

RgbaPlane resample_separable(const PlaneRows& source, std::uint64_t dst_w, std::uint64_t dst_h,
                             const ResampleKernel& kernel, bool wrap) {
  const std::uint64_t w = source.width, h = source.height;
  const bool avx = detail::has_avx();
  const AxisTaps across = axis_taps(w, dst_w, kernel, wrap);
  const AxisTaps down = axis_taps(h, dst_h, kernel, wrap);

  // The horizontal pass's rows are made as the vertical pass first needs them and kept in a few
  // slots, so neither the source nor the intermediate plane need exist whole. The values are
  // the same as those of a whole first pass.
  std::size_t most = 0;
  for (std::uint64_t v = 0; v < dst_h; ++v) most = std::max(most, down.first[v + 1] - down.first[v]);
  detail::RowRing ring(std::min<std::uint64_t>(most, h), dst_w * 4, h);
  std::vector<float> scratch(w * 4);

  RgbaPlane result{std::vector<float>(dst_w * dst_h * 4), dst_w, dst_h};
  std::vector<const float*> rows;
  for (std::uint64_t v = 0; v < dst_h; ++v) {
    const std::size_t first = down.first[v], last = down.first[v + 1];
    ring.gather(down.index.data() + first, last - first, v, [&](std::uint64_t r, float* slot) {
      (avx ? row_pass_avx : row_pass)(source.row(r, scratch.data()), across, dst_w, slot);
      return slot;
    });
    rows.clear();
    for (std::size_t t = first; t < last; ++t) rows.push_back(ring.row(down.index[t]));
    (avx ? column_pass_avx : column_pass)(rows.data(), down.weight.data() + first, last - first, dst_w,
                                          result.values.data() + v * dst_w * 4);
  }
  return result;
}

RgbaPlane resample_separable(const RgbaPlane& plane, std::uint64_t dst_w, std::uint64_t dst_h,
                             const ResampleKernel& kernel, bool wrap) {
  detail::check_plane(plane, "resample_separable: the plane does not hold width x height pixels");
  return resample_separable(PlaneRows::of(plane), dst_w, dst_h, kernel, wrap);
}

}  // namespace vantolin::core
