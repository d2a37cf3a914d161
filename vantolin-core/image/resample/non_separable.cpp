// The non-separable (radial) resize: each output pixel weighs the source pixels by the kernel of
// their distance from its centre, looked up in a table.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <vector>

#include "vantolin-core/image/resample/detail.h"
#include "vantolin-core/image/resample/resample.h"
#include "vantolin-core/image/resample/row_ring.h"

namespace vantolin::core {

namespace {

constexpr std::size_t kTableSteps = 4096;

// Along one axis, for every output index: the source window's mapped indices and the squared
// scaled distance of each from the output centre. Outputs whose distance lists are equal bit for
// bit share a class, and so share their weights.
struct AxisWindows {
  std::vector<std::size_t> first;  // window of output i: first[i] .. first[i + 1] - 1
  std::vector<std::uint64_t> source;
  std::vector<double> dist2;
  std::vector<std::uint32_t> cls;
  std::vector<std::size_t> class_output;  // one output index of each class
  std::vector<bool> inside;               // the window lies in the image, so no edge mapping
};

AxisWindows axis_windows(std::uint64_t src, std::uint64_t dst, double scale, double stretch, double support,
                         bool wrap) {
  AxisWindows a;
  a.first.reserve(dst + 1);
  std::map<std::vector<std::uint64_t>, std::uint32_t> classes;  // keyed by bit patterns
  std::vector<std::uint64_t> key;
  for (std::uint64_t i = 0; i < dst; ++i) {
    a.first.push_back(a.source.size());
    const double c = (double(i) + 0.5) / scale - 0.5;
    const std::int64_t lo = detail::to_i64(std::ceil(c - stretch * support));
    const std::int64_t hi = detail::to_i64(std::floor(c + stretch * support));
    key.clear();
    for (std::int64_t p = lo; p <= hi; ++p) {
      const double t = (double(p) - c) / stretch;
      a.source.push_back(edge_index(p, src, wrap));
      a.dist2.push_back(t * t);
      key.push_back(std::bit_cast<std::uint64_t>(t * t));
      if (p == INT64_MAX) break;
    }
    a.inside.push_back(lo >= 0 && hi < std::int64_t(src) && hi >= lo);
    const auto [it, added] = classes.emplace(key, std::uint32_t(a.class_output.size()));
    if (added) a.class_output.push_back(i);
    a.cls.push_back(it->second);
  }
  a.first.push_back(a.source.size());
  return a;
}

struct RadialTable {
  std::array<float, kTableSteps + 2> t;  // the last entry lies just past the support
  double h;
  double steps_per_unit;

  RadialTable(const ResampleKernel& kernel, double support)
      : h(support), steps_per_unit(double(kTableSteps) / support) {
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = float(kernel.value((double(i) * 0x1p-12) * h));
  }

