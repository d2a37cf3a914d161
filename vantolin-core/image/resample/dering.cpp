// Alpha de-ringing: the source alpha range under each output pixel, and coverage held inside it.
#include "vantolin-core/image/resample/dering.h"

#include <algorithm>
#include <cmath>

#include "vantolin-core/image/resample/detail.h"

namespace vantolin::core {

namespace {

// Finds the lowest and highest source alpha around each output pixel, then clamps a resized
// plane's alpha into that range so that filter overshoot does not show as halos. The windows are
// computed per axis and serve both passes of the bounds search. Bounds must be made for the same
// output size as the plane they are applied to, or the clamp step faults.
struct Window {
  std::uint64_t left, right;
};

// The source span under each output sample: at least one source sample either side of its centre.
std::vector<Window> footprints(std::uint64_t src, std::uint64_t dst) {
  // Shrinking 8 samples to 2 gives r = 4; output 1 has centre 5.5, so its window is 2..7 after
  // clamping 9 to the last sample. When enlarging, r stays 1.
  const double r = std::max(double(src) / double(dst), 1.0);
  const double scale = double(dst) / double(src);
  std::vector<Window> out(dst);
  for (std::uint64_t x = 0; x < dst; ++x) {
    const double c = (double(x) + 0.5) / scale - 0.5;
    const std::uint64_t left = std::min(detail::to_u64(std::ceil(c - r)), src - 1);
    const double rf = std::floor(c + r);
    std::uint64_t right = std::isnan(rf) ? src - 1 : std::min(detail::to_u64(rf), src - 1);
    // Right is never below left, so each window holds a sample and the searches can start from
    // left.
    out[x] = {left, std::max(right, left)};
  }
  return out;
}

}  // namespace

AlphaBounds alpha_bounds(const RgbaPlane& source, std::uint64_t dst_w, std::uint64_t dst_h) {
  detail::check_plane(source, "alpha_bounds: the plane does not hold width x height pixels");
  return alpha_bounds(PlaneRows::of(source), dst_w, dst_h);
}

// The minimum over a rectangle is the minimum of its rows' minima, so a pass across and a pass
// down give the exact result without visiting each whole rectangle. The first pass keeps dst_w
// values for every source row.
AlphaBounds alpha_bounds(const PlaneRows& source, std::uint64_t dst_w, std::uint64_t dst_h) {
  const std::uint64_t w = source.width, h = source.height;
  const std::vector<Window> across = footprints(w, dst_w);
  std::vector<float> row_min(dst_w * h), row_max(dst_w * h);
  std::vector<float> scratch(w * 4);
  const std::uint64_t step = source.alpha ? 1 : 4;  // alpha alone, or every fourth value
  for (std::uint64_t y = 0; y < h; ++y) {
    const float* row = source.alpha ? source.alpha(y, scratch.data()) : source.row(y, scratch.data()) + 3;
    for (std::uint64_t x = 0; x < dst_w; ++x) {
      float lo = row[across[x].left * step], hi = lo;
      for (std::uint64_t s = across[x].left + 1; s <= across[x].right; ++s) {
        lo = std::min(lo, row[s * step]);
        hi = std::max(hi, row[s * step]);
      }
      row_min[y * dst_w + x] = lo;
      row_max[y * dst_w + x] = hi;
    }
  }
  const std::vector<Window> down = footprints(h, dst_h);
  AlphaBounds out{std::vector<float>(dst_w * dst_h), std::vector<float>(dst_w * dst_h), dst_w, dst_h};
  for (std::uint64_t y = 0; y < dst_h; ++y) {
    float* lo = out.min.data() + y * dst_w;
    float* hi = out.max.data() + y * dst_w;
    std::copy_n(row_min.data() + down[y].left * dst_w, dst_w, lo);
    std::copy_n(row_max.data() + down[y].left * dst_w, dst_w, hi);
    for (std::uint64_t s = down[y].left + 1; s <= down[y].right; ++s) {
      for (std::uint64_t x = 0; x < dst_w; ++x) {
        lo[x] = std::min(lo[x], row_min[s * dst_w + x]);
        hi[x] = std::max(hi[x], row_max[s * dst_w + x]);
      }
    }
  }
  return out;
}

void dering_coverage(RgbaPlane& plane, const AlphaBounds& bounds) {
  detail::check_plane(plane, "dering_coverage: the plane does not hold width x height pixels");
  const std::size_t n = plane.width * plane.height;
  if (bounds.width != plane.width || bounds.height != plane.height || bounds.min.size() != n ||
      bounds.max.size() != n) {
    detail::resample_fault("dering_coverage: bounds do not match the plane");
  }
  for (std::size_t i = 0; i < n; ++i) {
    float* p = plane.values.data() + i * 4;
    const float a = p[3];
    // Clearing comes before the clamp, so a pixel this faint stays empty even where the lower
    // bound is higher, and the division below never sees a zero alpha.
    if (double(a) <= 1e-6) {
      std::fill_n(p, 4, 0.0f);
      continue;
    }
    const float c = a < bounds.min[i] ? bounds.min[i] : a > bounds.max[i] ? bounds.max[i] : a;
    if (c != a) {
      const double ratio = double(c) / double(a);
      // Colour scales with alpha, which keeps their quotient: colour 0.6 at alpha 1.2, held to 1,
      // becomes 0.5, and both quotients are 0.5.
      for (int k = 0; k < 3; ++k) p[k] = float(double(p[k]) * ratio);
      p[3] = c;
    }
  }
}

}  // namespace vantolin::core
