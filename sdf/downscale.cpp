// Downscaling a fine distance grid by the centre sample, the block mean or a tent kernel; sums
// run in double precision in row order.
#include "sdf/downscale.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace sdf::detail {
namespace {

// `offset` counts fine texels from the first one of the block and may be negative; the same taps
// serve both axes.
struct Tap {
  std::int64_t offset;
  double weight;
};

// A tent one output texel wide on each side of the block's centre, normalised.
std::vector<Tap> tent_taps(std::uint64_t n) {
  // For n = 2 the block's centre is at 1 and the raw weights at offsets −1 to 2 are 0.25, 0.75,
  // 0.75 and 0.25. Their sum is 2, so they end as 0.125, 0.375, 0.375 and 0.125. For n = 1 a
  // single tap of weight 1 remains.
  std::vector<Tap> taps;
  const double nd = double(n);
  double sum = 0;
  for (std::int64_t k = -std::int64_t(n); k < 2 * std::int64_t(n); ++k) {
    const double w = std::max(0.0, 1.0 - std::fabs(double(k) + 0.5 - nd / 2) / nd);
    if (w > 0) {
      taps.push_back({k, w});
      sum += w;
    }
  }
  for (Tap& t : taps) t.weight /= sum;
  return taps;
}

}  // namespace

std::vector<float> downscale_field(std::span<const float> fine, std::uint64_t width, std::uint64_t height,
                                   std::uint64_t n, SdfDownscale mode) {
  const std::uint64_t fw = width * n, fh = height * n;
  assert(fine.size() >= fw * fh);
  std::vector<float> out(width * height);
  const double nd = double(n);
  auto at = [&](std::int64_t i, std::int64_t j) {
    // Tent and centre samples can reach past the grid, where the border texel is repeated.
    const auto x = std::uint64_t(std::clamp<std::int64_t>(i, 0, std::int64_t(fw) - 1));
    const auto y = std::uint64_t(std::clamp<std::int64_t>(j, 0, std::int64_t(fh) - 1));
    return double(fine[y * fw + x]);
  };
  switch (mode) {
    case SdfDownscale::Box:
      for (std::uint64_t y = 0; y < height; ++y) {
        for (std::uint64_t x = 0; x < width; ++x) {
          double sum = 0;
          for (std::uint64_t ky = 0; ky < n; ++ky) {
            const float* row = fine.data() + (n * y + ky) * fw + n * x;
            for (std::uint64_t kx = 0; kx < n; ++kx) sum += double(row[kx]);
          }
          // The first division gives the block mean, the second turns fine texels into output
          // texels: with n = 4, sixteen values of 6 average 6 and yield 1.5.
          out[y * width + x] = float(sum / (nd * nd) / nd);
        }
      }
      break;
    case SdfDownscale::Tent: {
      const std::vector<Tap> taps = tent_taps(n);
      for (std::uint64_t y = 0; y < height; ++y) {
        for (std::uint64_t x = 0; x < width; ++x) {
          const auto bx = std::int64_t(n * x), by = std::int64_t(n * y);
          double sum = 0;
          for (const Tap& ty : taps)
            for (const Tap& tx : taps) sum += at(bx + tx.offset, by + ty.offset) * tx.weight * ty.weight;
          // The weights already sum to 1, so only the unit conversion is left.
          out[y * width + x] = float(sum / nd);
        }
      }
      break;
    }
    case SdfDownscale::Centre:
    default:
      for (std::uint64_t y = 0; y < height; ++y) {
        // The block centre as a fine texel index. For n = 4 the first is 1.5, halfway between
        // texels 1 and 2; for n = 3 it is exactly 1 and the blend reads that texel alone.
        const double cy = (double(y) + 0.5) * nd - 0.5;
        const double y0 = std::floor(cy), ty = cy - y0;
        for (std::uint64_t x = 0; x < width; ++x) {
          const double cx = (double(x) + 0.5) * nd - 0.5;
          const double x0 = std::floor(cx), tx = cx - x0;
          const auto i = std::int64_t(x0), j = std::int64_t(y0);
          const double top = at(i, j) * (1 - tx) + at(i + 1, j) * tx;
          const double bottom = at(i, j + 1) * (1 - tx) + at(i + 1, j + 1) * tx;
          out[y * width + x] = float((top * (1 - ty) + bottom * ty) / nd);
        }
      }
      break;
  }
  return out;
}

}  // namespace sdf::detail