  // The interpolated kernel at distance sqrt(d2); 0 outside the support.
  double weight(double d2) const {
    const double d = std::sqrt(d2);
    if (!(d < h)) return 0;
    const double u = d * steps_per_unit;
    const std::uint64_t k = std::min<std::uint64_t>(detail::to_u64(u), kTableSteps);
    const double lo = t[k];
    return (double(t[k + 1]) - lo) * (u - double(k)) + lo;
  }
};

struct Tap {
  std::uint32_t row;  // position within the output's row window
  std::uint32_t col;  // position within its column window
  double w;
};

// One output pixel: its taps summed in order and divided by their total. With the whole column
// window inside the image, columns follow from the window's left edge.
template <class Lanes>
inline void sum_taps_with(const Tap* begin, const Tap* end, const float* const* window, const std::uint64_t* col_src,
                          bool inside, double total, float* out) {
  Lanes sum;
  if (inside) {
    const std::uint64_t left = col_src[0] * 4;
    for (const Tap* t = begin; t != end; ++t) sum.add_scaled(t->w, window[t->row] + left + t->col * 4);
  } else {
    for (const Tap* t = begin; t != end; ++t) sum.add_scaled(t->w, window[t->row] + col_src[t->col] * 4);
  }
  sum.store_divided(total, out);
}

// Four output pixels of one row with the same taps, their column windows inside the image and
// starting at left[n]: four sums side by side, each still in tap order.
template <class Lanes>
inline void sum_taps4_with(const Tap* begin, const Tap* end, const float* const* window, const std::uint64_t* left,
                           double total, float* out) {
  Lanes sum[4];
  for (const Tap* t = begin; t != end; ++t) {
    const float* row = window[t->row] + t->col * 4;
    for (int n = 0; n < 4; ++n) sum[n].add_scaled(t->w, row + left[n]);
  }
  for (int n = 0; n < 4; ++n) sum[n].store_divided(total, out + n * 4);
}

void sum_taps4(const Tap* begin, const Tap* end, const float* const* window, const std::uint64_t* left, double total,
               float* out) {
  sum_taps4_with<detail::Lanes4>(begin, end, window, left, total, out);
}
[[gnu::target("avx"), gnu::flatten]] void sum_taps4_avx(const Tap* begin, const Tap* end, const float* const* window,
                                                        const std::uint64_t* left, double total, float* out) {
  sum_taps4_with<detail::LanesAvx>(begin, end, window, left, total, out);
}

void sum_taps(const Tap* begin, const Tap* end, const float* const* window, const std::uint64_t* col_src, bool inside,
              double total, float* out) {
  sum_taps_with<detail::Lanes4>(begin, end, window, col_src, inside, total, out);
}
[[gnu::target("avx"), gnu::flatten]] void sum_taps_avx(const Tap* begin, const Tap* end, const float* const* window,
                                                       const std::uint64_t* col_src, bool inside, double total,
                                                       float* out) {
  sum_taps_with<detail::LanesAvx>(begin, end, window, col_src, inside, total, out);
}

// Weight lists are cached per (row class, column class) when that is cheaper than working every
// tap out per pixel and fits this many taps.
constexpr std::size_t kMaxCachedTaps = std::size_t(1) << 18;

}  // namespace

RgbaPlane resample_non_separable(const PlaneRows& source, std::uint64_t dst_w, std::uint64_t dst_h,
                                 const ResampleKernel& kernel, bool wrap) {
  const std::uint64_t width = source.width;
  const double sx = double(dst_w) / double(width), sy = double(dst_h) / double(source.height);
  const double fx = sx < 1 ? 1 / sx : 1, fy = sy < 1 ? 1 / sy : 1;
  const double h = kernel.support();
  const RadialTable table(kernel, h);
  const AxisWindows cols = axis_windows(width, dst_w, sx, fx, h, wrap);
  const AxisWindows rows = axis_windows(source.height, dst_h, sy, fy, h, wrap);

  // The taps of the output pixel (column i, row j), in row-major order, weight 0 left out.
  auto taps_of = [&](std::size_t i, std::size_t j, std::vector<Tap>& out) {
    for (std::size_t y = rows.first[j]; y < rows.first[j + 1]; ++y) {
      for (std::size_t x = cols.first[i]; x < cols.first[i + 1]; ++x) {
        const double w = table.weight(cols.dist2[x] + rows.dist2[y]);
        if (w == 0) continue;
        const auto r = std::uint32_t(y - rows.first[j]), c = std::uint32_t(x - cols.first[i]);
        out.push_back({r, c, w});
      }
    }
  };
  auto total_of = [](const Tap* begin, const Tap* end) {
    double total = 0;
    for (const Tap* t = begin; t != end; ++t) total += t->w;
    return total;
  };

  const std::size_t ncx = cols.class_output.size(), ncy = rows.class_output.size();
  const double window = double(cols.source.size()) / double(dst_w) * double(rows.source.size()) / double(dst_h);
  const bool cached = double(ncx) * double(ncy) * 4 <= double(dst_w) * double(dst_h) &&
                      double(ncx) * double(ncy) * window <= double(kMaxCachedTaps);
  std::vector<Tap> cache;
  std::vector<std::size_t> cache_first;
  std::vector<double> cache_total;
  if (cached) {
    cache_first.reserve(ncx * ncy + 1);
    for (std::size_t cy = 0; cy < ncy; ++cy) {
      for (std::size_t cx = 0; cx < ncx; ++cx) {
        cache_first.push_back(cache.size());
        taps_of(cols.class_output[cx], rows.class_output[cy], cache);
        cache_total.push_back(total_of(cache.data() + cache_first.back(), cache.data() + cache.size()));
      }
    }
    cache_first.push_back(cache.size());
  }

  // Only the source rows of the current output row's window are held.
  std::size_t most = 0;
  for (std::uint64_t j = 0; j < dst_h; ++j) most = std::max(most, rows.first[j + 1] - rows.first[j]);
  detail::RowRing ring(std::min<std::uint64_t>(most, source.height), width * 4, source.height);

  const auto sum = detail::has_avx() ? sum_taps_avx : sum_taps;
  const auto sum4 = detail::has_avx() ? sum_taps4_avx : sum_taps4;
  RgbaPlane result{std::vector<float>(dst_w * dst_h * 4), dst_w, dst_h};
  std::vector<Tap> own;
  std::vector<const float*> row_ptr;
  for (std::uint64_t j = 0; j < dst_h; ++j) {
    const std::size_t first_row = rows.first[j], last_row = rows.first[j + 1];
    ring.gather(rows.source.data() + first_row, last_row - first_row, j,
                [&](std::uint64_t r, float* slot) { return source.row(r, slot); });
    row_ptr.clear();
    for (std::size_t y = first_row; y < last_row; ++y) row_ptr.push_back(ring.row(rows.source[y]));
    for (std::uint64_t i = 0; i < dst_w; ++i) {
      if (cached && i + 4 <= dst_w) {
        // Four neighbours of one column class inside the image share their taps.
        bool together = true;
        for (std::uint64_t n = 0; n < 4 && together; ++n) {
          together = cols.inside[i + n] && cols.cls[i + n] == cols.cls[i];
        }
        const std::size_t pair = rows.cls[j] * ncx + cols.cls[i];
        if (together && cache_total[pair] != 0) {
          std::uint64_t left[4];
          for (std::uint64_t n = 0; n < 4; ++n) left[n] = cols.source[cols.first[i + n]] * 4;
          sum4(cache.data() + cache_first[pair], cache.data() + cache_first[pair + 1], row_ptr.data(), left,
               cache_total[pair], result.values.data() + (j * dst_w + i) * 4);
          i += 3;
          continue;
        }
      }
      const Tap* begin;
      const Tap* end;
      double total;
      if (cached) {
        const std::size_t pair = rows.cls[j] * ncx + cols.cls[i];
        begin = cache.data() + cache_first[pair];
        end = cache.data() + cache_first[pair + 1];
        total = cache_total[pair];
      } else {
        own.clear();
        taps_of(i, j, own);
        begin = own.data();
        end = own.data() + own.size();
        total = total_of(begin, end);
      }
      if (total == 0) continue;
      sum(begin, end, row_ptr.data(), cols.source.data() + cols.first[i], cols.inside[i], total,
          result.values.data() + (j * dst_w + i) * 4);
    }
  }
  return result;
}

}  // namespace vantolin::core

namespace vantolin::core {

RgbaPlane resample_non_separable(const RgbaPlane& plane, std::uint64_t dst_w, std::uint64_t dst_h,
                                 const ResampleKernel& kernel, bool wrap) {
  detail::check_plane(plane, "resample_non_separable: the plane does not hold width x height pixels");
  return resample_non_separable(PlaneRows::of(plane), dst_w, dst_h, kernel, wrap);
}

}  // namespace vantolin::core
